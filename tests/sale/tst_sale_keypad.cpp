// The amount keypad: keys and display, the sale-start checks in their order,
// the reader state and tariff line, the review-state warning and the reader
// selection screen when no reader is connected.
#include "SaleFixture.h"

#include "DefaultMessage.h"
#include "NavigationController.h"
#include "ObjectStore.h"
#include "PlaceholderViewController.h"
#include "ScreenRegistry.h"
#include "Tariff.h"
#include "TitleBarView.h"
#include "ZCalculatorController.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// The engine's sale driver as the keypad starts it.
struct DriverLog {
    // Every cent string the keypad passed to a driver, in order.
    QStringList amounts;
    int starts = 0;
};
// Reset in init(); shared by all RecordingDriver instances, which the factory creates anew for
// each sale.
DriverLog g_drivers;

// Driver that only records: setAmount logs the cent string and start counts, so the tests read
// what the keypad passed without any reader.
class RecordingDriver : public SaleDriver {
public:
    void setAmount(const QString& cents) override { g_drivers.amounts << cents; }
    void start() override { ++g_drivers.starts; }
};

// The reader selection screen as its library registers it.
class FakeSelectionScreen : public ViewController, public TitledScreen, public ReaderConnectScreen {
public:
    void initWithTitle(const QString& t) override { setTitle(t); }
    // Kept so a test can call it, which the keypad takes as a finished connection.
    void setDidFinishConnectHandler(std::function<void()> h) override { handler = std::move(h); }
    std::function<void()> handler;
};

// Base tag for digits: D + n is digit n, and D alone is digit 0.
const int D = ZCalculatorController::kDigitTag;
} // namespace

class TstSaleKeypad : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SaleFixture> fx;
    ZCalculatorController* keypad = nullptr;

    // Waits until the keypad has appeared, so its loadData and any warning on appearance have run.
    void openKeypad()
    {
        keypad = new ZCalculatorController;
        keypad->initWithTitle(QStringLiteral("我要收款"));
        fx->nav->pushViewController(keypad, false);
        QTRY_VERIFY(keypad->isAppeared());
    }
    // The shown text, e.g. "￥20.58" for builder "2058".
    QString display() const { return keypad->amountTextField()->text(); }
    void press(const QList<int>& tags)
    {
        for (int t : tags)
            keypad->buttonAction(t);
    }
    // Everything a sale start checks, passing.
    void allChecksPass()
    {
        auto& s = pos::Settings::shared();
        s.setValue(QStringLiteral("device/photos"), QStringLiteral("authorized"));
        s.setValue(QStringLiteral("device/network"), QStringLiteral("wifi"));
        fx->readerConnected = true;
        LYTCertificate::shareLYTCertificate()->setTotalData(QByteArray(394, ' '));
        Tariff t;
        t.setMerchantID(QStringLiteral("898310000000001"));
        t.setTerminalID(QStringLiteral("10000001"));
        t.setT0IP(QStringLiteral("127.0.0.1"));
        t.setT1IP(QStringLiteral("127.0.0.1"));
        t.setT0Port(QStringLiteral("8884"));
        t.setT1Port(QStringLiteral("8884"));
        t.setSrc(QStringLiteral("00"));
        // QVERIFY inside a helper returns only from the helper, so a failure here is reported but
        // the case goes on.
        QVERIFY(t.isUsable());
        LYTConfig::initWithTariff(t);
        QVERIFY(LYTConfig::getInstance());
    }
    // Replaces all tariff rows with at most one holding the fee; a null fee leaves the store
    // empty. The csn is stored apart in settings, so row and reader can disagree.
    void storeTariff(const QString& fee, const QString& csn)
    {
        auto* ctx = AppDelegate::shared()->managedObjectContext();
        for (const auto& row : ctx->fetch(AppDelegate::kTariffEntity))
            ctx->remove(row);
        if (!fee.isNull())
            ctx->insert(AppDelegate::kTariffEntity, {{QStringLiteral("fee"), fee}});
        QVERIFY(ctx->save());
        pos::Settings::shared().setValue(QStringLiteral("csn"), csn);
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        // Installed once for the run: every driver the keypad makes is a RecordingDriver.
        ZCalculatorController::setSaleDriverFactory([] { return std::make_shared<RecordingDriver>(); });
        // Registered under the name the keypad opens, so the selection screen built is a
        // FakeSelectionScreen.
        ScreenRegistry::registerScreen(QStringLiteral("TerminalManageViewController"),
                                       [] { return new FakeSelectionScreen; });
    }
    void init()
    {
        // Clears the log, sets the approved flag so opening the keypad raises no warning, and
        // removes isMoreOnce and csn so each case sets its own.
        g_drivers = {};
        DefaultMessage::shareDefaultMessage()->setFlag(DefaultMessage::Approved);
        auto& s = pos::Settings::shared();
        s.remove(QStringLiteral("isMoreOnce"));
        s.remove(QStringLiteral("csn"));
        // Certificate and configuration are reset before the fixture exists; allChecksPass then
        // refills them, after the fixture, because the reader flag lives on it.
        LYTCertificate::shareLYTCertificate()->reset();
        LYTConfig::resetShared();
        fx = std::make_unique<SaleFixture>();
        allChecksPass();
        openKeypad();
    }
    void cleanup()
    {
        fx->closeAllBoxes();
        fx.reset();
    }

    // The builder holds raw cent digits and the display shows them over 100 with two decimals: 2 0
    // 5 gives "205", shown "￥2.05". Leading zeros stay in the builder ("000") but show as 0.00;
    // delete drops the last character.
    void keys_show_the_amount_in_yuan_data()
    {
        QTest::addColumn<QList<int>>("tags");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("builder");
        QTest::newRow("2") << QList<int>{D + 2} << "￥0.02" << "2";
        QTest::newRow("2 0") << QList<int>{D + 2, D + 0} << "￥0.20" << "20";
        QTest::newRow("2 0 5") << QList<int>{D + 2, D + 0, D + 5} << "￥2.05" << "205";
        QTest::newRow("2 0 5 8") << QList<int>{D + 2, D + 0, D + 5, D + 8} << "￥20.58" << "2058";
        QTest::newRow("3 00") << QList<int>{D + 3, ZCalculatorController::kDoubleZeroTag} << "￥3.00" << "300";
        QTest::newRow("zeros stay 0.00") << QList<int>{D, D, D} << "￥0.00" << "000";
        QTest::newRow("zeros then 7") << QList<int>{D, D, D, D + 7} << "￥0.07" << "0007";
        QTest::newRow("zeros, 7, delete") << QList<int>{D, D, D, D + 7, ZCalculatorController::kDeleteTag} << "￥0.00"
                                          << "000";
        QTest::newRow("delete on empty") << QList<int>{ZCalculatorController::kDeleteTag} << "￥0.00" << "";
        QTest::newRow("clear") << QList<int>{D + 9, D + 9, ZCalculatorController::kClearTag} << "￥0.00" << "";
        // Tag 1099 is no key and is ignored.
        QTest::newRow("unknown tag") << QList<int>{D + 4, 1099} << "￥0.04" << "4";
        // Eight integer digits (12 characters) take one more digit, then nothing.
        QTest::newRow("limit: one more digit")
            << QList<int>{D + 1, D + 2, D + 3, D + 4, D + 5, D + 6, D + 7, D + 8, D + 9, D + 0, D + 1, D + 2,
                          ZCalculatorController::kDoubleZeroTag}
            << "￥123456789.01" << "12345678901";
        // At the limit the twelfth digit is refused, so delete removes the eleventh: "12345678901"
        // becomes "1234567890", shown "￥12345678.90".
        QTest::newRow("limit: delete still works")
            << QList<int>{D + 1, D + 2, D + 3, D + 4, D + 5, D + 6, D + 7, D + 8, D + 9, D + 0, D + 1, D + 2,
                          ZCalculatorController::kDeleteTag}
            << "￥12345678.90" << "1234567890";
        // Ten digits then 00 make twelve digits, "123456789000"; the 5 after them is refused.
        QTest::newRow("limit: 00 gives ten integer digits")
            << QList<int>{D + 1, D + 2, D + 3, D + 4, D + 5, D + 6, D + 7, D + 8, D + 9, D + 0,
                          ZCalculatorController::kDoubleZeroTag, D + 5}
            << "￥1234567890.00" << "123456789000";
    }
    void keys_show_the_amount_in_yuan()
    {
        QFETCH(QList<int>, tags);
        QFETCH(QString, shown);
        QFETCH(QString, builder);
        press(tags);
        QCOMPARE(display(), shown);
        QCOMPARE(keypad->amountBuilder(), builder);
        // No key alone starts a driver; only confirm does.
        QCOMPARE(g_drivers.starts, 0);
        fx->verifyNothingLeft();
    }

    void tapped_keys_start_a_sale_with_twelve_cent_digits()
    {
        // The stored csn is the fixture's reader csn, so the fee line is filled when loadData
        // runs.
        storeTariff(QStringLiteral("0.0038_20"), fx->readerCsn);
        keypad->loadData();
        for (int d : {2, 0, 5, 8})
            pos::tap(keypad->key(D + d));
        QCOMPARE(display(), QStringLiteral("￥20.58"));
        fx->saveSnapshot(QStringLiteral("sale-keypad"));
        pos::tap(keypad->key(ZCalculatorController::kConfirmTag));
        QCOMPARE(g_drivers.amounts, QStringList{QStringLiteral("000000002058")});
        QCOMPARE(g_drivers.starts, 1);
        QVERIFY(keypad->purcaseProcess());
        // The amount survives the sale: confirming again starts a new one with it.
        keypad->buttonAction(ZCalculatorController::kConfirmTag);
        QCOMPARE(g_drivers.starts, 2);
        QCOMPARE(display(), QStringLiteral("￥20.58"));
        fx->verifyNothingLeft();
    }

    // Twelve digits fill the width, so the driver gets them unpadded.
    void the_largest_amount_reaches_the_driver_whole()
    {
        press({D + 1, D + 2, D + 3, D + 4, D + 5, D + 6, D + 7, D + 8, D + 9, D + 0,
               ZCalculatorController::kDoubleZeroTag, ZCalculatorController::kConfirmTag});
        QCOMPARE(g_drivers.amounts, QStringList{QStringLiteral("123456789000")});
    }

    void confirming_zero_refuses_without_refreshing()
    {
        press({D, D, D, ZCalculatorController::kConfirmTag});
        QVERIFY(fx->popup());
        QCOMPARE(fx->popup()->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(fx->popup()->message(), QStringLiteral("金额不能为0"));
        QCOMPARE(g_drivers.starts, 0);
        // A zero refusal keeps the builder "000", unlike a check refusal, which empties it.
        QCOMPARE(keypad->amountBuilder(), QStringLiteral("000"));
        pos::tap(fx->popup()->okButton());
        QTRY_VERIFY(!fx->popup());
        fx->verifyNothingLeft();
    }

    // Each failing check in order stops the sale and says why, on the screen on top.
    void sale_start_checks_in_order_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("photos") << "photos" << "hosted" << "交易需要获得照片访问权限";
        QTest::newRow("reader") << "reader" << "alert" << "刷卡器未连接";
        QTest::newRow("parameters") << "parameters" << "popup" << "参数下载失败,请重新连接设备!";
        QTest::newRow("configuration") << "configuration" << "alert" << "请首先设置费率!";
        QTest::newRow("network") << "network" << "alert" << ZCalculatorController::kNoNetworkText;
    }
    void sale_start_checks_in_order()
    {
        QFETCH(QString, failing);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // Every check after the failing one fails too: the order decides the text.
        const QStringList order{"photos", "reader", "parameters", "configuration", "network"};
        auto& s = pos::Settings::shared();
        // Breaks the failing check and every later one, so only the first in order can speak; the
        // earlier checks still pass.
        for (qsizetype i = order.indexOf(failing); i < order.size(); ++i) {
            const QString& c = order[i];
            if (c == "photos")
                s.setValue(QStringLiteral("device/photos"), QStringLiteral("denied"));
            else if (c == "reader")
                fx->readerConnected = false;
            else if (c == "parameters")
                LYTCertificate::shareLYTCertificate()->setTotalData({});
            else if (c == "configuration")
                LYTConfig::resetShared();
            else if (c == "network")
                s.setValue(QStringLiteral("device/network"), QStringLiteral("none"));
        }
        // Called directly with twelve digits and the display text, bypassing the keys.
        keypad->sendAmount(QStringLiteral("000000002058"), QStringLiteral("￥20.58"));
        QCOMPARE(g_drivers.starts, 0);
        // The kind picks where the refusal shows: a popup, a hosted alert, or a single alert on
        // the screen on top.
        if (kind == "popup") {
            QVERIFY(fx->popup());
            QCOMPARE(fx->popup()->message(), message);
        } else if (kind == "hosted") {
            QVERIFY(fx->hostedAlert());
            QCOMPARE(fx->hostedAlert()->title(), QStringLiteral("提示"));
            QCOMPARE(fx->hostedAlert()->message(), message);
        } else {
            QCOMPARE(fx->alerts().size(), 1);
            QCOMPARE(fx->lastAlert()->title(), QStringLiteral("提示"));
            QCOMPARE(fx->lastAlert()->message(), message);
        }
        // Every check refusal empties the builder.
        QCOMPARE(keypad->amountBuilder(), QString());
        fx->closeAllBoxes();
        fx->verifyNothingLeft();
    }

    void an_amount_below_one_cent_is_refused_at_sale_start()
    {
        // sendAmount itself refuses zero, and does so with an alert, while confirm on the keypad
        // refuses zero with a popup.
        keypad->sendAmount(QStringLiteral("000000000000"), QStringLiteral("￥0.00"));
        QCOMPARE(fx->lastAlert()->message(), QStringLiteral("金额不能为0"));
        QCOMPARE(g_drivers.starts, 0);
    }

    void photo_refusal_is_recorded_and_told_each_time()
    {
        pos::Settings::shared().setValue(QStringLiteral("device/photos"), QStringLiteral("denied"));
        // Twice: the refusal is recorded in isMoreOnce and told on every attempt, not only the
        // first.
        for (int i = 0; i < 2; ++i) {
            keypad->sendAmount(QStringLiteral("000000000100"), QString());
            QVERIFY(pos::Settings::shared().boolValue(QStringLiteral("isMoreOnce")));
            QVERIFY(fx->hostedAlert());
            QCOMPARE(fx->hostedAlert()->actions().size(), 2);
            // "确定" opens the app's page in the system settings.
            pos::SystemServices::clearOpenedUrls();
            // The button at index 1 opens the settings URL and closes the alert.
            fx->hostedAlert()->buttonAtIndex(1)->click();
            QTRY_VERIFY(!fx->hostedAlert());
            QTRY_COMPARE(pos::SystemServices::openedUrls(), QStringList{QStringLiteral("app-settings:")});
        }
        QCOMPARE(g_drivers.starts, 0);
        fx->verifyNothingLeft();
    }

    // After the parameters popup, OK pushes the selection screen; its handler pops back to the
    // keypad without starting a sale.
    void missing_parameters_lead_to_the_reader_selection()
    {
        LYTCertificate::shareLYTCertificate()->setTotalData({});
        keypad->sendAmount(QStringLiteral("000000000100"), QString());
        QVERIFY(fx->popup());
        pos::tap(fx->popup()->okButton());
        QTRY_VERIFY(dynamic_cast<FakeSelectionScreen*>(fx->nav->topViewController()));
        auto* selection = static_cast<FakeSelectionScreen*>(fx->nav->topViewController());
        QCOMPARE(selection->title(), QStringLiteral("设备连接"));
        // A connection returns to the keypad; the merchant confirms again.
        selection->handler();
        QTRY_COMPARE(fx->nav->topViewController(), keypad);
        QCOMPARE(g_drivers.starts, 0);
        fx->verifyNothingLeft();
    }

    // Keys 5 0 00 build "5000"; with no reader, confirm pushes the selection, and its handler
    // starts the sale with "000000005000".
    void without_a_reader_confirm_opens_the_selection_and_its_handler_starts_the_sale()
    {
        fx->readerConnected = false;
        press({D + 5, D + 0, ZCalculatorController::kDoubleZeroTag, ZCalculatorController::kConfirmTag});
        auto* selection = dynamic_cast<FakeSelectionScreen*>(fx->nav->topViewController());
        QVERIFY(selection);
        QCOMPARE(g_drivers.starts, 0);
        fx->readerConnected = true;
        selection->handler();
        QCOMPARE(g_drivers.amounts, QStringList{QStringLiteral("000000005000")});
        // The selection screen stays under the screens of the sale.
        QCOMPARE(fx->nav->viewControllers().size(), 3);
        QCOMPARE(fx->nav->topViewController(), selection);
    }

    // A check failing inside the handler shows its alert over the selection screen, which stays on
    // top.
    void a_refusal_from_the_selection_handler_shows_on_the_screen_on_top()
    {
        fx->readerConnected = false;
        press({D + 1, ZCalculatorController::kConfirmTag});
        auto* selection = dynamic_cast<FakeSelectionScreen*>(fx->nav->topViewController());
        QVERIFY(selection);
        fx->readerConnected = true;
        pos::Settings::shared().setValue(QStringLiteral("device/photos"), QStringLiteral("denied"));
        selection->handler();
        QVERIFY(fx->hostedAlert());
        QCOMPARE(fx->nav->topViewController(), selection);
        QCOMPARE(g_drivers.starts, 0);
        fx->closeAllBoxes();
        fx->verifyNothingLeft();
    }

    void right_button_shows_the_reader_state_and_opens_the_selection()
    {
        QPushButton* right = keypad->titleBarView()->rightButton();
        QCOMPARE(right->text(), QStringLiteral("已连接"));
        // The connected state is drawn with a green style.
        QVERIFY(right->styleSheet().contains(QStringLiteral("rgb(0,161,65)")));
        fx->readerConnected = false;
        keypad->loadData();
        QCOMPARE(right->text(), QStringLiteral("设备连接"));
        pos::tap(right);
        auto* selection = dynamic_cast<FakeSelectionScreen*>(fx->nav->topViewController());
        QVERIFY(selection);
        // A connection pops the selection and the keypad refreshes as it appears.
        fx->readerConnected = true;
        selection->handler();
        QTRY_COMPARE(fx->nav->topViewController(), keypad);
        QTRY_COMPARE(right->text(), QStringLiteral("已连接"));
    }

    // The fee is "rate_cap": the rate is shown times 100 as a percent, and the cap is copied as
    // written, blanks included; an empty, zero or non-numeric cap reads as no cap. A different
    // stored csn, none, or no row empties the line; a fee without "_" leaves the label untouched.
    void tariff_line_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("storedCsn");
        QTest::addColumn<QString>("line");
        QTest::newRow("rate and cap") << "0.0038_20" << "SN0001" << "费率: 0.38% - 封顶: 20元";
        QTest::newRow("no cap") << "0.006_0" << "SN0001" << "费率: 0.6% - 无封顶";
        QTest::newRow("cap with decimals, as written") << "0.0038_20.00" << "SN0001" << "费率: 0.38% - 封顶: 20.00元";
        QTest::newRow("cap after blanks") << "0.0038_ 25" << "SN0001" << "费率: 0.38% - 封顶:  25元";
        QTest::newRow("empty cap") << "0.0038_" << "SN0001" << "费率: 0.38% - 无封顶";
        QTest::newRow("cap 0.00") << "0.0038_0.00" << "SN0001" << "费率: 0.38% - 无封顶";
        QTest::newRow("cap not a number") << "0.0038_abc" << "SN0001" << "费率: 0.38% - 无封顶";
        QTest::newRow("another reader's row") << "0.0038_20" << "SN0999" << "";
        QTest::newRow("no csn stored") << "0.0038_20" << "" << "";
        QTest::newRow("no row") << QString() << "SN0001" << "";
        QTest::newRow("not two parts: label kept") << "0.0038" << "SN0001" << "(kept)";
    }
    void tariff_line()
    {
        QFETCH(QString, fee);
        QFETCH(QString, storedCsn);
        QFETCH(QString, line);
        // Preset so a case that leaves the label alone shows "(kept)".
        keypad->feeLabel()->setText(QStringLiteral("(kept)"));
        storeTariff(fee, storedCsn);
        keypad->loadData();
        QCOMPARE(keypad->feeLabel()->text(), line);
    }

    // Only flag "0" opens without a warning; each other flag warns.
    void review_state_warns_each_time_the_screen_opens_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("warned");
        QTest::newRow("approved") << "0" << false;
        QTest::newRow("not registered") << "1" << true;
        QTest::newRow("rejected") << "2" << true;
        QTest::newRow("under review") << "3" << true;
    }
    void review_state_warns_each_time_the_screen_opens()
    {
        QFETCH(QString, flag);
        QFETCH(bool, warned);
        DefaultMessage::shareDefaultMessage()->setFlag(flag);
        // Pops and reopens, so the warning comes from the keypad appearing again.
        fx->nav->popToRootViewControllerAnimated(false);
        openKeypad();
        if (!warned) {
            // Absence cannot be waited for with QTRY, so the test waits briefly and then checks
            // that no popup came.
            QTest::qWait(20);
            QVERIFY(!fx->popup());
            return;
        }
        QTRY_VERIFY(fx->popup());
        QCOMPARE(fx->popup()->message(), QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现"));
        pos::tap(fx->popup()->okButton());
        QTRY_VERIFY(!fx->popup());
        // Still usable.
        press({D + 7, ZCalculatorController::kConfirmTag});
        QCOMPARE(g_drivers.amounts, QStringList{QStringLiteral("000000000007")});
        fx->verifyNothingLeft();
    }

    void the_display_never_takes_focus()
    {
        // The display cannot take focus or be edited; it changes only through the keys.
        QCOMPARE(keypad->amountTextField()->focusPolicy(), Qt::NoFocus);
        QVERIFY(keypad->amountTextField()->isReadOnly());
        QVERIFY(!keypad->textFieldShouldBeginEditing());
    }
};

QTEST_MAIN(TstSaleKeypad)
#include "tst_sale_keypad.moc"
