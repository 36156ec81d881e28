// The criteria screens of the collection queries against the simulated back
// end: the query button and its checks, the date box, the screens' own lists
// (signed, paged, their failure texts) and their pictures.
#include "RecordsFixture.h"
#include "BackendCollections.h"
#include "BackendRecords.h"
#include "CollectionQueryViewController.h"
#include "FilteredField.h"
#include "QueryViewController.h"
#include "RecordsSetup.h"
#include "TableView.h"
#include "WithdrawOneTableViewCell.h"
#include "ZAlertView.h"

#include <QCalendarWidget>
#include <QJsonArray>
#include <QPushButton>

namespace {
// init pins the clock to this moment, so every screen reads the same "now" and the times counted
// through toRealMs follow the pinned clock.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));

// Scrolls the list to its end, from the top, so the load-more footer comes into view.
void scrollToEnd(TableView* t)
{
    // Going back to the top first means every call is a real scroll to the footer, including the
    // second call in own_list_pages_and_statuses, which comes after the list has already been at
    // its end.
    t->setContentOffset(0);
    t->scrollToBottom();
}
}

class TstCollectionCriteria : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Rebuilt by init for each test and dropped in cleanup.
    std::unique_ptr<LoggedIn> in;
    // Taken once from the simulator in initTestCase. init puts it back before each test, so
    // changes made through set() last for one test only.
    QJsonObject fixtures;
    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }

    // The direction is set before the push. It decides the screen's title and which back-end route
    // its list uses.
    CollectionQueryViewController* collection(const QString& direction)
    {
        auto* c = new CollectionQueryViewController;
        c->setFromDirection(direction);
        return in->open(c);
    }
    void set(const QString& key, const QJsonValue& v)
    {
        // Edits a copy of the original snapshot, so each call starts from the base fixtures, not
        // from an earlier set().
        QJsonObject f = fixtures;
        f.insert(key, v);
        backend()->setFixtures(f);
    }
    // The form text before the signature, and the signature.
    static QPair<QString, QString> splitMac(const QByteArray& body)
    {
        // Text before the first "&mac=" is the signed form. After it, up to the next '&', is the
        // digest. For example "a=1&mac=XY&b=2" gives ("a=1", "XY").
        const QString text = QString::fromUtf8(body);
        return {text.section(QStringLiteral("&mac="), 0, 0),
                text.section(QStringLiteral("&mac="), 1).section(QLatin1Char('&'), 0, 0)};
    }
    // The alert "提示" over a screen, or the standard box of another title:
    // checks its message and presses its button.
    static bool answer(ViewController* host, const QString& message, const QString& title)
    {
        // Only the title "提示" is shown as a ZAlertController. Every other title goes through
        // LoggedIn's popup helper.
        if (title != QStringLiteral("提示"))
            return LoggedIn::answerBox(host, message, title);
        // Looks the same way as LoggedIn::boxOn, for a ZAlertController either on the screen
        // itself or on its stack.
        auto alertOn = [host]() -> ZAlertController* {
            if (auto* a = qobject_cast<ZAlertController*>(host->presentedViewController()))
                return a;
            // A screen on a stack presents through its stack.
            auto* nav = host->navigationController();
            return nav && nav->topViewController() == host ? qobject_cast<ZAlertController*>(nav->presentedViewController())
                                                           : nullptr;
        };
        if (!QTest::qWaitFor([&] { return alertOn() != nullptr; }, 10000)) {
            qWarning("no alert appeared, waited for \"%s\"", qPrintable(message));
            return false;
        }
        ZAlertController* a = alertOn();
        // The alert passes only if its message, its title and a single action all match.
        const bool same = a->message() == message && a->title() == title && a->actions().size() == 1;
        if (!same)
            qWarning("alert \"%s\" / \"%s\"", qPrintable(a->title()), qPrintable(a->message()));
        // There is exactly one action, so the button at index 0 is the one that closes the alert.
        a->buttonAtIndex(0)->click();
        const bool closed = QTest::qWaitFor([&] { return alertOn() == nullptr; }, 5000);
        if (!closed)
            qWarning("alert \"%s\" stayed up", qPrintable(message));
        return same && closed;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
        // Read after startSim, so the snapshot is the simulator's own starting data.
        fixtures = backend()->fixtures();
    }
    void init()
    {
        // Pinned before LoggedIn exists, so the screens built during the test see the fixed
        // moment.
        pos::Clock::instance().pinNow(kNow);
        backend()->setFixtures(fixtures);
        // Clears any scripted reply still waiting, for example one with times = 1 that a failed
        // test never used.
        backend()->clearScripts();
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        // Cleared after the login, so that requests() holds only what the test itself causes. The
        // titles test relies on it being empty.
        backend()->clearRequests();
    }
    void cleanup()
    {
        in.reset();
        pos::Clock::instance().unpinNow();
        // Every test must leave no busy indicator up. This is also why
        // a_pull_leaves_the_indicator_of_another_request dismisses the one it shows itself.
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void titles_and_merchant_line_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("title");
        QTest::newRow("history") << "collectionQuery" << "历史收款查询";
        QTest::newRow("same-day arrival") << "immediatelyQuery" << "即日到账查询";
        QTest::newRow("today") << "today" << "当前收款查询";
    }
    void titles_and_merchant_line()
    {
        QFETCH(QString, direction);
        QFETCH(QString, title);
        // "today" opens TodayQueryViewController. The other two directions open
        // CollectionQueryViewController.
        CollectionCriteriaScreen* s = nullptr;
        if (direction == QLatin1String("today"))
            s = in->open(new TodayQueryViewController);
        else
            s = collection(direction);
        QCOMPARE(s->title(), title);
        // The merchant line is the company, four spaces, then the stored mobile.
        QCOMPARE(s->nameLabel()->text(), QStringLiteral("维塔便利店    ") + LoggedIn::kMobile);
        // Nothing is asked for until the merchant pulls the list.
        QTest::qWait(50);
        QVERIFY(backend()->requests().isEmpty());
        // The list backdrop stays transparent until rows arrive.
        QCOMPARE(s->threeBackViewAlpha(), 0.0);
    }

    void today_opens_results_without_dates()
    {
        set(QStringLiteral("todayTrades"), QJsonObject{{LoggedIn::kShopperid, QJsonArray()}});
        auto* today = in->open(new TodayQueryViewController);
        today->startTextfield()->setText(QStringLiteral("10"));
        today->nextButtonAction();
        QTRY_VERIFY(qobject_cast<QueryViewController*>(in->top()));
        auto* results = static_cast<QueryViewController*>(in->top());
        QTRY_COMPARE_WITH_TIMEOUT(backend()->requestsTo(sim::kTodayTradeRoute).size(), 1, 10000);
        const auto form = backend()->requestsTo(sim::kTodayTradeRoute).first().form();
        // The today query sends only the amounts that were filled in. It has no date fields, so
        // startTime and endTime are missing, not empty.
        QCOMPARE(form.value(QStringLiteral("minAmount")), QStringLiteral("10"));
        QVERIFY(!form.contains(QStringLiteral("maxAmount")));
        QVERIFY(!form.contains(QStringLiteral("startTime")));
        QVERIFY(!form.contains(QStringLiteral("endTime")));
        // Total 0: the box's button goes back to the criteria.
        QVERIFY(LoggedIn::answerBox(results, QStringLiteral("查询结果: 0条"), QStringLiteral("温馨提示")));
        QTRY_COMPARE(in->top(), static_cast<ViewController*>(today));
    }

    void collection_opens_results_with_its_dates()
    {
        auto* c = collection(QStringLiteral("immediatelyQuery"));
        // Returning false keeps the keyboard away from the date field and opens the date box
        // instead.
        QVERIFY(!c->textFieldShouldBeginEditing(c->timeStartTextField()));
        QVERIFY(c->isDateBoxShown());
        c->datePicker()->setSelectedDate(QDate(2026, 12, 2));
        // Confirming writes the picked day as yyyy.MM.dd and closes the box.
        c->selectCurrentDate();
        QVERIFY(!c->isDateBoxShown());
        QCOMPARE(c->timeStartTextField()->text(), QStringLiteral("2026.12.02"));
        c->textFieldShouldBeginEditing(c->timeEndTextField());
        c->datePicker()->setSelectedDate(QDate(2026, 12, 2));
        in->saveSnapshot(QStringLiteral("CollectionQueryViewController-date-box"));
        c->selectCurrentDate();
        c->textFieldShouldBeginEditing(c->timeEndTextField());
        c->datePicker()->setSelectedDate(QDate(2026, 12, 9));
        // Cancelling leaves the end field at the day confirmed before it, not the newly picked
        // day.
        c->cancelSelectCurrentDate(); // nothing written
        QCOMPARE(c->timeEndTextField()->text(), QStringLiteral("2026.12.02"));
        c->queryButton()->click();
        QTRY_VERIFY(qobject_cast<QueryViewController*>(in->top()));
        QTRY_COMPARE_WITH_TIMEOUT(backend()->requestsTo(sim::kWithdrawRoute).size(), 1, 10000);
        const auto form = backend()->requestsTo(sim::kWithdrawRoute).first().form();
        // Each day in a field is sent as that day followed by 000000 for the start and 235959 for
        // the end, so one chosen day covers all of it.
        QCOMPARE(form.value(QStringLiteral("startTime")), QStringLiteral("20261202000000"));
        QCOMPARE(form.value(QStringLiteral("endTime")), QStringLiteral("20261202235959"));
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }

    void amounts_are_checked_data()
    {
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // Three decimals, or two points, are rejected. The history screen reports this in a box
        // titled 温馨提示, the today screen in a 提示 alert.
        QTest::newRow("history, start") << false << "12.345" << "" << "请正确输入初始金额(最多保留两位小数)" << "温馨提示";
        QTest::newRow("history, end") << false << "1" << "12.345" << "请正确输入结束金额(最多保留两位小数)" << "温馨提示";
        QTest::newRow("today, start") << true << "1..2" << "" << "请正确输入初始金额(最多保留两位小数)" << "提示";
        QTest::newRow("today, end") << true << "" << "9.999" << "请正确输入结束金额(最多保留两位小数)" << "提示";
    }
    void amounts_are_checked()
    {
        QFETCH(bool, today);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, message);
        QFETCH(QString, title);
        CollectionCriteriaScreen* s = today ? static_cast<CollectionCriteriaScreen*>(in->open(new TodayQueryViewController))
                                            : collection(QStringLiteral("collectionQuery"));
        s->minimumField()->setText(min);
        s->maximumField()->setText(max);
        // Leaving a field with a bad amount says so at once.
        FilteredField* bad = max.isEmpty() || min == QLatin1String("12.345") ? s->minimumField() : s->maximumField();
        s->textFieldDidEndEditing(bad);
        // Whatever the screen, the check made on leaving a field always uses the 提示 alert.
        QVERIFY(answer(s, QStringLiteral("输入格式不正确, 请正确输入金额(最多保留两位小数)"), QStringLiteral("提示")));
        // The query button checks again and names which of the two amounts is wrong, and the
        // screen is not left.
        s->nextButtonAction();
        QVERIFY(answer(s, message, title));
        QCOMPARE(in->top(), static_cast<ViewController*>(s));
    }

    void own_lists_are_signed_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("params");
        // The expected form, in order. An empty date field sends startTime= and endTime= with
        // nothing after them, while the today form has no time keys at all.
        QTest::newRow("history, no dates")
            << "collectionQuery" << "" << sim::kTradeRoute
            << "stel=13800000000&page=1&startTime=&endTime=&minAmount=&maxAmount=100&pageSize=20";
        QTest::newRow("same-day arrival, one day")
            << "immediatelyQuery" << "2026.12.02" << sim::kWithdrawRoute
            << "stel=13800000000&page=1&startTime=20261202000000&endTime=20261202235959&minAmount=&maxAmount=100&pageSize=20";
        QTest::newRow("today") << "today" << "" << sim::kTodayTradeRoute
                               << "stel=13800000000&page=1&minAmount=&maxAmount=100&pageSize=20";
    }
    void own_lists_are_signed()
    {
        // Signed with the merchant's key like the record queries: the back end
        // checks the digest and answers the merchant's rows.
        QFETCH(QString, direction);
        QFETCH(QString, start);
        QFETCH(QString, path);
        QFETCH(QString, params);
        CollectionCriteriaScreen* s = nullptr;
        if (direction == QLatin1String("today")) {
            s = in->open(new TodayQueryViewController);
        } else {
            auto* c = collection(direction);
            c->timeStartTextField()->setText(start);
            c->timeEndTextField()->setText(start);
            s = c;
        }
        s->maximumField()->setText(QStringLiteral("100"));
        // Pulling down starts the screen's own list request on its own route.
        s->tableView()->beginHeaderRefreshing();
        QTRY_COMPARE_WITH_TIMEOUT(backend()->requestsTo(path).size(), 1, 10000);
        const auto [text, mac] = splitMac(backend()->requestsTo(path).first().body);
        QCOMPARE(text, params);
        // The digest is the upper-case MD5 of the form with &merchantKey= and the key appended.
        // The key appears only inside that digest, never in the body.
        QCOMPARE(mac, sim::BackendPeer::md5Upper(params + QStringLiteral("&merchantKey=") + LoggedIn::kKey));
        QTRY_VERIFY(!s->listArray().isEmpty());
        QVERIFY(!s->tableView()->isHeaderRefreshing());
        // Time is counted through the pinned clock's toRealMs, so 2.5 there is the length of a
        // fade.
        if (direction == QLatin1String("today")) {
            // Today's list stays transparent, rows or not: the time of a fade passes with none.
            QTest::qWait(int(pos::Clock::instance().toRealMs(2.5)));
            QCOMPARE(s->threeBackViewAlpha(), 0.0);
        } else {
            QTRY_COMPARE(s->threeBackViewAlpha(), 1.0);
        }
        // The day only, without the fee.
        QCOMPARE(s->listArray().first().date().size(), 10);
        QVERIFY(s->listArray().first().procedure().isEmpty());
    }

    void own_list_pages_and_statuses()
    {
        // The fixture has 27 rows for this merchant. At 20 per page, the first pull brings rows 1
        // to 20 and page 2 brings the other 7.
        auto* c = collection(QStringLiteral("collectionQuery"));
        c->headerRefresh();
        QTRY_COMPARE(c->listArray().size(), 20);
        QCOMPARE(c->amountOfTradeLabel()->text(), QStringLiteral("27笔"));
        auto* first = qobject_cast<WithdrawOneTableViewCell*>(c->tableView()->cellForRowAt(0));
        QVERIFY(first);
        QCOMPARE(first->statusLabel()->text(), QStringLiteral("成功"));
        // A failed footer load asks for the same page again.
        sim::HttpScript once;
        once.reply = sim::HttpReply::json(QByteArray());
        // times = 1 makes only the next request get the empty reply. The retry then reaches the
        // fixtures.
        once.times = 1;
        backend()->script(sim::kTradeRoute, once);
        scrollToEnd(c->tableView());
        QVERIFY(LoggedIn::answerBox(c, QStringLiteral("服务器连接失败, 请稍后重试"), QStringLiteral("温馨提示")));
        // The failed footer load leaves the page counter and the footer unchanged, so the next
        // scroll asks for page 2 again.
        QCOMPARE(c->page(), 1);
        QCOMPARE(c->tableView()->footerState(), TableView::FooterState::Idle);
        scrollToEnd(c->tableView());
        QTRY_COMPARE(c->listArray().size(), 27);
        QCOMPARE(backend()->requestsTo(sim::kTradeRoute).last().form().value(QStringLiteral("page")), QStringLiteral("2"));
        // Once all 27 of 27 rows are loaded, the footer shows there is no more.
        QCOMPARE(c->tableView()->footerState(), TableView::FooterState::NoMoreData);
        QTRY_COMPARE(c->threeBackViewAlpha(), 1.0);
        in->saveSnapshot(QStringLiteral("CollectionQueryViewController"));
    }

    void a_pull_leaves_the_indicator_of_another_request()
    {
        // The own list shows no busy indicator, so its reply takes none away:
        // the indicator of a request still under way stays until that one's reply.
        auto* c = collection(QStringLiteral("collectionQuery"));
        // Raises the indicator count to 1.
        ZUIAction::showDarkHUD(); // another request under way
        c->tableView()->beginHeaderRefreshing();
        QTRY_COMPARE(c->listArray().size(), 20);
        QVERIFY(!c->tableView()->isHeaderRefreshing());
        // The list's reply did not lower the count.
        QCOMPARE(ZUIAction::hudCount(), 1);
        ZUIAction::dismissHUD(); // that request's reply
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void own_list_failures_data()
    {
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // The history screen joins the code and resultMessage with "|". The today screen shows
        // resultMessage alone and counts a zero total as a failure. Code 0099 maps to a fixed text
        // whatever else the reply carries.
        QTest::newRow("history: code and resultMessage")
            << false << R"({"rspCode":"0005","rspMsg":"x","resultMessage":"查询失败"})" << "0005|查询失败" << "温馨提示";
        QTest::newRow("history: 0099") << false << R"({"rspCode":"0099"})" << "与第三方交互时，发生网络错误" << "温馨提示";
        QTest::newRow("history: empty") << false << "" << "服务器连接失败, 请稍后重试" << "温馨提示";
        QTest::newRow("today: resultMessage alone")
            << true << R"({"rspCode":"0005","rspMsg":"x","resultMessage":"查询失败"})" << "查询失败" << "提示";
        QTest::newRow("today: zero total") << true << R"({"rspCode":"0000","total":0,"recordList":[]})" << "查询结果: 0条"
                                           << "提示";
        QTest::newRow("today: empty") << true << "" << "服务器连接失败, 请稍后重试" << "提示";
    }
    void own_list_failures()
    {
        QFETCH(bool, today);
        QFETCH(QString, body);
        QFETCH(QString, message);
        QFETCH(QString, title);
        CollectionCriteriaScreen* s = today ? static_cast<CollectionCriteriaScreen*>(in->open(new TodayQueryViewController))
                                            : collection(QStringLiteral("collectionQuery"));
        sim::HttpScript once;
        once.reply = sim::HttpReply::json(body.toUtf8());
        once.times = 1;
        // path() is the route of this screen's own list, so the scripted reply hits the request
        // that the pull makes.
        backend()->script(s->path(), once);
        s->tableView()->beginHeaderRefreshing();
        QVERIFY(answer(s, message, title));
        // After any failure, the list is empty, the count shows 0笔, the refresh has stopped and
        // the backdrop stays transparent.
        QVERIFY(s->listArray().isEmpty());
        QCOMPARE(s->amountOfTradeLabel()->text(), QStringLiteral("0笔"));
        QVERIFY(!s->tableView()->isHeaderRefreshing());
        QCOMPARE(s->threeBackViewAlpha(), 0.0);
    }

    void today_list_picture()
    {
        QJsonArray items;
        // Three rows with different status values, all with one time and a large amount, show that
        // no status value produces a text in this list.
        for (const QString& s : {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("4")})
            items << QJsonObject{{QStringLiteral("status"), s}, {QStringLiteral("timestamp"), QStringLiteral("20261214093000")},
                                 {QStringLiteral("amount"), QStringLiteral("987654.32")}, {QStringLiteral("commission"), QStringLiteral("1.00")}};
        set(QStringLiteral("todayTrades"), QJsonObject{{LoggedIn::kShopperid, items}});
        auto* today = in->open(new TodayQueryViewController);
        today->startTextfield()->setText(QStringLiteral("10"));
        // Calls the refresh directly instead of pulling.
        today->headerRefresh();
        QTRY_COMPARE(today->listArray().size(), 3);
        QCOMPARE(today->amountOfTradeLabel()->text(), QStringLiteral("3笔"));
        // No status texts in this list.
        auto* cell = qobject_cast<WithdrawOneTableViewCell*>(today->tableView()->cellForRowAt(0));
        QVERIFY(cell);
        QVERIFY(cell->statusLabel()->text().isEmpty());
        // The amount is shown in full.
        QVERIFY(cell->amountLabel()->text().contains(QStringLiteral("987654.32")));
        // The list is filled, yet it stays transparent.
        QTest::qWait(int(pos::Clock::instance().toRealMs(2.5)));
        QCOMPARE(today->threeBackViewAlpha(), 0.0);
        in->saveSnapshot(QStringLiteral("TodayQueryViewController"));
    }
};

QTEST_MAIN(TstCollectionCriteria)
#include "tst_collection_criteria.moc"
