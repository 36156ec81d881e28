// The withdrawal tab and the withdrawal overview against the simulated back
// end: the first page only, every reply outcome, the review gate, the rows.
#include "DormantFixture.h"

#include <BackendPeer.h>
#include <BackendWithdrawal.h>
#include <Clock.h>
#include <DefaultMessage.h>
#include <Settings.h>
#include <SimHost.h>
#include <TabBarController.h>
#include <TestEnv.h>
#include <WithdrawOneTableViewCell.h>
#include <WithdrawStepTwoViewController.h>
#include <WithdrawalTabScreens.h>
#include <ZUIAction.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

namespace {
// Used both as the shopper id set on DefaultMessage in init and as the key under "d0" in the back
// end's fixtures, so the simulated summary answers for the merchant the screens ask about.
const QString kMerchant = QStringLiteral("100000000000001");

// One record of a reply list; the timestamp is fixed so the overview's date label can be compared
// as text.
QJsonObject item(const QString& status, const QString& amount, const QString& commission)
{
    return {{QStringLiteral("status"), status}, {QStringLiteral("timestamp"), QStringLiteral("20261214093000")},
            {QStringLiteral("amount"), amount}, {QStringLiteral("commission"), commission}};
}

// Wraps a record list in a successful summary reply ("0000") with the fixed summary amounts the
// label checks expect; "total" follows the list's size, so 25 records give a count label of 25.
// The result is the compact JSON text that goes into an answer's "body".
QString replyWith(const QJsonArray& list)
{
    QJsonObject o{{QStringLiteral("rspCode"), QStringLiteral("0000")}, {QStringLiteral("rspMsg"), QStringLiteral("查询成功")},
                  {QStringLiteral("amount"), QStringLiteral("5230.50")}, {QStringLiteral("availableAmount"), QStringLiteral("1500.00")},
                  {QStringLiteral("limitperday"), 50000}, {QStringLiteral("freezeAmount"), QStringLiteral("12.00")},
                  {QStringLiteral("total"), list.size()}, {QStringLiteral("recordList"), list}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

class TstWithdrawalTabs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    DormantStack stack;
    QJsonObject fixtures;

    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    // Counts only requests to the summary route; answered() and the no-second-page checks compare
    // against this count.
    int requests() { return backend()->requestsTo(sim::kD0SummaryRoute).size(); }
    // The summary operation answers this from now on.
    void answer(const QJsonObject& a)
    {
        // Reads the current fixtures, replaces only d0[kMerchant].answers.summary and writes them
        // back, keeping the merchant's other keys. init restores the captured fixtures, so an
        // answer set here lasts only until the end of the test.
        QJsonObject f = backend()->fixtures();
        QJsonObject d0 = f.value(QStringLiteral("d0")).toObject();
        QJsonObject acc = d0.value(kMerchant).toObject();
        acc.insert(QStringLiteral("answers"), QJsonObject{{QStringLiteral("summary"), a}});
        d0.insert(kMerchant, acc);
        f.insert(QStringLiteral("d0"), d0);
        backend()->setFixtures(f);
    }
    // Waits up to 8 s for the n-th summary request, then a further 200 ms so the reply is handled
    // before labels are read; the comma expression makes the result true whenever the request
    // arrived.
    bool answered(int n) { return QTest::qWaitFor([&] { return requests() >= n; }, 8000) && (QTest::qWait(200), true); }
    // Covered by another screen and shown again.
    void reappear(ViewController* s)
    {
        // Pushing a plain screen over s and popping it without animation makes s disappear and
        // appear again, and that appearance sends the next summary request.
        auto* cover = stack.push(new ViewController);
        Q_UNUSED(cover);
        stack.nav->popViewControllerAnimated(false);
        QVERIFY(QTest::qWaitFor([&] { return s->isAppeared(); }, 5000));
    }
    QString statusOf(TableView* t, int row)
    {
        auto* cell = t->cellForRowAt(row);
        auto* l = cell ? cell->findChild<QLabel*>(QStringLiteral("statusLabel")) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.1);
        QVERIFY(env->startSim());
        // The fixtures as they stand right after start are kept so that init can restore them
        // before every test.
        fixtures = backend()->fixtures();
    }
    void init()
    {
        // The previous test's fixtures and recorded requests would otherwise change what the new
        // screen gets and what requests() counts.
        backend()->setFixtures(fixtures);
        backend()->clearRequests();
        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setShopperid(kMerchant);
        dm->setMerchantKey(QStringLiteral("DEMOKEY0000000000000000000000001"));
        dm->setScompany(QStringLiteral("维塔便利店"));
        // Flag "0" is the review state under which the tab's next button navigates; tests that
        // need another state set it after init.
        dm->setFlag(QStringLiteral("0"));
        // This number appears after the merchant name on the tab and as the account label on the
        // overview.
        pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000000"));
        stack.open();
    }
    void cleanup()
    {
        stack.close();
        // A request still in flight hides its indicator when its reply comes,
        // whatever screen is left; an unmatched show never reaches zero.
        QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 10000);
    }

    void tab_shows_summary_and_first_page()
    {
        QJsonArray list;
        for (int i = 0; i < 25; ++i)
            list.append(item(QString::number(i % 4), QStringLiteral("100.00"), QStringLiteral("0.50")));
        // The answer must be in place before the push, since the screen's first appearance sends
        // the request.
        answer({{QStringLiteral("body"), replyWith(list)}});
        auto* s = stack.push(new WithDrawViewController);
        QVERIFY(answered(1));
        // All 25 records are shown although the request asked for pageSize 20: the list takes the
        // reply as it comes.
        QTRY_COMPARE(s->listArray().size(), 25);
        QCOMPARE(requests(), 1);
        // Only the first three form parameters are compared, so anything the body carries after
        // them does not affect the test.
        QCOMPARE(QString::fromUtf8(backend()->requestsTo(sim::kD0SummaryRoute).first().body).section(QLatin1Char('&'), 0, 2),
                 QStringLiteral("merchantId=100000000000001&page=1&pageSize=20"));
        QCOMPARE(s->title(), QStringLiteral("D0理财提现"));
        QCOMPARE(s->nameLabel()->text(), QStringLiteral("维塔便利店    13800000000"));
        QCOMPARE(s->amountOfAviableLabel()->text(), QStringLiteral("￥1500.00"));
        QCOMPARE(s->amountOfLimitperday()->text(), QStringLiteral("￥50000"));
        QCOMPARE(s->amountOfTradeLabel()->text(), QStringLiteral("25笔"));
        QCOMPARE(s->freezeBalanceLabel()->text(), QStringLiteral("￥12.00"));
        QCOMPARE(s->balanceLabel()->text(), QStringLiteral("¥5230.50"));
        // Rows take status i % 4, so row 0 has status 0 and row 3 has status 3.
        QCOMPARE(statusOf(s->tableView(), 0), QStringLiteral("待审核"));
        QCOMPARE(statusOf(s->tableView(), 3), QStringLiteral("审核不通过"));
        stack.saveSnapshot(QStringLiteral("WithDrawViewController"));
        // Scrolled to the end: no second page is asked for.
        s->tableView()->scrollToBottom();
        QTest::qWait(300);
        QCOMPARE(requests(), 1);
        QCOMPARE(s->tableView()->rowCount(), 25);

        // A second appearance replaces the list with its own reply; status 7 has no text.
        answer({{QStringLiteral("body"), replyWith({item(QStringLiteral("7"), QStringLiteral("1.00"), QStringLiteral("0"))})}});
        reappear(s);
        QVERIFY(answered(2));
        QTRY_COMPARE(s->listArray().size(), 1);
        QTRY_COMPARE(s->tableView()->rowCount(), 1);
        QCOMPARE(statusOf(s->tableView(), 0), QString());
    }

    void tab_failures_keep_what_is_shown_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        // Each row is a summary answer that fails in a different way, with the message its box
        // must show; for "other code" the reply's own rspMsg is shown.
        QTest::newRow("empty body") << QJsonObject{{QStringLiteral("body"), QString()}} << "服务器连接失败";
        QTest::newRow("0099") << QJsonObject{{QStringLiteral("rspCode"), QStringLiteral("0099")}} << "与第三方交互时，发生网络错误";
        QTest::newRow("other code") << QJsonObject{{QStringLiteral("rspCode"), QStringLiteral("0001")}, {QStringLiteral("rspMsg"), QStringLiteral("商户不存在")}}
                                    << "商户不存在";
        QTest::newRow("not JSON") << QJsonObject{{QStringLiteral("body"), QStringLiteral("<html>")}} << "服务器连接异常, 请稍后重试"; // never an empty box
    }
    void tab_failures_keep_what_is_shown()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, message);
        // The first appearance gets the default fixture's reply, expected to hold 20 records; only
        // the second appearance meets the failing answer.
        auto* s = stack.push(new WithDrawViewController);
        QVERIFY(answered(1));
        QTRY_COMPARE(s->listArray().size(), 20);
        // this-> is needed because the fetched local `answer` hides the member function.
        this->answer(answer);
        reappear(s);
        auto* b = stack.box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        // The failed reply changes neither the list nor the summary labels filled by the first
        // reply.
        QCOMPARE(s->listArray().size(), 20);
        QCOMPARE(s->amountOfAviableLabel()->text(), QStringLiteral("￥1500.00"));
        b->okButton()->click();
    }

    void tab_button_by_review_state()
    {
        DefaultMessage::shareDefaultMessage()->setFlag(QStringLiteral("3"));
        auto* s = stack.push(new WithDrawViewController);
        QVERIFY(answered(1));
        QCOMPARE(s->nextButtonColor(), QColor(109, 109, 110));
        // In state "3" the button is grey yet still enabled: the tap is answered with a box rather
        // than ignored.
        QVERIFY(s->nextButton()->isEnabled());
        s->nextButton()->click();
        auto* b = stack.box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现"));
        b->okButton()->click();
        // After the box is dismissed, no screen has been pushed.
        QCOMPARE(stack.nav->topViewController(), static_cast<ViewController*>(s));

        // The flag changes while the same screen stays up, and the next tap goes to step two, so
        // the review state is read when the button is tapped.
        DefaultMessage::shareDefaultMessage()->setFlag(QStringLiteral("0"));
        QVERIFY(stack.clear());
        s->nextButton()->click();
        QTRY_VERIFY(qobject_cast<WithdrawStepTwoViewController*>(stack.nav->topViewController()));
    }

    // Inside the tab shell the quick withdrawal takes the whole height: the
    // bar goes while it is up and comes back with the tab's screen.
    void quick_withdrawal_hides_the_tab_bar()
    {
        // A window of its own with a tab bar controller, outside the fixture's stack, so the tab
        // shell's layout can be checked.
        Window w;
        auto* tabs = new TabBarController;
        auto* tab = new WithDrawViewController;
        auto* nav = new SignNavController(tab);
        tabs->setViewControllers({nav, new ViewController});
        w.setRootViewController(tabs);
        w.makeKeyAndVisible();
        QTRY_VERIFY(tab->isAppeared());
        QVERIFY(answered(1));
        QVERIFY(!tabs->isTabBarHidden());
        tab->nextButton()->click();
        WithdrawStepTwoViewController* quick = nullptr;
        QTRY_VERIFY((quick = qobject_cast<WithdrawStepTwoViewController*>(nav->topViewController())));
        QTRY_VERIFY(quick->isAppeared());
        QVERIFY(tabs->isTabBarHidden());
        QVERIFY(!tabs->tabBar()->isVisible());
        QCOMPARE(nav->view()->height(), w.height());
        nav->popViewControllerAnimated(false);
        QTRY_VERIFY(tab->isAppeared());
        QVERIFY(!tabs->isTabBarHidden());
        QVERIFY(tabs->tabBar()->isVisible());
        // Back on the tab, the navigation view is shorter by exactly the bar's height.
        QCOMPARE(nav->view()->height(), w.height() - TabBarController::kTabBarHeight);
        // The stack's window is the key window again for the next case.
        stack.window->makeKeyAndVisible();
    }

    void overview_rows_in_cents_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("fee");
        // received is amount minus commission, exact to the cent even with many digits: 9876543.21
        // - 0.01 = 9876543.20.
        QTest::newRow("plain") << "100.00" << "0.50" << "￥100.00" << "实际到账￥99.50" << "手续费用0.50元";
        QTest::newRow("large, every cent") << "987654.32" << "2.00" << "￥987654.32" << "实际到账￥987652.32" << "手续费用2.00元";
        QTest::newRow("larger still") << "9876543.21" << "0.01" << "￥9876543.21" << "实际到账￥9876543.20" << "手续费用0.01元";
    }
    void overview_rows_in_cents()
    {
        QFETCH(QString, amount);
        QFETCH(QString, commission);
        QFETCH(QString, shown);
        QFETCH(QString, received);
        QFETCH(QString, fee);
        // One record with status 2, so every row of data expects the same status text.
        answer({{QStringLiteral("body"), replyWith({item(QStringLiteral("2"), amount, commission)})}});
        auto* s = stack.push(new WithdrawController);
        QVERIFY(answered(1));
        QTRY_COMPARE(s->tableView()->rowCount(), 1);
        auto* cell = qobject_cast<WithdrawTableViewCell*>(s->tableView()->cellForRowAt(0));
        QVERIFY(cell);
        QCOMPARE(cell->statusLabel()->text(), QStringLiteral("提现打款成功"));
        QCOMPARE(cell->amountLabel()->text(), shown);
        QCOMPARE(cell->realityAmountLabel()->text(), received);
        QCOMPARE(cell->feeAmountLabel()->text(), fee);
        QCOMPARE(cell->dateLabel()->text(), QStringLiteral("2026-12-14 09:30:00"));
    }

    // The overview's row reads the status as the record lists do: its integer
    // value, so an empty or missing status is 0 and "2.0" is 2.
    void overview_status_text_data()
    {
        QTest::addColumn<QJsonValue>("status"); // undefined: the item has none
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QJsonValue(QString()) << "提现处理中";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "提现处理中";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "提现处理中";
        QTest::newRow("2.0") << QJsonValue(QStringLiteral("2.0")) << "提现打款成功";
        QTest::newRow("number 1") << QJsonValue(1) << "提现失败已退回";
        QTest::newRow("leading blank") << QJsonValue(QStringLiteral(" 3")) << "提现审核不通过";
        QTest::newRow("9: no text") << QJsonValue(QStringLiteral("9")) << "";
    }
    void overview_status_text()
    {
        QFETCH(QJsonValue, status);
        QFETCH(QString, text);
        // The record starts without a status so that the "missing" row really lacks the key; every
        // other row inserts its value.
        QJsonObject o = item(QString(), QStringLiteral("1.00"), QStringLiteral("0"));
        o.remove(QStringLiteral("status"));
        if (!status.isUndefined())
            o.insert(QStringLiteral("status"), status);
        WithdrawTableViewCell cell;
        // setRecord must overwrite this text in every case, including the "9" row whose expected
        // text is empty.
        cell.statusLabel()->setText(QStringLiteral("earlier")); // a reused row's text
        cell.setRecord(RecordModel::fromReplyItem(o));
        QCOMPARE(cell.statusLabel()->text(), text);
    }

    void overview_summary_statuses_and_gate()
    {
        QJsonArray list;
        for (int i = 0; i < 25; ++i)
            list.append(item(QString::number(i % 4), QStringLiteral("100.00"), QStringLiteral("0.50")));
        // Row 1 is replaced by a status-9 record, whose status label stays empty.
        list[1] = item(QStringLiteral("9"), QStringLiteral("1.00"), QStringLiteral("0"));
        answer({{QStringLiteral("body"), replyWith(list)}});
        // With flag "2" the overview's next button is grey and disabled.
        DefaultMessage::shareDefaultMessage()->setFlag(QStringLiteral("2"));
        auto* s = stack.push(new WithdrawController);
        QVERIFY(answered(1));
        QTRY_COMPARE(s->listArray().size(), 25);
        QCOMPARE(s->userNameLabel()->text(), QStringLiteral("商户名称：维塔便利店"));
        QCOMPARE(s->userAccountLabel()->text(), QStringLiteral("13800000000"));
        QCOMPARE(s->amountOfLimitperdayLabel()->text(), QStringLiteral("￥50000"));
        QCOMPARE(s->amountTradeLabel()->text(), QStringLiteral("25笔"));
        QCOMPARE(s->pendingLabel()->text(), QStringLiteral("￥12.00"));
        QCOMPARE(s->balanceLabel()->text(), QStringLiteral("¥5230.50"));
        QCOMPARE(statusOf(s->tableView(), 0), QStringLiteral("提现处理中"));
        QCOMPARE(statusOf(s->tableView(), 1), QString()); // status 9: no text
        QCOMPARE(statusOf(s->tableView(), 3), QStringLiteral("提现审核不通过"));
        QCOMPARE(s->nextButtonColor(), QColor(109, 109, 110));
        QVERIFY(!s->nextButton()->isEnabled());
        stack.saveSnapshot(QStringLiteral("WithdrawController"));
        s->tableView()->scrollToBottom();
        QTest::qWait(300);
        QCOMPARE(requests(), 1);

        // An empty reply leaves the rows.
        answer({{QStringLiteral("body"), QString()}});
        reappear(s);
        auto* b = stack.box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("服务器连接失败"));
        // After the failed empty reply, the 25 rows from the first reply stay.
        QCOMPARE(s->listArray().size(), 25);
        b->okButton()->click();
    }
};

QTEST_MAIN(TstWithdrawalTabs)
#include "tst_withdrawal_tabs.moc"
