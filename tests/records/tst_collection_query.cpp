// The collection results list against the simulated back end: the request of
// each direction, the signature, paging and the pull down, the zero result
// and the failure texts.
#include "RecordsFixture.h"
#include "BackendCollections.h"
#include "BackendRecords.h"
#include "QueryViewController.h"
#include "RecordsSetup.h"
#include "TableView.h"
#include "WithdrawOneTableViewCell.h"

#include <QJsonArray>

namespace {
// Drives the collection results screen (QueryViewController) against the simulated back end with
// the clock pinned, checking the route and signed form text each direction sends, the rows and
// their status texts, paging followed by a pull down, the return on a zero total and the boxes
// shown for refused replies. initTestCase reads the back end's fixtures once as a baseline, and
// init writes them back and logs in before each test. set() changes one key of that baseline.
// results() builds the screen from its criteria, opens it and waits for hudCount to reach zero
// before the test reads it.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));
}

class TstCollectionQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Recreated in init and destroyed in cleanup, so each test starts from a fresh login.
    std::unique_ptr<LoggedIn> in;
    // Baseline fixtures read once at start; init writes them back before each test.
    QJsonObject fixtures;
    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }

    // Sets every criterion, empty ones included, before opening, because the request is sent on
    // opening with no further call.
    QueryViewController* results(const QString& direction, const QString& minA = {}, const QString& maxA = {},
                                 const QString& start = {}, const QString& end = {})
    {
        auto* q = new QueryViewController;
        q->setFromDirection(direction);
        q->setAmountOfStartString(minA);
        q->setAmountOfEndString(maxA);
        q->setTimeOfStartString(start);
        q->setTimeOfEndString(end);
        in->open(q);
        (void)QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000);
        return q;
    }
    void set(const QString& key, const QJsonValue& v)
    {
        // Starts from the baseline, not the back end's current fixtures, so a second call drops
        // the key set by the first.
        QJsonObject f = fixtures;
        f.insert(key, v);
        backend()->setFixtures(f);
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
        fixtures = backend()->fixtures();
    }
    void init()
    {
        // Pinned so the history default of 31 days back, and the 10:00:00 it keeps, are fixed.
        pos::Clock::instance().pinNow(kNow);
        backend()->setFixtures(fixtures);
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        // Dropped after login so requestsTo counts only what the test itself causes.
        backend()->clearRequests();
    }
    void cleanup()
    {
        in.reset();
        pos::Clock::instance().unpinNow();
        // Checked after the session is gone: a test that leaves hudCount above zero fails here.
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void request_by_direction_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("params");
        // Today's list ignores the dates given and sends only the minimum, as minAmount.
        QTest::newRow("today: no dates") << "today" << "10" << "2026.05.02" << "2026.05.02" << sim::kTodayTradeRoute
                                         << "merchantId=100000000000001&page=1&pageSize=20&minAmount=10";
        // A dotted day becomes that day from 000000 to 235959 in the compact form.
        QTest::newRow("one day of same-day arrival")
            << "immediatelyQuery" << "" << "2026.12.02" << "2026.12.02" << sim::kWithdrawRoute
            << "merchantId=100000000000001&page=1&pageSize=20&startTime=20261202000000&endTime=20261202235959";
        // With no dates the history start is the pinned now minus 31 days, keeping its 10:00:00,
        // and no endTime key is sent.
        QTest::newRow("history, no start: 31 days back")
            << "collectionQuery" << "" << "" << "" << sim::kTradeRoute
            << "merchantId=100000000000001&page=1&pageSize=20&startTime=20261113100000";
        // A direction not named in the other rows goes to the history route; its end day is sent
        // ending 235959.
        QTest::newRow("unknown direction is history")
            << "other" << "" << "" << "2026.12.10" << sim::kTradeRoute
            << "merchantId=100000000000001&page=1&pageSize=20&startTime=20261113100000&endTime=20261210235959";
    }
    void request_by_direction()
    {
        QFETCH(QString, direction);
        QFETCH(QString, min);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, path);
        QFETCH(QString, params);
        auto* q = results(direction, min, QString(), start, end);
        QTRY_COMPARE_WITH_TIMEOUT(backend()->requestsTo(path).size(), 1, 10000);
        const QString body = QString::fromUtf8(backend()->requestsTo(path).first().body);
        // Everything before the first &mac= must equal the expected text, which fixes both the key
        // order and that mac follows the parameters.
        QCOMPARE(body.section(QStringLiteral("&mac="), 0, 0), params);
        // Signed like the record queries: the digest over the text and the key.
        const QString mac = body.section(QStringLiteral("&mac="), 1).section(QLatin1Char('&'), 0, 0);
        // The expected text plus &merchantKey= and the key, hashed and upper-cased, must equal the
        // sent mac.
        QCOMPARE(mac, sim::BackendPeer::md5Upper(params + QStringLiteral("&merchantKey=") + LoggedIn::kKey));
        QCOMPARE(q->title(), QueryViewController::titleFor(direction));
    }

    void today_rows_and_statuses()
    {
        QJsonArray items;
        // Three rows differing only in status, 0, 2 and 4, so the status label is the only thing
        // that varies.
        for (const QString& s : {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4")})
            items << QJsonObject{{QStringLiteral("status"), s}, {QStringLiteral("timestamp"), QStringLiteral("20261214093000")},
                                 {QStringLiteral("amount"), QStringLiteral("987654.32")}, {QStringLiteral("commission"), QStringLiteral("1.00")}};
        set(QStringLiteral("todayTrades"), QJsonObject{{LoggedIn::kShopperid, items}});
        auto* q = results(QStringLiteral("today"));
        QTRY_COMPARE(q->tableView()->rowCount(), 3);
        QCOMPARE(q->total(), QStringLiteral("3笔"));
        // A missing or differently typed cell yields a marker text, so the comparisons fail
        // instead of dereferencing null.
        auto status = [q](int row) {
            auto* cell = qobject_cast<WithdrawOneTableViewCell*>(q->tableView()->cellForRowAt(row));
            return cell ? cell->statusLabel()->text() : QStringLiteral("<none>");
        };
        QCOMPARE(status(0), QStringLiteral("冻结"));
        QCOMPARE(status(1), QStringLiteral("成功"));
        QCOMPARE(status(2), QString()); // status 4: no text
        auto* cell = qobject_cast<WithdrawOneTableViewCell*>(q->tableView()->cellForRowAt(0));
        QVERIFY(cell->amountLabel()->text().contains(QStringLiteral("987654.32")));
        in->saveSnapshot(QStringLiteral("QueryViewController"));
    }

    void pages_then_a_pull_down_starts_again()
    {
        auto* q = results(QStringLiteral("collectionQuery"));
        // The history fixture answers 20 rows for page 1, out of 27 in all.
        QTRY_COMPARE(q->listArray().size(), 20);
        TableView* t = q->tableView();
        t->scrollToBottom();
        // Scrolling to the bottom loads page 2, whose 7 rows are appended and end the list.
        QTRY_COMPARE(q->listArray().size(), 27);
        QCOMPARE(t->footerState(), TableView::FooterState::NoMoreData);
        QCOMPARE(backend()->requestsTo(sim::kTradeRoute).last().form().value(QStringLiteral("page")), QStringLiteral("2"));
        // Pulled down: page 1 again, the list replaced and the end state lifted;
        // no busy indicator for a pull.
        t->beginHeaderRefreshing();
        QVERIFY(t->isHeaderRefreshing());
        QCOMPARE(ZUIAction::hudCount(), 0);
        QTRY_VERIFY(!t->isHeaderRefreshing());
        // Three requests: page 1, page 2 and the refresh's page 1.
        QCOMPARE(backend()->requestsTo(sim::kTradeRoute).size(), 3);
        QCOMPARE(backend()->requestsTo(sim::kTradeRoute).last().form().value(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(q->listArray().size(), 20);
        QCOMPARE(q->page(), 1);
        QCOMPARE(t->footerState(), TableView::FooterState::Idle);
        // The total comes from the reply, not from the rows held, so it still reads 27.
        QCOMPARE(q->total(), QStringLiteral("27笔"));
    }

    void zero_total_returns_to_the_criteria()
    {
        set(QStringLiteral("todayTrades"), QJsonObject{{LoggedIn::kShopperid, QJsonArray()}});
        // A plain screen below the results stands for the criteria screen to come back to.
        auto* criteria = in->open(new ViewController);
        auto* q = results(QStringLiteral("today"));
        QVERIFY(LoggedIn::answerBox(q, QStringLiteral("查询结果: 0条"), QStringLiteral("温馨提示")));
        // The results leave the stack once the box is answered, uncovering the criteria.
        QTRY_COMPARE(in->top(), criteria);
    }

    void failures_keep_the_list_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("0099") << "0099" << "与第三方交互时，发生网络错误";
        // The reply has no "rspMsg": the code alone, never a lone separator.
        QTest::newRow("other") << "0005" << "0005";
    }
    void failures_keep_the_list()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        set(QStringLiteral("todayTradeAnswer"), QJsonObject{{QStringLiteral("rspCode"), code}, {QStringLiteral("resultMessage"), QStringLiteral("查询失败")}});
        auto* q = results(QStringLiteral("today"));
        QVERIFY(LoggedIn::answerBox(q, message));
        QCOMPARE(q->listArray().size(), 0);
        // Unlike a zero total, a refusal leaves the results on top.
        QCOMPARE(in->top(), static_cast<ViewController*>(q));
    }
};

QTEST_MAIN(TstCollectionQuery)
#include "tst_collection_query.moc"
