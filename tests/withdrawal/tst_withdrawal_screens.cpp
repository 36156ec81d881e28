// The same-day withdrawal screens against the simulated back end over real
// HTTP: request bodies, every reply outcome, the amount rules, the submit
// lock, the lost reply, the review gate and the record pages.
#include "AmountTextField.h"
#include "AppDelegate.h"
#include "ApplyFinancialSuccessViewController.h"
#include "ApplyFinancialWithdrawal.h"
#include "BackendPeer.h"
#include "BackendWithdrawal.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "MyAccountView.h"
#include "PlaceholderViewController.h"
#include "PopupViewController.h"
#include "SettlementMessageCell.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TableView.h"
#include "TestEnv.h"
#include "Window.h"
#include "WithdrawOneTableViewCell.h"
#include "WithdrawStepTwoViewController.h"
#include "Withdraw_ST_ViewController.h"
#include "WithdrawalRequests.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// Exercises the same-day withdrawal screens against a simulated back end. Helpers edit the back
// end's D0 account fixture for the merchant, script a reply for each operation, push screens onto
// a fresh navigation stack, type into the amount fields key by key, and wait for popups or alerts.
// Each test starts from the fixtures captured in initTestCase, a scaled clock, cleared request
// logs and scripts, and the demo merchant approved with D0 open. Request bodies and counts show
// what was sent, and the back end's acceptedWithdrawals list shows what it applied. settled(),
// which waits for the HUD count to reach zero, stands for every request being answered, and
// cleanup relies on it before tearing the window down.
const QString kMerchant = QStringLiteral("100000000000001");
// Set on DefaultMessage by merchant() before every test, so the expected mac values are checked
// with this key in place.
const QString kKey = QStringLiteral("DEMOKEY0000000000000000000000001");
} // namespace

// root stays at the bottom of the stack, so tests can check that navigation comes back to it.
class TstWithdrawalScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
    ViewController* root = nullptr;
    // The back-end fixtures as initTestCase found them. init restores them, so changes made by
    // account() last for one test only.
    QJsonObject fixtures;

    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }
    int requests(const QString& path) { return backend()->requestsTo(path).size(); }
    QString lastBody(const QString& path) { return QString::fromUtf8(backend()->requestsTo(path).last().body); }
    // Counts the withdrawals the back end applied, as the length of its acceptedWithdrawals array;
    // it grows even when the reply is lost.
    int accepted() { return backend()->fixtures().value(QStringLiteral("acceptedWithdrawals")).toArray().size(); }

    // flag and openT0 drive the gate. "0"/"0" is the approved merchant with D0 open; openT0 "1"
    // closes D0; flag "3" gives the message that the merchant audit did not pass.
    void merchant(const QString& flag, const QString& openT0)
    {
        dm()->setShopperid(kMerchant);
        dm()->setMerchantKey(kKey);
        dm()->setFlag(flag);
        dm()->setScompany(QStringLiteral("维塔便利店"));
        dm()->setName(QStringLiteral("张三"));
        dm()->setBankno(QStringLiteral("6222020200000000001"));
        dm()->setBankname(QStringLiteral("中国工商银行"));
        dm()->setCardcity(QStringLiteral("上海"));
        dm()->setBranchBankName(QStringLiteral("中国工商银行上海人民广场支行"));
        dm()->shopperinform()->setOpenT0(openT0);
    }
    // Changes the demo merchant's D0 account in the back end.
    void account(const QJsonObject& changes)
    {
        // Copies the whole fixture tree, merges the changes into d0[kMerchant] and writes the tree
        // back. Each key replaces its old value whole.
        QJsonObject f = backend()->fixtures();
        QJsonObject d0 = f.value(QStringLiteral("d0")).toObject();
        QJsonObject acc = d0.value(kMerchant).toObject();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            acc.insert(it.key(), it.value());
        d0.insert(kMerchant, acc);
        f.insert(QStringLiteral("d0"), d0);
        backend()->setFixtures(f);
    }
    // Scripts one operation's reply. Because the whole answers object is replaced, answers
    // scripted earlier for other operations are dropped.
    void answer(const QString& op, const QJsonObject& a) { account({{QStringLiteral("answers"), QJsonObject{{op, a}}}}); }

    template <class T> T* push(T* screen)
    {
        nav->pushViewController(screen, false);
        if (!QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return screen;
    }
    PopupViewController* box(int ms = 8000)
    {
        PopupViewController* b = nullptr;
        (void)QTest::qWaitFor([&] { return (b = qobject_cast<PopupViewController*>(window->topPresentedViewController())); }, ms);
        return b;
    }
    ZAlertController* alert(int ms = 8000)
    {
        ZAlertController* a = nullptr;
        (void)QTest::qWaitFor([&] { return (a = qobject_cast<ZAlertController*>(window->topPresentedViewController())); }, ms);
        return a;
    }
    void closeBox()
    {
        // Clicks OK only when a popup is on top, then waits until it is gone, so a later box()
        // does not find the same popup.
        if (auto* b = qobject_cast<PopupViewController*>(window->topPresentedViewController())) {
            b->okButton()->click();
            QTRY_VERIFY(!qobject_cast<PopupViewController*>(window->topPresentedViewController()));
        }
    }
    // Waits until every request of the screen has been answered.
    bool settled() { return QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 8000); }
    // Clears the field, then sends one key press per character, with key code 0 and the character
    // as text. Each character passes the field's edit filter as typing would; a refused one is
    // dropped, so "12.5." leaves "12.5".
    void type(AmountTextField* field, const QString& text)
    {
        field->clear();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // On the application screen, Return asks the back end for the fee of the typed amount.
    void pressReturn(QWidget* field)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    }
    // The application ("apply") or the quick withdrawal ("quick"): its amount field and submit button.
    std::pair<AmountTextField*, QPushButton*> openForSubmit(const QString& screen)
    {
        if (screen == QLatin1String("apply")) {
            auto* apply = applyScreen();
            return {apply->inputValueLabel(), apply->submitButton()};
        }
        auto* quick = push(new WithdrawStepTwoViewController);
        return {quick->amountOfInputTextfield(), quick->nextButton()};
    }
    ApplyFinancialWithdrawal* applyScreen()
    {
        // The shared DefaultMessage is handed over before the push, so the merchant data is in
        // place when the screen appears and starts its reads.
        auto* apply = new ApplyFinancialWithdrawal;
        apply->setDefaulMessage(dm());
        push(apply);
        return apply;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.1); // 60 s of the HTTP client take 6 s
        QVERIFY(env->startSim());
        // Captures the fixtures the back end starts with.
        fixtures = backend()->fixtures();
    }
    void init()
    {
        // Reset to 0.1 because the in-flight test runs at 1.0. unpinNow undoes the time pinned by
        // the exact-body test.
        pos::Clock::instance().setScale(0.1);
        pos::Clock::instance().unpinNow();
        // Fixtures, request log and scripted replies go back to their starting state, so nothing
        // one test arranged reaches the next.
        backend()->setFixtures(fixtures);
        backend()->clearRequests();
        backend()->clearScripts();
        resetValueOfDefaultMessage();
        merchant(QStringLiteral("0"), QStringLiteral("0"));
        // The telephone shown in the application screen's summary.
        pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000000"));
        window = std::make_unique<Window>();
        root = new ViewController;
        nav = new SignNavController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Screens that navigate through the application delegate use this stack; cleanup clears it
        // before the window goes.
        AppDelegate::shared()->setZNaviController(nav);
    }
    void cleanup()
    {
        // Waits for outstanding requests first, so no reply arrives at a screen being destroyed.
        // The final compare checks that no HUD outlived its screen.
        QVERIFY(settled());
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void withdrawalBodyIsExact()
    {
        // Pinning the time fixes the trace number: "LS" followed by the pinned date and time as
        // yyyyMMddhhmmss digits.
        pos::Clock::instance().pinNow(QDateTime(QDate(2016, 3, 1), QTime(9, 5, 7)));
        auto* quick = push(new WithdrawStepTwoViewController);
        // Waits for the availability read to fill the balance, 1500.00 in the default fixtures.
        QTRY_COMPARE_WITH_TIMEOUT(quick->balance(), QStringLiteral("1500.00"), 8000);
        type(quick->amountOfInputTextfield(), QStringLiteral("12.5"));
        quick->nextButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(requests(sim::kD0WithdrawRoute), 1, 8000);
        // The amount 12.5 goes out completed to 12.50, and version and type follow the mac.
        QCOMPARE(lastBody(sim::kD0WithdrawRoute),
                 QStringLiteral("merchantId=100000000000001&curType=CNY&amount=12.50&remark=%E6%8F%90%E7%8E%B0"
                                "&mac=2D597ECD2C43949AB383479D561DF634&traceNo=LS20160301090507&version=2.0.0&type=I"));
        // The availability read of the same second carries the same trace number.
        QCOMPARE(backend()->requestsTo(sim::kD0AvailableRoute).first().body,
                 QByteArray("merchantId=100000000000001&mac=D1E0C88298D4D9FA174FF391540DF7BF&traceNo=LS20160301090507"
                            "&version=2.0.0&type=I"));
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("提现成功"));
        QCOMPARE(accepted(), 1);
    }

    void summaryBodySignsTheAskedPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("body");
        // The builder's body has no version or type. The sent commission body checked in the
        // fee-quote test has both, so they are added at sending.
        QTest::newRow("page 3") << 3
                                << "merchantId=100000000000001&page=3&pageSize=20&mac=F9E67BF01E7B68316CD43FC2CBA69A70";
    }
    void summaryBodySignsTheAskedPage()
    {
        QFETCH(int, page);
        QFETCH(QString, body);
        QCOMPARE(WithdrawalRequests::accountSummaryBody(page).encoded(), body);
        // The commission body carries the amount exactly as given, with no mac and no completion
        // to two decimals.
        QCOMPARE(WithdrawalRequests::commissionBody(QStringLiteral("100.5")).encoded(),
                 QStringLiteral("merchantId=100000000000001&amount=100.5"));
    }

    void completion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // completeAmount pads to two decimals: 100 → 100.00 and 100.5 → 100.50, while 100.55 is
        // unchanged.
        QTest::newRow("whole") << "100" << "100.00";
        QTest::newRow("one decimal") << "100.5" << "100.50";
        QTest::newRow("two decimals") << "100.55" << "100.55";
    }
    void completion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(WithdrawalRequests::completeAmount(typed), sent);
    }

    void outcomeTexts_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("title"); // empty: nothing is shown
        QTest::addColumn<QString>("message");
        // code() scripts a parsed reply with rspCode and rspMsg. body() scripts raw body text, for
        // empty, non-JSON and wrongly typed replies.
        const auto code = [](const char* c, const char* m = "") {
            return QJsonObject{{QStringLiteral("rspCode"), QString::fromUtf8(c)}, {QStringLiteral("rspMsg"), QString::fromUtf8(m)}};
        };
        const auto body = [](const char* b) { return QJsonObject{{QStringLiteral("body"), QString::fromUtf8(b)}}; };
        // 0099 has its own text; any other summary code shows rspMsg as sent.
        QTest::newRow("summary 0099") << "summary" << code("0099", "x") << "温馨提示" << "与第三方交互时，发生网络错误";
        QTest::newRow("summary other") << "summary" << code("0005", "账户已冻结") << "温馨提示" << "账户已冻结";
        // Empty and unparseable summary bodies get different texts, and a list in rspMsg counts as
        // unparseable.
        QTest::newRow("summary empty") << "summary" << body("") << "温馨提示" << "服务器连接失败";
        QTest::newRow("summary not json") << "summary" << body("<html>") << "温馨提示" << "服务器连接异常, 请稍后重试";
        QTest::newRow("summary text a list") << "summary" << body(R"({"rspCode":"0005","rspMsg":["账户已冻结"]})") << "温馨提示"
                                             << "服务器连接异常, 请稍后重试";
        // An empty availability reply raises an alert, while an availability refusal shows
        // nothing.
        QTest::newRow("available empty") << "available" << body("") << "提示" << "服务器连接异常!!!";
        QTest::newRow("available other") << "available" << code("0001", "无") << "" << "";
        // Only the four listed fee codes have fixed texts; any other fee code shows nothing.
        QTest::newRow("fee 11110001") << "commission" << code("11110001") << "提示" << "APP系统参数未完整提供，请联系维塔客服";
        QTest::newRow("fee 11110002") << "commission" << code("11110002") << "提示" << "系统响应出错，请稍后再试";
        QTest::newRow("fee 11110010") << "commission" << code("11110010") << "提示" << "该MPOS商户账户不存在，请联系维塔客服";
        QTest::newRow("fee 11110005") << "commission" << code("11110005") << "提示" << "该MPOS商户不存在，请联系维塔客服";
        QTest::newRow("fee other") << "commission" << code("9999", "无") << "" << "";
        QTest::newRow("fee empty") << "commission" << body("") << "提示" << "服务器连接异常, 请稍后重试";
        // Withdrawal code 1001 has a fixed text and other refusals show rspMsg. An empty or
        // non-JSON reply means the result is unknown.
        QTest::newRow("withdraw 1001") << "withdraw" << code("1001", "x") << "提示" << "资金托管系统数据库异常";
        QTest::newRow("withdraw other") << "withdraw" << code("2002", "超过单日限额") << "温馨提示" << "超过单日限额";
        QTest::newRow("withdraw empty") << "withdraw" << body("") << "提示" << "提现结果未知, 请查询提现记录后再操作";
        QTest::newRow("withdraw not json") << "withdraw" << body("Bad Gateway") << "提示" << "提现结果未知, 请查询提现记录后再操作";
        // Values of the wrong type cannot say whether the back end applied it.
        QTest::newRow("withdraw code a number") << "withdraw" << body(R"({"rspCode":2002,"rspMsg":"x"})") << "提示"
                                                << "提现结果未知, 请查询提现记录后再操作";
        QTest::newRow("withdraw code 1001 a number") << "withdraw" << body(R"({"rspCode":1001,"rspMsg":"x"})") << "提示"
                                                     << "提现结果未知, 请查询提现记录后再操作";
        QTest::newRow("withdraw nulls") << "withdraw" << body(R"({"rspCode":null,"rspMsg":null})") << "提示"
                                        << "提现结果未知, 请查询提现记录后再操作";
        QTest::newRow("withdraw lists") << "withdraw" << body(R"({"rspCode":["0000"],"rspMsg":["提现成功"]})") << "提示"
                                        << "提现结果未知, 请查询提现记录后再操作";
        QTest::newRow("withdraw refusal without a text") << "withdraw" << body(R"({"rspCode":"2002","rspMsg":{"m":"x"}})")
                                                         << "提示" << "提现结果未知, 请查询提现记录后再操作";
        // A number as the text still shows as its digits; an object as the text counts as no text,
        // so the result is unknown.
        QTest::newRow("withdraw refusal with a number text") << "withdraw" << body(R"({"rspCode":"2002","rspMsg":12})")
                                                             << "温馨提示" << "12";
    }
    void outcomeTexts()
    {
        QFETCH(QString, op);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The reply is scripted before the screen opens, because the availability read starts as
        // the screen appears.
        answer(op, reply);
        if (op == QLatin1String("summary")) {
            push(new Withdraw_ST_ViewController);
        } else {
            auto* apply = applyScreen();
            // available needs no action, since opening the screen reads it. The fee is asked for
            // by Return, and the withdrawal by the submit button.
            if (op != QLatin1String("available")) {
                QTRY_COMPARE_WITH_TIMEOUT(apply->balance(), QStringLiteral("1500.00"), 8000);
                type(apply->inputValueLabel(), QStringLiteral("12.5"));
                if (op == QLatin1String("commission"))
                    pressReturn(apply->inputValueLabel());
                else
                    apply->submitButton()->click();
            }
        }
        QVERIFY(settled());
        ViewController* shown = window->topPresentedViewController();
        // Empty title: nothing may be presented over the navigation stack.
        if (title.isEmpty()) {
            QCOMPARE(shown, static_cast<ViewController*>(nav));
            return;
        }
        if (op == QLatin1String("available")) {
            ZAlertController* a = alert();
            QVERIFY(a);
            QCOMPARE(a->title(), title);
            QCOMPARE(a->message(), message);
            // It closes by itself after 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(!window->topPresentedViewController()->presentingViewController(), 8000);
            return;
        }
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), title);
        QCOMPARE(b->message(), message);
    }

    void feeQuoteForTheTypedAmount()
    {
        auto* apply = applyScreen();
        QTRY_COMPARE_WITH_TIMEOUT(apply->balance(), QStringLiteral("1500.00"), 8000);
        pressReturn(apply->inputValueLabel()); // empty: no request
        QCOMPARE(apply->model6().rightLabelText, QStringLiteral("¥0.00"));
        // "0", "0.00" and "." all count as zero and send nothing.
        for (const QString zero : {QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral(".")}) {
            type(apply->inputValueLabel(), zero);
            pressReturn(apply->inputValueLabel());
        }
        // The commission route has a query part, so requests are looked up by the path before the
        // '?'.
        QCOMPARE(requests(sim::kD0CommissionRoute.section(QLatin1Char('?'), 0, 0)), 0);
        QCOMPARE(apply->model6().rightLabelText, QStringLiteral("¥0.00"));
        // A fraction of a cent is not 0: the back end is asked.
        answer(QStringLiteral("commission"), {{QStringLiteral("body"), QStringLiteral(R"({"rspCode":"0000","commission":"0.00"})")}});
        // 0.004 is below a cent but not zero, so the fee is asked for, and the body carries the
        // typed text unchanged.
        type(apply->inputValueLabel(), QStringLiteral("0.004"));
        pressReturn(apply->inputValueLabel());
        QTRY_COMPARE_WITH_TIMEOUT(requests(sim::kD0CommissionRoute.section(QLatin1Char('?'), 0, 0)), 1, 8000);
        QCOMPARE(lastBody(sim::kD0CommissionRoute.section(QLatin1Char('?'), 0, 0)),
                 QStringLiteral("merchantId=100000000000001&amount=0.004&version=2.0.0&type=I"));
        QVERIFY(settled());
        // Back to the default fixtures, whose fee for 12.5 is 2.06.
        backend()->setFixtures(fixtures);
        type(apply->inputValueLabel(), QStringLiteral("12.5"));
        pressReturn(apply->inputValueLabel());
        QTRY_COMPARE_WITH_TIMEOUT(apply->model6().rightLabelText, QStringLiteral("¥2.06"), 8000);
        QCOMPARE(lastBody(sim::kD0CommissionRoute.section(QLatin1Char('?'), 0, 0)),
                 QStringLiteral("merchantId=100000000000001&amount=12.5&version=2.0.0&type=I"));
        // Row 5 of the message table shows the same quote.
        auto* cell = static_cast<SettlementMessageCell*>(apply->messageTableView()->cellForRowAt(5));
        QCOMPARE(cell->rightLabel()->text(), QStringLiteral("¥2.06"));
        // A missing-parameter answer after the field was emptied shows nothing.
        answer(QStringLiteral("commission"), {{QStringLiteral("rspCode"), QStringLiteral("11110001")}, {QStringLiteral("delayMs"), 300}});
        type(apply->inputValueLabel(), QStringLiteral("5"));
        pressReturn(apply->inputValueLabel());
        apply->inputValueLabel()->clear();
        QVERIFY(settled());
        QCOMPARE(window->topPresentedViewController(), static_cast<ViewController*>(nav));
    }

    void amountFilter_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("accepted");
        // at and length give the edited range. Refused: a second point, a space or letter, a paste
        // containing a point, and any result longer than eight characters. Plain digits, a first
        // point and deletions pass.
        QTest::newRow("digit") << "12" << 2 << 0 << "5" << true;
        QTest::newRow("first point") << "12" << 2 << 0 << "." << true;
        QTest::newRow("second point") << "12.5" << 4 << 0 << "." << false;
        QTest::newRow("space") << "12" << 2 << 0 << " " << false;
        QTest::newRow("letter") << "12" << 2 << 0 << "a" << false;
        QTest::newRow("paste 12.5") << "" << 0 << 0 << "12.5" << false;
        QTest::newRow("paste 125") << "" << 0 << 0 << "125" << true;
        // Adding 9 to 12345678 would make nine characters. Replacing one of the eight keeps eight,
        // so it passes.
        QTest::newRow("ninth character") << "12345678" << 8 << 0 << "9" << false;
        QTest::newRow("replacing within eight") << "12345678" << 7 << 1 << "9" << true;
        QTest::newRow("deletion") << "12.5" << 3 << 1 << "" << true;
    }
    void amountFilter()
    {
        QFETCH(QString, current);
        QFETCH(int, at);
        QFETCH(int, length);
        QFETCH(QString, replacement);
        QFETCH(bool, accepted);
        // amountEditRefused gives the opposite of accepted.
        QCOMPARE(!AmountTextField::amountEditRefused(current, {at, length}, replacement), accepted);
    }

    void typedKeysGoThroughTheFilter()
    {
        auto* quick = push(new WithdrawStepTwoViewController);
        AmountTextField* field = quick->amountOfInputTextfield();
        type(field, QStringLiteral("12.50"));
        QCOMPARE(field->text(), QStringLiteral("12.50"));
        // The second point is dropped.
        type(field, QStringLiteral("12.5."));
        QCOMPARE(field->text(), QStringLiteral("12.5"));
        // The ninth digit is dropped.
        type(field, QStringLiteral("123456789"));
        QCOMPARE(field->text(), QStringLiteral("12345678"));
        field->clear();
        // replaceSelection reports the refusal and leaves the field empty.
        QVERIFY(!field->replaceSelection(QStringLiteral("1.5")));
        QVERIFY(field->replaceSelection(QStringLiteral("15")));
        QCOMPARE(field->text(), QStringLiteral("15"));
    }

    // The checks in cents against the withdrawable amount as the back end
    // wrote it: never rounded up, so nothing above it passes.
    void amountCheck_data()
    {
        using C = WithdrawalRequests::AmountCheck;
        // balance is the back end's text and amount the typed one; the check compares them in
        // whole cents.
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("check");
        QTest::newRow("equal passes") << "100.00" << "100.00" << int(C::Ok);
        QTest::newRow("one cent over") << "100.00" << "100.01" << int(C::OverLimit);
        // 100.005 is held as 10000 cents, so 100.00 passes and 100.01 does not.
        QTest::newRow("100.005 admits 100.00") << "100.005" << "100.00" << int(C::Ok);
        QTest::newRow("100.005 refuses 100.01") << "100.005" << "100.01" << int(C::OverLimit);
        // 99.999 is cut to 9999 cents.
        QTest::newRow("99.999 refuses 100.00") << "99.999" << "100.00" << int(C::OverLimit);
        QTest::newRow("99.999 admits 99.99") << "99.999" << "99.99" << int(C::Ok);
        // 0.004 is cut to 0 cents, yet it is not a zero balance: 0.01 gives OverLimit, not
        // NothingAvailable.
        QTest::newRow("0.004 is not zero") << "0.004" << "0.01" << int(C::OverLimit);
        QTest::newRow("0.004 admits 0.00") << "0.004" << "0.00" << int(C::Ok);
        QTest::newRow("0.00 passes") << "100.00" << "0.00" << int(C::Ok);
        // A zero balance in any form, or none at all, gives NothingAvailable, even for 0.00.
        QTest::newRow("0.0 balance") << "0.0" << "0.00" << int(C::NothingAvailable);
        QTest::newRow("0.000 balance") << "0.000" << "1" << int(C::NothingAvailable);
        QTest::newRow("no balance yet") << "" << "1" << int(C::NothingAvailable);
        // A negative balance is not zero, so even 0.00 is over it.
        QTest::newRow("negative balance refuses 0.00") << "-0.001" << "0.00" << int(C::OverLimit);
        // An amount typed with more than two decimals is a bad amount.
        QTest::newRow("three decimals typed") << "100.00" << "1.005" << int(C::BadAmount);
        // The back end may write the amount as a floating-point number.
        QTest::newRow("5e-1 refuses 5.00") << "5e-1" << "5.00" << int(C::OverLimit);
        QTest::newRow("5e-1 admits 0.50") << "5e-1" << "0.50" << int(C::Ok);
        QTest::newRow("1.5E2 admits 150.00") << "1.5E2" << "150.00" << int(C::Ok);
        QTest::newRow("1.5E2 refuses 150.01") << "1.5E2" << "150.01" << int(C::OverLimit);
        QTest::newRow("1e3 admits 500.00") << "1e3" << "500.00" << int(C::Ok);
        QTest::newRow("1E+3 refuses 1000.01") << "1E+3" << "1000.01" << int(C::OverLimit);
        QTest::newRow("1.00005e2 refuses 100.01") << "1.00005e2" << "100.01" << int(C::OverLimit);
        // 1e-3 is 0.001: under a cent, yet not zero.
        QTest::newRow("1e-3 is not zero") << "1e-3" << "0.01" << int(C::OverLimit);
        QTest::newRow("0e5 balance") << "0e5" << "0.00" << int(C::NothingAvailable);
        // A trailing e with no digits is ignored, leaving 5.
        QTest::newRow("e without digits ends the number") << "5e" << "5.00" << int(C::Ok);
        // Balances too large for the check to hold count as nothing available.
        QTest::newRow("too large to hold") << "1e16" << "1.00" << int(C::NothingAvailable);
        QTest::newRow("exponent past any limit") << "1e999999999999999999" << "1.00" << int(C::NothingAvailable);
    }
    void amountCheck()
    {
        QFETCH(QString, balance);
        QFETCH(QString, amount);
        QFETCH(int, check);
        QCOMPARE(int(WithdrawalRequests::checkAmount(balance, amount)), check);
    }

    // 0.00 passes the checks and goes out; the back end has the last word.
    void zeroAmountIsSent_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("apply") << "apply";
        QTest::newRow("quick") << "quick";
    }
    void zeroAmountIsSent()
    {
        QFETCH(QString, screen);
        const auto [field, submit] = openForSubmit(screen);
        QVERIFY(settled());
        // setText puts the text in directly, bypassing the key filter.
        field->setText(QStringLiteral("0.00"));
        submit->click();
        QTRY_COMPARE_WITH_TIMEOUT(requests(sim::kD0WithdrawRoute), 1, 8000);
        QCOMPARE(backend()->requestsTo(sim::kD0WithdrawRoute).last().form().value(QStringLiteral("amount")),
                 QStringLiteral("0.00"));
        PopupViewController* b = box();
        QVERIFY(b);
        // The back end refuses it with a format error and applies nothing.
        QCOMPARE(b->message(), QStringLiteral("提现金额格式错误"));
        QCOMPARE(accepted(), 0);
    }

    void submitChecks_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QJsonValue>("available"); // undefined: never read
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: sent
        QTest::addColumn<QString>("sent");
        // Both screens run the same rows, named with the screen as prefix, such as "quick: empty
        // field".
        const QString bad = WithdrawalRequests::kBadAmount;
        for (const QString s : {QStringLiteral("apply"), QStringLiteral("quick")}) {
            const QByteArray p = s.toLatin1() + ": ";
            QTest::newRow(p + "empty field") << s << QJsonValue("100.00") << "" << bad << "";
            // Empty text, a trailing point and a leading zero are bad amounts, and nothing is
            // sent.
            QTest::newRow(p + "trailing point") << s << QJsonValue("100.00") << "12." << bad << "";
            QTest::newRow(p + "leading zero") << s << QJsonValue("100.00") << "012" << bad << "";
            QTest::newRow(p + "100") << s << QJsonValue("100.00") << "100" << "" << "100.00";
            // 100.5 is completed to 100.50 against a balance of 100.55.
            QTest::newRow(p + "100.5") << s << QJsonValue("100.55") << "100.5" << "" << "100.50";
            QTest::newRow(p + "one cent over") << s << QJsonValue("100.00") << "100.01" << WithdrawalRequests::kOverLimit << "";
            // 131072.1 is 13107210 cents, one cent over 13107209.
            QTest::newRow(p + "131072.1 over 131072.09") << s << QJsonValue("131072.09") << "131072.1"
                                                         << WithdrawalRequests::kOverLimit << "";
            // A balance sent as a JSON number still admits its full value, 13107209 cents.
            QTest::newRow(p + "all of a number") << s << QJsonValue(131072.09) << "131072.09" << "" << "131072.09";
            QTest::newRow(p + "nothing available") << s << QJsonValue("0.00") << "5" << WithdrawalRequests::kNothingAvailable
                                                   << "";
            // The availability reply 0001 leaves the balance unread, which counts as nothing
            // available.
            QTest::newRow(p + "never read") << s << QJsonValue(QJsonValue::Undefined) << "5"
                                            << WithdrawalRequests::kNothingAvailable << "";
        }
    }
    void submitChecks()
    {
        QFETCH(QString, screen);
        QFETCH(QJsonValue, available);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, sent);
        // Either scripts a refused availability read or sets the balance the screen will read.
        if (available.isUndefined())
            answer(QStringLiteral("available"), {{QStringLiteral("rspCode"), QStringLiteral("0001")}});
        else
            account({{QStringLiteral("availableAmount"), available}});
        const auto [field, submit] = openForSubmit(screen);
        QVERIFY(settled());
        field->setText(typed);
        submit->click();
        QVERIFY(settled());
        if (!message.isEmpty()) {
            PopupViewController* b = box();
            QVERIFY(b);
            QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
            QCOMPARE(b->message(), message);
            QCOMPARE(requests(sim::kD0WithdrawRoute), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(requests(sim::kD0WithdrawRoute), 1, 8000);
        QCOMPARE(backend()->requestsTo(sim::kD0WithdrawRoute).last().form().value(QStringLiteral("amount")), sent);
        QCOMPARE(accepted(), 1);
        // On success the application screen moves to its success screen, while the quick screen
        // shows a popup.
        if (screen == QLatin1String("apply"))
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ApplyFinancialSuccessViewController*>(nav->topViewController()), 8000);
        else
            QCOMPARE(box()->message(), QStringLiteral("提现成功"));
    }

    void secondTapWhileWithdrawalInFlightSendsNothing()
    {
        // Real time here, so the 1 s and 3 s delays below keep their order relative to the test's
        // steps.
        pos::Clock::instance().setScale(1.0);
        auto* apply = applyScreen();
        QTRY_COMPARE_WITH_TIMEOUT(apply->balance(), QStringLiteral("1500.00"), 8000);
        QVERIFY(settled());
        // Coming back to the screen: its summary answers after 1 s, in the middle of a 3 s withdrawal.
        account({{QStringLiteral("answers"),
                  QJsonObject{{QStringLiteral("withdraw"), QJsonObject{{QStringLiteral("delayMs"), 3000}}},
                              {QStringLiteral("summary"), QJsonObject{{QStringLiteral("delayMs"), 1000}}}}}});
        // Leaving and coming back rereads the summary, which empties the available amount until
        // the delayed answer arrives.
        push(new ViewController);
        nav->popViewControllerAnimated(false);
        QVERIFY(apply->acountModel().availableAmount.isEmpty());
        QVERIFY(settled());
        apply->inputValueLabel()->setText(QStringLiteral("12.5"));
        apply->submitButton()->click();
        // The withdrawal's HUD is up.
        QCOMPARE(ZUIAction::hudCount(), 1);
        // The summary answers while the withdrawal is still out, and isWithdrawing shows the lock
        // is still held.
        QTRY_VERIFY_WITH_TIMEOUT(!apply->acountModel().availableAmount.isEmpty(), 8000);
        QVERIFY(apply->isWithdrawing());
        // A second tap and the success handler during the withdrawal add nothing: one request and
        // one applied withdrawal in total.
        apply->submitButton()->click();
        apply->successClick();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ApplyFinancialSuccessViewController*>(nav->topViewController()), 10000);
        QCOMPARE(requests(sim::kD0WithdrawRoute), 1);
        QCOMPARE(accepted(), 1);
    }

    void lostWithdrawalReplyIsReportedAsUnknownAndReread()
    {
        // applyThenDrop: the back end applies the withdrawal but sends no reply.
        answer(QStringLiteral("withdraw"), {{QStringLiteral("applyThenDrop"), true}});
        auto* apply = applyScreen();
        QTRY_COMPARE_WITH_TIMEOUT(apply->balance(), QStringLiteral("1500.00"), 8000);
        QVERIFY(settled());
        // Read counts are taken before submitting, to measure the rereads that the unknown outcome
        // triggers.
        const int availableReads = requests(sim::kD0AvailableRoute);
        const int summaryReads = requests(sim::kD0SummaryRoute);
        apply->inputValueLabel()->setText(QStringLiteral("12.5"));
        apply->submitButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->message(), WithdrawalRequests::kUnknownOutcome);
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QVERIFY(settled());
        // One availability read and one summary read follow, showing 1500.00 − 12.50 = 1487.50.
        QCOMPARE(requests(sim::kD0AvailableRoute), availableReads + 1);
        QCOMPARE(requests(sim::kD0SummaryRoute), summaryReads + 1);
        QTRY_COMPARE_WITH_TIMEOUT(apply->balance(), QStringLiteral("1487.50"), 8000);
        QCOMPARE(apply->summary().valueLabel->text(), QStringLiteral("¥1487.50"));
        QCOMPARE(requests(sim::kD0WithdrawRoute), 1); // not sent again
        QCOMPARE(accepted(), 1);
        // The submit button works again, and the screen stays on top without a success screen.
        QVERIFY(apply->submitButton()->isEnabled());
        QCOMPARE(nav->topViewController(), static_cast<ViewController*>(apply));
    }

    void gate_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("openT0");
        QTest::addColumn<QString>("message"); // empty: no box
        QTest::addColumn<QString>("available");
        // Approved with D0 open: no box, and the balance is shown. D0 closed, or a merchant whose
        // audit failed: a box, ¥0.00 available and a disabled grey button.
        QTest::newRow("approved, open") << "0" << "0" << "" << "¥1500.00";
        QTest::newRow("approved, closed") << "0" << "1" << "您未开通D0提现" << "¥0.00";
        QTest::newRow("under review") << "3" << "0" << "您的商户审核未通过\n无法正常结算与提现" << "¥0.00";
    }
    void gate()
    {
        QFETCH(QString, flag);
        QFETCH(QString, openT0);
        QFETCH(QString, message);
        QFETCH(QString, available);
        merchant(flag, openT0);
        auto* d0 = push(new Withdraw_ST_ViewController);
        // The first page holds 20 of the 27 records.
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 20, 8000);
        QCOMPARE(d0->accountView()->amount_available_label()->text(), available);
        QCOMPARE(d0->accountView()->amount_blance_label()->text(), QStringLiteral("¥5230.5"));
        QCOMPARE(d0->totalNum(), QStringLiteral("27笔"));
        if (message.isEmpty()) {
            QCOMPARE(window->topPresentedViewController(), static_cast<ViewController*>(nav));
            QVERIFY(d0->nextButton()->isEnabled());
            QCOMPARE(d0->nextButtonColor(), QColor(0, 92, 162));
            return;
        }
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        QVERIFY(!d0->nextButton()->isEnabled());
        QCOMPARE(d0->nextButtonColor(), QColor(109, 109, 110));
        closeBox();
        // Reached without the button (it is inert): an approved merchant still gets the application.
        d0->nextButtonAction();
        // flag 0 opens the application even with D0 closed; the other flag gets a second box.
        if (flag == QLatin1String("0")) {
            QVERIFY(qobject_cast<ApplyFinancialWithdrawal*>(nav->topViewController()));
        } else {
            PopupViewController* tap = box();
            QVERIFY(tap);
            QCOMPARE(tap->message(), QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现"));
        }
    }

    void withdrawableOfZeroPointZeroTurnsTheButtonOff_data()
    {
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("enabled");
        // The check goes by the written text: "0.0" turns the button off, while "0.00" leaves it
        // on.
        QTest::newRow("0.0") << "0.0" << false;
        QTest::newRow("0.00") << "0.00" << true;
    }
    void withdrawableOfZeroPointZeroTurnsTheButtonOff()
    {
        QFETCH(QString, available);
        QFETCH(bool, enabled);
        account({{QStringLiteral("availableAmount"), available}});
        auto* d0 = push(new Withdraw_ST_ViewController);
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 20, 8000);
        QCOMPARE(d0->nextButton()->isEnabled(), enabled);
    }

    void recordPagesAppendAndComeBackToTheFirst()
    {
        auto* d0 = push(new Withdraw_ST_ViewController);
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 20, 8000);
        QCOMPARE(d0->tableView()->footerState(), TableView::FooterState::Idle);
        auto* row = static_cast<WithdrawOneTableViewCell*>(d0->tableView()->cellForRowAt(0));
        QVERIFY(row);
        QCOMPARE(row->key(), QStringLiteral("immediatelyQuery"));

        // A failed page leaves the page number where it was.
        answer(QStringLiteral("summary"), {{QStringLiteral("rspCode"), QStringLiteral("0005")}, {QStringLiteral("rspMsg"), QStringLiteral("忙")}});
        // Scrolling to the bottom asks for page 2.
        d0->tableView()->scrollToBottom();
        QVERIFY(box());
        closeBox();
        QCOMPARE(backend()->requestsTo(sim::kD0SummaryRoute).last().form().value(QStringLiteral("page")), QStringLiteral("2"));
        // The refused page 2 leaves page 1 and its 20 rows.
        QCOMPARE(d0->page(), 1);
        QCOMPARE(d0->listArray().size(), 20);

        // An empty answers object removes the scripted refusal.
        account({{QStringLiteral("answers"), QJsonObject()}});
        // Back to the top first, so the next scroll to the bottom asks again.
        d0->tableView()->setContentOffset(0);
        d0->tableView()->scrollToBottom();
        // Page 2 adds the other 7 of the 27 records, and the footer then reports no more data.
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 27, 8000);
        const auto form = backend()->requestsTo(sim::kD0SummaryRoute).last().form();
        QCOMPARE(form.value(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(d0->page(), 2);
        QCOMPARE(d0->refreshString(), QStringLiteral("footerRefresh"));
        QCOMPARE(d0->tableView()->footerState(), TableView::FooterState::NoMoreData);
        // Page 2 follows page 1: the 21st row is the first of page 2.
        const QJsonArray all = backend()->fixtures()["d0"][kMerchant]["recordList"].toArray();
        // Row index 20 is the 21st record of the fixture list.
        QCOMPARE(d0->listArray()[20].date(), RecordModel::displayDate(all[20]["timestamp"].toString()));

        // Back from another screen: page 1 again.
        push(new ViewController);
        // Coming back asks for page 1 again and replaces the list with its 20 rows.
        nav->popViewControllerAnimated(false);
        QTRY_COMPARE_WITH_TIMEOUT(backend()->requestsTo(sim::kD0SummaryRoute).last().form().value(QStringLiteral("page")),
                                  QStringLiteral("1"), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 20, 8000);
        QCOMPARE(d0->page(), 1);
        QCOMPARE(d0->tableView()->footerState(), TableView::FooterState::Idle);
    }

    void rowStatusTextsOnTheHome()
    {
        // The first record has status 2, a numeric amount and commission 2. The second has status
        // 5 and no commission.
        account({{QStringLiteral("recordList"),
                  QJsonArray{QJsonObject{{"status", "2"}, {"timestamp", "20160305143000"}, {"amount", 100}, {"commission", "2"}},
                             QJsonObject{{"status", "5"}, {"timestamp", "20160305143000"}, {"amount", "1"}}}}});
        auto* d0 = push(new Withdraw_ST_ViewController);
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 2, 8000);
        auto* first = static_cast<WithdrawOneTableViewCell*>(d0->tableView()->cellForRowAt(0));
        auto* second = static_cast<WithdrawOneTableViewCell*>(d0->tableView()->cellForRowAt(1));
        // Status 2 reads as success, and the credited amount is 100 − 2 = 98.00; status 5 has no
        // text.
        QCOMPARE(first->statusLabel()->text(), QStringLiteral("成功"));
        // The timestamp digits are laid out as date and time.
        QCOMPARE(first->dateLable()->text(), QStringLiteral("2016-03-05 14:30:00"));
        QCOMPARE(first->actualMoneyLabel()->text(), QStringLiteral("实际到账: ￥98.00"));
        QCOMPARE(second->statusLabel()->text(), QString());
        // Two records fill less than one page.
        QCOMPARE(d0->tableView()->footerState(), TableView::FooterState::NoMoreData);
    }

    void applyOpensFromTheHomeAndTheQueryReplacesTheWithdrawalScreens()
    {
        auto* d0 = push(new Withdraw_ST_ViewController);
        QTRY_COMPARE_WITH_TIMEOUT(d0->listArray().size(), 20, 8000);
        d0->nextButton()->click();
        auto* apply = qobject_cast<ApplyFinancialWithdrawal*>(nav->topViewController());
        QVERIFY(apply);
        QTRY_COMPARE_WITH_TIMEOUT(apply->balance(), QStringLiteral("1500.00"), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(apply->summary().valueLabel->text(), QStringLiteral("¥1500.00"), 8000);
        // Figures come from the fixture as written: 5230.5 keeps its single decimal. The telephone
        // comes from the mobile setting made in init.
        QCOMPARE(apply->summary().todayValue->text(), QStringLiteral("¥5230.5"));
        QCOMPARE(apply->summary().overdrawn->text(), QStringLiteral("¥50000"));
        QCOMPARE(apply->summary().correspondence->text(), QStringLiteral("¥120.00"));
        QCOMPARE(apply->summary().userTelephone->text(), QStringLiteral("13800000000"));
        apply->inputValueLabel()->setText(QStringLiteral("12.5"));
        apply->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ApplyFinancialSuccessViewController*>(nav->topViewController()), 8000);
        auto* done = static_cast<ApplyFinancialSuccessViewController*>(nav->topViewController());
        QTRY_COMPARE_WITH_TIMEOUT(done->summary().valueLabel->text(), QStringLiteral("¥1487.50"), 8000);
        // The stack is root, D0 home, application screen and success screen.
        QCOMPARE(nav->viewControllers().size(), 4);
        done->submitButton()->click();
        // The success screen's button replaces the withdrawal screens with the query screen,
        // leaving the root and the query.
        QCOMPARE(nav->viewControllers().size(), 2);
        QCOMPARE(nav->viewControllers().first(), root);
        auto* query = qobject_cast<PlaceholderViewController*>(nav->topViewController());
        QVERIFY(query);
        QCOMPARE(query->standsFor(), QStringLiteral("InquiryViewController"));
        QCOMPARE(query->dependency(), 2);
        nav->popViewControllerAnimated(false);
        QCOMPARE(nav->topViewController(), root);
    }

    void quickWithdrawalSuccessClearsAndRereads()
    {
        auto* quick = push(new WithdrawStepTwoViewController);
        QTRY_COMPARE_WITH_TIMEOUT(quick->withdrawNumberLabel()->text(), QStringLiteral("1500.00元"), 8000);
        quick->amountOfInputTextfield()->setText(QStringLiteral("100"));
        // A picture of the screen for a look at its layout (it is reached from the receipt).
        const QString shots = qEnvironmentVariable("POS_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        QVERIFY(window->snapshot().save(shots + QStringLiteral("/WithdrawStepTwoViewController.png")));
        quick->nextButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        b->okButton()->click();
        // After OK the balance is read again (1500 − 100 = 1400.00), and the field is cleared.
        QTRY_COMPARE_WITH_TIMEOUT(quick->withdrawNumberLabel()->text(), QStringLiteral("1400.00元"), 8000);
        QCOMPARE(quick->amountOfInputTextfield()->text(), QString());
        QCOMPARE(quick->title(), QStringLiteral("提现"));
        WithdrawStepThreeViewController three;
        // view() loads the screen, so its title is set without pushing it.
        three.view();
        QCOMPARE(three.title(), QStringLiteral("交易完成"));
    }

    void settlementCardMask_data()
    {
        QTest::addColumn<QString>("bankno");
        QTest::addColumn<QString>("shown");
        // Shows the first six digits, six asterisks and the last four. Ten digits is the shortest
        // number that is masked; nine show whole.
        QTest::newRow("16 digits") << "6222020200001234" << "622202******1234";
        QTest::newRow("19 digits") << "6222020200000000001" << "622202******0001";
        QTest::newRow("ten") << "6222021234" << "622202******1234";
        QTest::newRow("short: whole") << "622202123" << "622202123";
        QTest::newRow("empty") << "" << "";
    }
    void settlementCardMask()
    {
        QFETCH(QString, bankno);
        QFETCH(QString, shown);
        QCOMPARE(ApplyFinancialWithdrawal::maskedCardNumber(bankno), shown);
    }

    void accountSummaryView()
    {
        MyAccountView v(QRect(0, 20, 320, 0));
        // The height passed in is ignored; the view sets its own height of 220.
        QCOMPARE(v.geometry(), QRect(0, 20, 320, 220));
        QCOMPARE(v.nameLabel()->geometry().width(), 140);
        QCOMPARE(v.telLabel()->geometry().left(), 160);
        // QRect::right() is left + width − 1, so adding 1 gives the edge at 310, 10 short of the
        // 320 width.
        QCOMPARE(v.telLabel()->geometry().right() + 1, 310);
        v.setName(QStringLiteral("某某商店"));
        QCOMPARE(v.nameLabel()->text(), QStringLiteral("商户名称: 某某商店"));
        QCOMPARE(v.amount_limit_label()->text(), QStringLiteral("¥0.00"));
        // With flag 2 the available amount reads ¥0.00 whatever the reply says, while the other
        // values show as written.
        merchant(QStringLiteral("2"), QStringLiteral("0"));
        v.fillFromReply(json::parseReply(R"({"rspCode":"0000","availableAmount":1500.5,"amount":0,"limitperday":"100","d0AuditValue":"3.5"})"));
        QCOMPARE(v.amount_available_label()->text(), QStringLiteral("¥0.00"));
        QCOMPARE(v.amount_blance_label()->text(), QStringLiteral("¥0"));
        QCOMPARE(v.amount_limit_label()->text(), QStringLiteral("¥100"));
        QCOMPARE(v.amount_pending_label()->text(), QStringLiteral("¥3.5"));
        // With flag 0 the available amount shows as written, 1500.5, without padding.
        merchant(QStringLiteral("0"), QStringLiteral("0"));
        v.fillFromReply(json::parseReply(R"({"rspCode":"0000","availableAmount":1500.5})"));
        QCOMPARE(v.amount_available_label()->text(), QStringLiteral("¥1500.5"));
    }
};

// Builds main for the test class, which runs every private slot in declaration order.
QTEST_MAIN(TstWithdrawalScreens)
#include "tst_withdrawal_screens.moc"
