// The sale screens joined to the engine's sale driver: the amount screen starts
// a real driver with the twelve-digit amount, the driver's waiting notice is
// the dialog delegate's, and its signature screen hands the drawing back to it.
#include "SaleFixture.h"

#include "AlertDelegate.h"
#include "JNSwiperProcess.h"
#include "SaleScreenHooks.h"
#include "NavigationController.h"
#include "PasswordInputViewController.h"
#include "TitleBarView.h"
#include "PurchaseProcess.h"
#include "SaleScreens.h"
#include "SaleUi.h"
#include "Tariff.h"
#include "ZCalculatorController.h"
#include "ZSignView.h"
#include "ZSignatureController.h"

#include <QLineEdit>
#include <QtTest>

namespace {
// The card-read step machine the driver starts.
struct CardReadLog {
    // Amounts read from the driver at each start(), in call order; the first case compares the
    // whole list, so a second start would show up as an extra entry.
    QStringList amounts;
    int starts = 0;
};
// Shared by every RecordingCardRead, because the driver builds its card read through the factory
// and the test never holds it; init() clears it before each case.
CardReadLog g_reads;

// Card read that only records: start() logs the driver's amount at that moment and counts, stop()
// does nothing, so no reader step ever runs.
class RecordingCardRead : public SaleCardRead {
public:
    // Keeps a reference to the driver that built it, so the driver must outlive this object.
    explicit RecordingCardRead(PurchaseProcess& p)
        : m_process(p)
    {
    }
    void start() override
    {
        ++g_reads.starts;
        // Reads the amount from the driver instead of taking it as an argument, so the log shows
        // what the driver held when the card read began, e.g. "000000002058" after keys 2 0 5 8.
        g_reads.amounts << m_process.amount();
    }
    void stop() override {}

private:
    PurchaseProcess& m_process;
};
} // namespace

class TstSaleJoin : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Built in init() and dropped in cleanup(), so each case starts from fresh screens.
    std::unique_ptr<SaleFixture> fx;

private slots:
    // The environment is built once for the whole run and outlives every fixture.
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init()
    {
        // Cleared first so counts from the previous case do not carry over.
        g_reads = {};
        fx = std::make_unique<SaleFixture>();
        // Resets the shared sale UI before the screens are registered, so hooks set by an earlier
        // case are replaced.
        SaleUi::shared().reset();
        // Registers the sale screens behind SaleScreenHooks; the second and last cases reach the
        // keypad, pin pad and dialog delegate only through these hooks.
        sale::registerSaleScreens();
        // These cases are about the joins, not the card-BIN lookup: it answers
        // at once, so a lookup of one case cannot end in a box during the next.
        PasswordInputViewController::setCardInfoLookup(
            [](const QString&, std::function<void(int, const QString&, const QString&)> answer) {
                // The answer is given synchronously, with code 0 and fixed bank and card names.
                answer(0, QStringLiteral("测试银行"), QStringLiteral("借记卡"));
            });
        // The driver's own card read: the reader's step machine.
        PurchaseProcess::setCardReadFactory(nullptr);
    }
    void useRecordingCardRead()
    {
        // Only the first case calls this; every other case keeps the factory cleared in init(), so
        // the driver runs its own card read, which the second case inspects.
        PurchaseProcess::setCardReadFactory(
            [](PurchaseProcess& p) { return std::make_unique<RecordingCardRead>(p); });
    }
    // Makes the parameters and configuration checks pass: the keypad test fails the first by
    // emptying this certificate data and the second by resetting the shared configuration.
    void passAllChecks()
    {
        LYTCertificate::shareLYTCertificate()->setTotalData(QByteArray(394, ' '));
        Tariff t;
        t.setMerchantID(QStringLiteral("898310000000001"));
        t.setTerminalID(QStringLiteral("10000001"));
        t.setT0IP(QStringLiteral("127.0.0.1"));
        t.setT1IP(QStringLiteral("127.0.0.1"));
        t.setT0Port(QStringLiteral("8884"));
        t.setT1Port(QStringLiteral("8884"));
        t.setSrc(QStringLiteral("00"));
        // Builds the shared configuration from the tariff; without it the keypad refuses to start
        // a sale.
        LYTConfig::initWithTariff(t);
    }
    void cleanup()
    {
        // Dismisses a presented screen before closing boxes and resetting the shared UI, then
        // drops the fixture, so the next case finds an empty navigation stack.
        if (fx->nav->presentedViewController())
            fx->nav->dismissViewControllerAnimated(false);
        fx->closeAllBoxes();
        SaleUi::shared().reset();
        fx.reset();
    }

    // The keypad builds "2058" and the recording card read must see it once, as the twelve-digit
    // "000000002058".
    void keypad_starts_the_engine_driver_with_twelve_digits()
    {
        useRecordingCardRead();
        passAllChecks();
        auto* keypad = new ZCalculatorController(QStringLiteral("我要收款"));
        fx->nav->pushViewController(keypad, false);
        for (int d : {2, 0, 5, 8})
            keypad->buttonAction(ZCalculatorController::kDigitTag + d);
        keypad->buttonAction(ZCalculatorController::kConfirmTag);
        QCOMPARE(g_reads.amounts, QStringList{QStringLiteral("000000002058")});
        QCOMPARE(g_reads.starts, 1);
        fx->verifyNothingLeft();
    }

    // No recording factory here: the driver starts its real card read, and the test follows it
    // through the dialog delegate to the reader process.
    void the_driver_s_card_read_is_the_reader_step_machine_with_the_dialog_delegate()
    {
        passAllChecks();
        auto* keypad = new ZCalculatorController(QStringLiteral("我要收款"));
        fx->nav->pushViewController(keypad, false);
        for (int d : {1, 0, 0})
            keypad->buttonAction(ZCalculatorController::kDigitTag + d);
        keypad->buttonAction(ZCalculatorController::kConfirmTag);
        // The dialog delegate singleton holds the amount and the process the driver started.
        auto* dialogs = AlertDelegate::sharedInstance();
        QCOMPARE(dialogs->amount(), QStringLiteral("000000000100"));
        // The process must be a JNSwiperProcess whose UI delegate is the hooks' alert delegate, so
        // notices from the reader layer go through the sale screens.
        auto* process = qobject_cast<JNSwiperProcess*>(dialogs->process());
        QVERIFY(process);
        QCOMPARE(process->amount(), QStringLiteral("000000000100"));
        QCOMPARE(process->uiDelegate(), &SaleScreenHooks::alertDelegate());
        // The reader layer's hooks reach the sale screens.
        SaleScreenHooks::alertDelegate().showWaiting(QStringLiteral("正在后台通讯..."));
        QCOMPARE(fx->lastAlert()->message(), QStringLiteral("正在后台通讯..."));
        // Hiding the swipe through TransactionUi closes the waiting alert; QTRY waits because the
        // close is not immediate.
        TransactionUi::shared().callHideSwipe();
        QTRY_VERIFY(fx->alerts().isEmpty());
        fx->readerConnected = false;
        // The title follows fx->readerConnected: false gives "设备连接", and after loadData with true
        // it becomes "已连接".
        SaleScreenHooks::amountScreen().setReaderButtonTitle(keypad, QStringLiteral("设备连接"));
        QCOMPARE(keypad->titleBarView()->rightButton()->text(), QStringLiteral("设备连接"));
        fx->readerConnected = true;
        SaleScreenHooks::amountScreen().loadData(keypad);
        QCOMPARE(keypad->titleBarView()->rightButton()->text(), QStringLiteral("已连接"));
        QString pin;
        SaleScreenHooks::pinPad().present(QStringLiteral("输入支付密码"), QStringLiteral("000000000100"),
                                          QStringLiteral("6222021234567890"), [&pin](QString r) { pin = r; });
        auto* pad = qobject_cast<PasswordInputViewController*>(fx->nav->topViewController());
        QVERIFY(pad);
        // Keys are shuffled, so the digit is whatever keyboardValues holds at index 3, and the
        // expected PIN is six copies of that value.
        for (int i = 0; i < 6; ++i)
            pad->pressKeyboard(3);
        pad->pressKeyboard(PasswordInputViewController::kOkTag);
        QCOMPARE(pin, QString(6, QChar(u'0' + pad->keyboardValues().at(3))));
        fx->verifyNothingLeft();
    }

    // SaleUi's waiting notice must be the very alert the dialog delegate tracks as current, so
    // hideSwipe on the delegate closes it.
    void the_driver_waiting_notice_is_the_dialog_delegate_s()
    {
        SaleUi::shared().showWaiting(QStringLiteral("正在后台通讯..."));
        QCOMPARE(fx->lastAlert()->message(), QStringLiteral("正在后台通讯..."));
        QCOMPARE(AlertDelegate::sharedInstance()->currentAlert(), fx->lastAlert());
        AlertDelegate::sharedInstance()->hideSwipe();
        QTRY_VERIFY(fx->alerts().isEmpty());
    }

    void the_signature_screen_hands_the_drawing_to_the_driver()
    {
        // A local driver with the amount set; presentSignature returns the screen it shows and
        // hands it this driver.
        PurchaseProcess driver;
        driver.setAmount(QStringLiteral("000000002058"));
        ViewController* shown =
            SaleUi::shared().presentSignature(QStringLiteral("000000002058"), QStringLiteral("6222021234567890"), &driver);
        auto* screen = qobject_cast<ZSignatureController*>(shown);
        QVERIFY(screen);
        // Waits for appearance before checking the window, which must then be wider than tall.
        QTRY_VERIFY(screen->isAppeared());
        QVERIFY(fx->window->width() > fx->window->height());
        QCOMPARE(AppDelegate::shared()->signatureVC(), screen);
        // A three-point stroke so the captured drawing is not empty.
        screen->signView()->touchesBegan({{20, 20}});
        screen->signView()->touchesMoved({{80, 60}, {140, 30}});
        screen->signView()->touchesEnded();
        // Capturing saves exactly one picture into the driver, with the sign view's size.
        screen->captureSign();
        QCOMPARE(driver.numberOfSavePicture(), 1);
        QCOMPARE(driver.image().size(), screen->signView()->size());
        // The driver lifts the touch suspension as it starts the upload.
        QVERIFY(!pos::isIgnoringInteractionEvents());
    }

    void reader_layer_helpers_reach_the_keypad_and_the_pin_pad()
    {
        // The keypad reads the reader state as it is pushed, and reloadAmountScreen refreshes it
        // from the same flag.
        fx->readerConnected = false;
        auto* keypad = new ZCalculatorController(QStringLiteral("我要收款"));
        fx->nav->pushViewController(keypad, false);
        QCOMPARE(keypad->titleBarView()->rightButton()->text(), QStringLiteral("设备连接"));
        fx->readerConnected = true;
        sale::reloadAmountScreen();
        QCOMPARE(keypad->titleBarView()->rightButton()->text(), QStringLiteral("已连接"));

        QStringList results;
        // pushPinPad pushes a pad titled "输入支付密码" and calls back once with the six digits.
        sale::pushPinPad(QStringLiteral("000000002058"), QStringLiteral("6222021234567890"),
                         [&results](const QString& r) { results << r; });
        auto* pad = qobject_cast<PasswordInputViewController*>(fx->nav->topViewController());
        QVERIFY(pad);
        QCOMPARE(pad->title(), QStringLiteral("输入支付密码"));
        // As above, the key at index 0 enters whatever digit the shuffle put there.
        for (int i = 0; i < 6; ++i)
            pad->pressKeyboard(0);
        pad->pressKeyboard(PasswordInputViewController::kOkTag);
        QCOMPARE(results, QStringList{QString(6, QChar(u'0' + pad->keyboardValues().at(0)))});
        // The pad at index 2 is no amount screen: nothing to refresh there.
        fx->nav->popToRootViewControllerAnimated(false);
        sale::reloadAmountScreen();
    }
};

// QTEST_MAIN creates the application and runs each private slot as a case, with init() and
// cleanup() around each.
QTEST_MAIN(TstSaleJoin)
#include "tst_sale_join.moc"
