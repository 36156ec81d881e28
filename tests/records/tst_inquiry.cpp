// The record queries against the simulated back end: the request text, the
// date window, the amount filter, paging with its failures, the empty result
// and the receipt page.
#include "RecordsFixture.h"

#include "BackendRecords.h"
#include "FilteredField.h"
#include "Gestures.h"
#include "InquirySuccessWebController.h"
#include "InquiryViewController.h"
#include "CollectionQueryViewController.h"
#include "QueryViewController.h"
#include "PageView.h"
#include "TableView.h"
#include "WithdrawOneTableViewCell.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>

namespace {
// Drives the record inquiry screen (InquiryViewController) for its three kinds against the
// simulated back end, with the clock pinned at 16:05:30, and checks the date clamp, status texts
// and receipt URL through static helpers. query() presses the query button and waits for a new
// request and for hudCount to fall to zero. lastRequest() then reads the form the back end
// received on that kind's route. Scripted replies delay, empty or refuse single answers to test
// paging failures, overtaken replies and indicator handling, and cleanup drops those scripts along
// with the session and the clock pin. The last tests check that record lists reuse their cells
// across reloads.
const QDateTime kNow(QDate(2026, 12, 14), QTime(16, 5, 30));

// Requests are filtered by the same route the screen uses for each kind, so tests need no path of
// their own.
QString pathOf(int kind) { return InquiryViewController::pathFor(kind); }

bool noMoreData(TableView* t) { return t->footerState() == TableView::FooterState::NoMoreData; }

// Scrolls the list to its end, from the top, so the load-more footer comes into view.
void scrollToEnd(TableView* t)
{
    t->setContentOffset(0);
    t->scrollToBottom();
}

// The cell of a row, scrolled into sight.
TableViewCell* cellOf(TableView* t, int row)
{
    t->setContentOffset(t->rowTop(row));
    return t->cellForRowAt(row);
}

bool showsDisclosure(TableViewCell* cell)
{
    // A null cell, a cell without the named label, or a hidden label all count as no disclosure.
    auto* mark = cell ? cell->findChild<QLabel*>(QStringLiteral("disclosure")) : nullptr;
    return mark && !mark->isHidden();
}

QStringList keysOf(const sim::HttpRequest& r)
{
    // Keeps the form's order and any repeats, so tests compare key order, not just presence.
    QStringList keys;
    for (const auto& p : r.formPairs())
        keys << p.first;
    return keys;
}
} // namespace

class TstInquiry : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<LoggedIn> in;
    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }

    // The kind is set before opening, which decides the route, the title and which amount fields
    // exist; the data rows use 1 for trades, 2 for withdrawals and 3 for settlements.
    InquiryViewController* openKind(int kind)
    {
        auto* q = new InquiryViewController;
        q->setDependency(kind);
        return in->open(q);
    }
    // Presses the query button and waits for the rows (or the empty view).
    bool query(InquiryViewController* q)
    {
        // Counted before the press, so a new request on any route, not only this kind's, satisfies
        // the first half of the wait.
        const int n = backend()->requests().size();
        q->inquiryBtnAciton();
        // Returns false after 10 seconds without both a new request and hudCount at zero, so
        // callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return backend()->requests().size() > n && ZUIAction::hudCount() == 0; }, 10000);
    }
    // Precondition: at least one request has reached that route, as QList::last needs a non-empty
    // list.
    sim::HttpRequest lastRequest(int kind) { return backend()->requestsTo(pathOf(kind)).last(); }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
    }
    void init()
    {
        // Pinned at 16:05:30 so every default start keeps that time of day, as in the 160530
        // ending below.
        pos::Clock::instance().pinNow(kNow);
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        // Cleared after login so the login traffic is not counted by requestsTo.
        backend()->clearRequests();
    }
    void cleanup()
    {
        in.reset();
        // Scripted replies are removed so a delay or failure set in one test cannot answer another
        // test's request.
        backend()->clearScripts();
        pos::Clock::instance().unpinNow();
    }

    void both_dates_empty_asks_for_the_last_31_days_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("keys");
        // Trades and withdrawals leave out every empty filter and put version and type after mac.
        QTest::newRow("trades: only filters with text")
            << 1 << QStringList{"merchantId", "page", "pageSize", "startTime", "mac", "version", "type"};
        QTest::newRow("withdrawals: only filters with text")
            << 2 << QStringList{"merchantId", "page", "pageSize", "startTime", "mac", "version", "type"};
        // Settlements send every filter key, even when its value is empty.
        QTest::newRow("settlements: every filter")
            << 3 << QStringList{"merchantId", "page", "pageSize", "minAmount", "maxAmount", "startTime", "endTime", "mac", "version", "type"};
    }
    void both_dates_empty_asks_for_the_last_31_days()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, keys);
        auto* q = openKind(kind);
        QCOMPARE(q->title(), InquiryViewController::titleFor(kind));
        // Only the settlement screen has no minimum field.
        QCOMPARE(q->minNumTextfield() == nullptr, kind == 3);
        QVERIFY(query(q));
        const sim::HttpRequest r = lastRequest(kind);
        QCOMPARE(keysOf(r), keys);
        const auto form = r.form();
        QCOMPARE(form.value(QStringLiteral("merchantId")), LoggedIn::kShopperid);
        QCOMPARE(form.value(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(form.value(QStringLiteral("pageSize")), QStringLiteral("20"));
        // 31 days back to the second.
        QCOMPARE(form.value(QStringLiteral("startTime")), QStringLiteral("20261113160530"));
        if (kind == 3) {
            // Empty values still appear as bare keys: endTime right before mac, and both amounts
            // side by side.
            QVERIFY(QString::fromUtf8(r.body).contains(QStringLiteral("&endTime=&mac=")));
            QVERIFY(QString::fromUtf8(r.body).contains(QStringLiteral("&minAmount=&maxAmount=&")));
        }
        // The back end accepted the signature and answered the first page.
        QTRY_COMPARE(q->listArray().size(), 20);
        // The fixture holds 27 records in all, served 20 per page.
        QCOMPARE(q->totalNumLabel()->text(), QStringLiteral("27笔"));
        QVERIFY(q->isListViewShown());
        in->saveSnapshot(QStringLiteral("records-inquiry-kind-%1").arg(kind));
    }

    void date_window_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("sent");
        // judgeDateIsOvertime returns its input when it is no earlier than now minus 31 days, else
        // that bound; an empty input gets the bound.
        QTest::newRow("empty: now minus 31 days") << "" << "20261113160530";
        QTest::newRow("30 days back at midnight: kept") << "20261114000000" << "20261114000000";
        // Midnight of the bound's day is earlier than the bound's 16:05:30, so it is clamped.
        QTest::newRow("31 days back at midnight: clamped") << "20261113000000" << "20261113160530";
        // The bound itself is kept, so the comparison is inclusive.
        QTest::newRow("exactly 31 days back: kept") << "20261113160530" << "20261113160530";
        QTest::newRow("a second more: clamped") << "20261113160529" << "20261113160530";
        // There is no upper limit: a start after now passes unchanged.
        QTest::newRow("future: kept") << "20270101000000" << "20270101000000";
        // Thirteen digits cannot be read as a time and fall back to the bound.
        QTest::newRow("unreadable: clamped") << "2026131400000" << "20261113160530";
    }
    void date_window()
    {
        QFETCH(QString, start);
        QFETCH(QString, sent);
        // Static, so the clamp is checked without any screen or request.
        QCOMPARE(InquiryViewController::judgeDateIsOvertime(start), sent);
    }

    void a_picked_range_is_sent_from_midnight_to_the_last_second()
    {
        auto* q = openKind(1);
        pos::tap(q->startTimeTextfield());
        QVERIFY(q->isDatePickerShown());
        q->datePicker()->setSelectedDate(QDate(2026, 11, 20));
        // okBtnAction writes the day as yyyy/MM/dd into the tapped field and closes the picker.
        q->okBtnAction();
        QCOMPARE(q->startTimeTextfield()->text(), QStringLiteral("2026/11/20"));
        QVERIFY(!q->isDatePickerShown());
        pos::tap(q->endTimeTextfield());
        q->datePicker()->setSelectedDate(QDate(2026, 12, 1));
        // Cancel leaves the field as it was, here still empty.
        q->cancelBtnAction();
        QVERIFY(q->endTimeTextfield()->text().isEmpty());
        pos::tap(q->endTimeTextfield());
        q->datePicker()->setSelectedDate(QDate(2026, 12, 1));
        q->okBtnAction();
        q->maxNumTextfield()->setText(QStringLiteral("500"));
        QVERIFY(query(q));
        const auto form = lastRequest(1).form();
        // A picked start is sent from 000000 and a picked end up to 235959 of its day.
        QCOMPARE(form.value(QStringLiteral("startTime")), QStringLiteral("20261120000000"));
        QCOMPARE(form.value(QStringLiteral("endTime")), QStringLiteral("20261201235959"));
        QCOMPARE(form.value(QStringLiteral("maxAmount")), QStringLiteral("500"));
        // An empty minimum is left out for trades, as in the default request.
        QVERIFY(!form.contains(QStringLiteral("minAmount")));
        // The first seven keys show maxAmount between pageSize and startTime, and mac right after
        // endTime.
        QCOMPARE(keysOf(lastRequest(1)).mid(0, 7),
                 (QStringList{"merchantId", "page", "pageSize", "maxAmount", "startTime", "endTime", "mac"}));
    }

    void amount_filter_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("passes");
        // A lone zero is refused, as is a leading zero before another digit.
        QTest::newRow("0") << "0" << false;
        QTest::newRow("012") << "012" << false;
        // More than two decimals, or a stop with no digit after it, are refused.
        QTest::newRow("12.345") << "12.345" << false;
        QTest::newRow("1.") << "1." << false;
        // A leading zero is allowed when a stop follows it.
        QTest::newRow("0.5") << "0.5" << true;
        QTest::newRow("12.34") << "12.34" << true;
        QTest::newRow("12") << "12" << true;
    }
    void amount_filter()
    {
        QFETCH(QString, amount);
        QFETCH(bool, passes);
        // Each amount is tried in the minimum field and then in the maximum, on a fresh withdrawal
        // screen each time.
        for (bool minimum : {true, false}) {
            auto* q = openKind(2);
            (minimum ? q->minNumTextfield() : q->maxNumTextfield())->setText(amount);
            const int n = backend()->requests().size();
            q->inquiryBtnAciton();
            if (passes) {
                QTRY_VERIFY(backend()->requests().size() > n);
                QTRY_COMPARE(ZUIAction::hudCount(), 0);
            } else {
                QVERIFY(LoggedIn::answerBox(q, minimum ? QStringLiteral("请正确输入初始金额(最多保留两位小数)")
                                                         : QStringLiteral("请正确输入结束金额(最多保留两位小数)")));
                // A refused amount stops the query before anything is sent.
                QCOMPARE(backend()->requests().size(), n);
            }
            // Popped without animation so the next pass opens a new screen at once.
            in->nav->popViewControllerAnimated(false);
        }
    }

    void amount_fields_take_digits_or_stops_but_not_both_at_once()
    {
        auto* q = openKind(1);
        FilteredField* f = q->minNumTextfield();
        f->setFocus();
        // Letters are dropped as typed, leaving the digits and the stop.
        pos::typeText(f, QStringLiteral("1a2.5"));
        QCOMPARE(f->text(), QStringLiteral("12.5"));
        f->clear();
        // A single insertion may not mix digits and stops.
        QVERIFY(!f->insertText(QStringLiteral("1.5")));
        QVERIFY(f->insertText(QStringLiteral("15")));
        // Each insertion is judged alone, so a run of stops after digits is taken as it is.
        QVERIFY(f->insertText(QStringLiteral("..")));
        QCOMPARE(f->text(), QStringLiteral("15.."));
    }

    void return_in_the_minimum_field_data()
    {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("toMaximum");
        // Return in a minimum that is a whole number moves focus to the maximum.
        QTest::newRow("whole number: on to the maximum") << "12" << true;
        // With decimals or no text, Return ends editing without moving focus to the maximum.
        QTest::newRow("decimals: editing ends") << "12.5" << false;
        QTest::newRow("empty: editing ends") << "" << false;
    }
    void return_in_the_minimum_field()
    {
        QFETCH(QString, minimum);
        QFETCH(bool, toMaximum);
        auto* q = openKind(1);
        // The window is activated so focus changes can be observed through hasFocus.
        q->view()->window()->activateWindow();
        q->minNumTextfield()->setFocus();
        q->minNumTextfield()->setText(minimum);
        QTest::keyClick(q->minNumTextfield(), Qt::Key_Return);
        QTRY_COMPARE(q->maxNumTextfield()->hasFocus(), toMaximum);
        QVERIFY(!q->minNumTextfield()->hasFocus());
        // Return raises no box, whatever the minimum holds.
        QVERIFY(!LoggedIn::boxOn(q));
    }

    void twenty_then_seven_rows_then_no_more()
    {
        auto* q = openKind(1);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        // With 27 records in all, the footer is not at its end after page 1.
        QVERIFY(!noMoreData(q->tableView()));
        scrollToEnd(q->tableView());
        QTRY_COMPARE(q->listArray().size(), 27);
        QCOMPARE(lastRequest(1).form().value(QStringLiteral("page")), QStringLiteral("2"));
        QVERIFY(noMoreData(q->tableView()));
        QCOMPARE(q->tableView()->rowCount(), 27);
        // No more loads once the list is complete.
        const int n = backend()->requestsTo(pathOf(1)).size();
        scrollToEnd(q->tableView());
        // A fixed wait, since the absence of a request cannot be polled for.
        QTest::qWait(50);
        QCOMPARE(backend()->requestsTo(pathOf(1)).size(), n);
        // A pull down starts again from page 1 and lifts the end state.
        q->tableView()->beginHeaderRefreshing();
        QTRY_COMPARE(q->listArray().size(), 20);
        QCOMPARE(lastRequest(1).form().value(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(!noMoreData(q->tableView()));
        // Rows follow the reply: order and the date written out.
        QCOMPARE(q->listArray().first().date(), QStringLiteral("2026-12-14 10:30:00"));
    }

    void failed_footer_load_asks_for_the_same_page_again()
    {
        auto* q = openKind(1);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        sim::HttpScript once;
        once.reply = sim::HttpReply::json(QByteArray()); // an empty body: no reply
        // Used once, so the next load of page 2 gets the normal fixture answer.
        once.times = 1;
        backend()->script(pathOf(1), once);
        scrollToEnd(q->tableView());
        QVERIFY(LoggedIn::answerBox(q, QStringLiteral("服务器连接失败, 请稍后重试")));
        // The failed load leaves the page, rows and footer as they were, so the next scroll asks
        // for page 2 again.
        QCOMPARE(q->page(), 1);
        QCOMPARE(q->listArray().size(), 20);
        QCOMPARE(q->tableView()->footerState(), TableView::FooterState::Idle);
        scrollToEnd(q->tableView());
        QTRY_COMPARE(q->listArray().size(), 27);
        QCOMPARE(lastRequest(1).form().value(QStringLiteral("page")), QStringLiteral("2"));
    }

    void a_reply_overtaken_by_a_newer_query_is_dropped()
    {
        auto* q = openKind(1);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        // The load of page 2 answers late; a pull down meanwhile asks for page 1.
        sim::HttpScript late;
        // 400 ms keeps page 2 unanswered while the pull's page 1 request is sent and answered.
        late.delayMs = 400;
        late.times = 1;
        backend()->script(pathOf(1), late);
        const int n = backend()->requestsTo(pathOf(1)).size();
        scrollToEnd(q->tableView());
        QTRY_COMPARE(backend()->requestsTo(pathOf(1)).size(), n + 1);
        q->tableView()->beginHeaderRefreshing();
        QTRY_COMPARE(backend()->requestsTo(pathOf(1)).size(), n + 2);
        QTRY_VERIFY(!q->tableView()->isHeaderRefreshing());
        // 800 ms outlasts the 400 ms delay of page 2.
        QTest::qWait(800); // the late page 2 arrives and must change nothing
        QCOMPARE(q->listArray().size(), 20);
        // Page 2 would have made 27 rows and ended the list; neither may happen.
        QVERIFY(!noMoreData(q->tableView()));
    }

    void a_pull_does_not_hide_the_indicator_of_a_running_query()
    {
        auto* q = openKind(1);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        sim::HttpScript late;
        // 600 ms delays the new query's answer; times 1 lets the later footer load be answered at
        // once.
        late.delayMs = 600;
        late.times = 1;
        backend()->script(pathOf(1), late);
        q->inquiryBtnAciton(); // shows the indicator, answered late
        // hudCount rises when the button is pressed, before any answer.
        QCOMPARE(ZUIAction::hudCount(), 1);
        const int n = backend()->requestsTo(pathOf(1)).size();
        QTRY_COMPARE(backend()->requestsTo(pathOf(1)).size(), n + 1);
        scrollToEnd(q->tableView()); // answered at once
        QTRY_COMPARE(q->listArray().size(), 27);
        // The footer load finished without lowering hudCount, which falls later, when the delayed
        // query answers.
        QCOMPARE(ZUIAction::hudCount(), 1);
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }

    void no_records_shows_the_empty_view()
    {
        auto* q = openKind(1);
        // A minimum of 99999 matches no fixture record.
        q->minNumTextfield()->setText(QStringLiteral("99999"));
        QVERIFY(query(q));
        QTRY_VERIFY(q->isZeroViewShown());
        QCOMPARE(q->totalNumLabel()->text(), QStringLiteral("0笔"));
        QVERIFY(!q->isListViewShown());
        QCOMPARE(q->fourBackView()->findChild<QLabel*>(QStringLiteral("zeroLabel"))->text(), QStringLiteral("暂无查询记录"));
        in->saveSnapshot(QStringLiteral("records-inquiry-empty"));
        // Editing an amount hides it again.
        q->textFieldShouldBeginEditing(q->minNumTextfield());
        QVERIFY(!q->isZeroViewShown());
    }

    void refused_replies_show_their_message_and_keep_the_list_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // Code 0099 shows a fixed text whatever rspMsg holds.
        QTest::newRow("third party") << QByteArray("{\"rspCode\":\"0099\",\"rspMsg\":\"x\"}") << "与第三方交互时，发生网络错误";
        // Other codes show the code and rspMsg joined by a bar.
        QTest::newRow("other code") << QByteArray("{\"rspCode\":\"0005\",\"rspMsg\":\"商户不存在\"}") << "0005|商户不存在";
    }
    void refused_replies_show_their_message_and_keep_the_list()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        auto* q = openKind(2);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(reply);
        backend()->script(pathOf(2), s);
        q->inquiryBtnAciton();
        QVERIFY(LoggedIn::answerBox(q, message));
        // The refused reply leaves the earlier 20 rows and the total of 27 in place.
        QCOMPARE(q->listArray().size(), 20);
        QCOMPARE(q->totalNumLabel()->text(), QStringLiteral("27笔"));
    }

    void status_texts_by_kind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("trade 0") << 1 << "0" << "冻结";
        QTest::newRow("trade 2") << 1 << "2" << "交易成功";
        QTest::newRow("trade 3") << 1 << "3" << "充值取消";
        QTest::newRow("withdrawal 1") << 2 << "1" << "失败";
        QTest::newRow("withdrawal 3") << 2 << "3" << "审核不通过";
        QTest::newRow("settlement 2") << 3 << "2" << "结算打款成功";
        // A settlement status beyond its text column gives an empty text.
        QTest::newRow("settlement 3: outside the column") << 3 << "3" << "";
        QTest::newRow("not a number reads as 0") << 1 << "x" << "冻结";
    }
    void status_texts_by_kind()
    {
        QFETCH(int, kind);
        QFETCH(QString, status);
        QFETCH(QString, text);
        // Static: the text depends only on the kind and the status string.
        QCOMPARE(InquiryViewController::statusText(kind, status), text);
    }

    void a_successful_trade_opens_its_receipt_page()
    {
        auto* q = openKind(1);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        int good = -1, bad = -1;
        // Finds the first row with status 2 and the first without; the test needs one of each
        // within page 1.
        for (int i = 0; i < q->listArray().size(); ++i) {
            if (q->listArray()[i].status() == QLatin1String("2") && good < 0)
                good = i;
            if (q->listArray()[i].status() != QLatin1String("2") && bad < 0)
                bad = i;
        }
        QVERIFY(good >= 0 && bad >= 0);
        QVERIFY(showsDisclosure(cellOf(q->tableView(), good)));
        QVERIFY(!showsDisclosure(cellOf(q->tableView(), bad)));
        // A row not at status 2 opens nothing.
        q->tableViewDidSelectRow(bad);
        QCOMPARE(in->top(), q);
        q->tableViewDidSelectRow(good);
        QTRY_VERIFY(qobject_cast<InquirySuccessWebController*>(in->top()));
        auto* page = qobject_cast<InquirySuccessWebController*>(in->top());
        QCOMPARE(page->title(), QStringLiteral("电子签购单"));
        const QString order = q->listArray()[good].orderId();
        QTRY_VERIFY(page->webView()->toPlainText().contains(order));
        auto* receiptPeer = static_cast<sim::HttpPeer*>(env->sim()->peer(QStringLiteral("hosts/ereceipt")));
        // The receipt host was asked with the row's orderId as the whole query.
        QCOMPARE(receiptPeer->requests().last().query, order);
        // The page begins 44 points above the content area, under the bar, and
        // is as high as the screen.
        const QSize screen = ViewController::screenSize();
        // With a bar 44 points high the page's top sits at 0; any other bar height moves it by the
        // difference.
        QCOMPARE(page->webView()->geometry(), QRect(0, NavigationController::kBarHeight - 44, screen.width(), screen.height()));
        in->saveSnapshot(QStringLiteral("InquirySuccessWebController"));
    }

    void receipt_url_encodes_the_order_id()
    {
        // An id holding &, =, space and # checks that it stays a single query value.
        const QUrl url = InquirySuccessWebController::receiptUrl(QStringLiteral("A1&b=2 #x"));
        QCOMPARE(url.path(), QStringLiteral("/mpos_esignature/findESignature.do"));
        // Each of those characters is percent-encoded, so none starts a new pair or a fragment.
        QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("A1%26b%3D2%20%23x"));
        QVERIFY(url.fragment().isEmpty());
    }

    void record_lists_reuse_their_cells_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("record query") << "record query";
        QTest::newRow("collection criteria's own list") << "collection list";
        QTest::newRow("collection results") << "collection results";
    }
    void record_lists_reuse_their_cells()
    {
        // Each list loads 20 rows, then reloads them by a pull: the rows come
        // from the table's reuse queue, never a cell made per row per reload.
        QFETCH(QString, screen);
        TableView* table = nullptr;
        std::function<int()> rows;
        QString path;
        if (screen == QLatin1String("record query")) {
            auto* q = openKind(1);
            QVERIFY(query(q));
            table = q->tableView();
            rows = [q] { return int(q->listArray().size()); };
            path = pathOf(1);
        } else if (screen == QLatin1String("collection list")) {
            auto* c = new CollectionQueryViewController;
            c->setFromDirection(QStringLiteral("collectionQuery"));
            // This list is loaded by calling headerRefresh after opening, and its route comes from
            // its own path().
            in->open(c)->headerRefresh();
            table = c->tableView();
            rows = [c] { return int(c->listArray().size()); };
            path = c->path();
        } else {
            auto* r = new QueryViewController;
            r->setFromDirection(QStringLiteral("collectionQuery"));
            // The results screen loads on opening, with no further call.
            in->open(r);
            table = r->tableView();
            rows = [r] { return int(r->listArray().size()); };
            path = QueryViewController::pathFor(QStringLiteral("collectionQuery"));
        }
        QTRY_COMPARE(rows(), 20);
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
        const QList<WithdrawOneTableViewCell*> first = table->findChildren<WithdrawOneTableViewCell*>();
        QVERIFY(!first.isEmpty());
        // Fewer cells than rows means cells were made only for the visible rows.
        QVERIFY2(first.size() < 20, qPrintable(QString::number(first.size())));
        // A QPointer goes null if its cell is deleted, which the last loop checks.
        QList<QPointer<WithdrawOneTableViewCell>> kept(first.begin(), first.end());
        for (int pull = 0; pull < 2; ++pull) {
            const int sent = backend()->requestsTo(path).size();
            table->beginHeaderRefreshing();
            QTRY_COMPARE(backend()->requestsTo(path).size(), sent + 1);
            QTRY_VERIFY(!table->isHeaderRefreshing());
            QCOMPARE(rows(), 20);
        }
        // Deferred deletions run first, so any cell dropped by the reloads is gone before
        // counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same count after two pulls means no new cells were made.
        QCOMPARE(table->findChildren<WithdrawOneTableViewCell*>().size(), first.size());
        for (const auto& cell : kept)
            QVERIFY(cell);
    }

    void withdrawal_rows_open_nothing()
    {
        auto* q = openKind(2);
        QVERIFY(query(q));
        QTRY_COMPARE(q->listArray().size(), 20);
        for (int i = 0; i < q->listArray().size(); ++i)
            q->tableViewDidSelectRow(i);
        // No withdrawal row pushes a screen.
        QCOMPARE(in->top(), q);
    }
};

QTEST_MAIN(TstInquiry)
#include "tst_inquiry.moc"
