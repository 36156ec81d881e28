// The sale's dialog delegate and the card prompt: one notice at a time,
// replaced without running the old one's buttons, the re-swipe offer, cancel
// and back home from any depth, the connection notices.
#include "SaleFixture.h"

#include "AlertDelegate.h"
#include "JNSwiperService.h"
#include "NavigationController.h"
#include "SaleHooks.h"
#include "SaleScreens.h"
#include "SwipingCardViewController.h"
#include "TitleBarView.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// The card-read step machine as the dialog delegate drives it.
class RecordingSteps : public QObject, public CardReadSteps {
public:
    void reswipe() override { calls << QStringLiteral("reswipe"); }
    void cancel() override { calls << QStringLiteral("cancel"); }
    void appDidInputPin(const QString& pin) override { calls << QStringLiteral("pin:") + pin; }
    // Same 12-digit amount as startSale's default, so wherever the delegate reads the amount from,
    // the prompts and PIN screen show ￥20.58.
    QString amount() const override { return QStringLiteral("000000002058"); }
    // The PIN test sets this to make the delegate follow its chip-card branch, which adds the
    // notice not to remove the card.
    bool isICMode() const override { return chip; }
    // Tests compare this list in order, so each call the delegate makes on the step machine shows
    // up here as one entry, with PIN entries written as "pin:" plus the digits.
    QStringList calls;
    bool chip = false;
};
} // namespace

class TstSaleDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // The fixture and step machine are rebuilt for every test in init, while the AlertDelegate
    // singleton outlives them all.
    std::unique_ptr<SaleFixture> fx;
    std::unique_ptr<RecordingSteps> steps;
    AlertDelegate* dialogs() { return AlertDelegate::sharedInstance(); }

    // Yields null whenever the top screen is not a card prompt, so QTRY_VERIFY(prompt()) waits
    // until a prompt is pushed.
    SwipingCardViewController* prompt() const
    {
        return qobject_cast<SwipingCardViewController*>(fx->nav->topViewController());
    }
    // A sale as its driver starts it: the amount screen at index 1, then the card prompt.
    void startSale(const QString& amount = QStringLiteral("000000002058"))
    {
        auto* keypadStandIn = new ViewController;
        fx->nav->pushViewController(keypadStandIn, false);
        // Amount and process are set before notifySwipe so the prompt it opens has both;
        // notifySwipe is waited on with QTRY, not checked at once.
        dialogs()->setAmount(amount);
        dialogs()->setProcess(steps.get());
        dialogs()->notifySwipe(steps.get());
        QTRY_VERIFY(prompt());
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init()
    {
        fx = std::make_unique<SaleFixture>();
        steps = std::make_unique<RecordingSteps>();
    }
    // The shared delegate still holds the last notice and a pointer to steps, so the swipe is
    // hidden and boxes closed while the fixture exists, and steps goes last.
    void cleanup()
    {
        dialogs()->hideSwipe();
        fx->closeAllBoxes();
        fx.reset();
        steps.reset();
    }

    void card_prompt_shows_the_amount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // The 12 digits end in two decimal places: "000000002500" is 2500 hundredths, shown as
        // ￥25.00; an empty amount shows "0.00" without the sign.
        QTest::newRow("25.00") << "000000002500" << "￥25.00";
        QTest::newRow("0.01") << "000000000001" << "￥0.01";
        QTest::newRow("empty") << "" << "0.00";
    }
    void card_prompt_shows_the_amount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        startSale(amount);
        QCOMPARE(prompt()->title(), QStringLiteral("刷卡支付"));
        QCOMPARE(prompt()->amountLabel()->text(), shown);
        // The instructions are set once built off the main thread.
        QTRY_VERIFY(prompt()->swipeText()->text().contains(QStringLiteral("刷卡时自左向右平稳")));
        QTRY_VERIFY(prompt()->insertText()->text().contains(QStringLiteral("插卡时将芯片紧贴感应面")));
        // Everything fits on the phone's screen.
        QVERIFY(prompt()->insertPicture()->geometry().bottom() <= prompt()->view()->height());
        // Only one data row writes the snapshot, so the image is not overwritten by the other
        // amounts.
        if (amount == QLatin1String("000000002500"))
            fx->saveSnapshot(QStringLiteral("sale-card-prompt"));
        fx->verifyNothingLeft();
    }

    void card_prompt_warns_when_the_reader_is_gone()
    {
        // With the reader marked absent the warning is raised, yet the prompt is still pushed, as
        // the next check requires.
        fx->readerConnected = false;
        startSale();
        QCOMPARE(fx->lastAlert()->message(), QStringLiteral("刷卡器未连接"));
        QVERIFY(prompt());
    }

    void card_prompt_back_asks_first()
    {
        startSale();
        auto* first = prompt();
        first->titleBarView()->leftButton()->click();
        QVERIFY(fx->popup());
        QCOMPARE(fx->popup()->message(), QStringLiteral("是否确定取消交易?"));
        QCOMPARE(fx->popup()->ok(), QStringLiteral("取消交易"));
        QCOMPARE(fx->popup()->cancel(), QStringLiteral("继续交易"));
        // "继续交易" leaves everything as it was.
        pos::tap(fx->popup()->cancelButton());
        QTRY_VERIFY(!fx->popup());
        // Choosing "继续交易" must leave the very same prompt object on top, not a rebuilt one.
        QCOMPARE(prompt(), first);
        // "取消交易" returns home, removing every screen of the sale.
        first->titleBarView()->leftButton()->click();
        pos::tap(fx->popup()->okButton());
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
        fx->verifyNothingLeft();
    }

    void reswipe_alert_message_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // The reader's error text is appended on a second line after "错误信息："; with no text the
        // line is left out entirely.
        QTest::newRow("with reader text") << "读卡超时" << "刷卡失败，请重新刷卡（插卡）\n错误信息：读卡超时";
        QTest::newRow("without") << "" << "刷卡失败，请重新刷卡（插卡）";
    }
    void reswipe_alert_message()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        startSale();
        dialogs()->notifyReSwipe(steps.get(), JNSwiperResult::initWithCode(JNSwiperResultFail, error, {}));
        ZAlertView* alert = fx->lastAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("提示"));
        QCOMPARE(alert->message(), message);
        // Index 0 cancels and index 1 re-swipes; the later tapAlertButton calls rely on this
        // order.
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("重刷"));
    }

    void reswipe_pushes_a_second_prompt_and_cancel_goes_home()
    {
        startSale();
        auto* first = prompt();
        dialogs()->notifyReSwipe(steps.get(), JNSwiperResult::failResultWithCode(JNSwiperResultFail));
        SaleFixture::tapAlertButton(fx->lastAlert(), 1);
        QCOMPARE(steps->calls, QStringList{QStringLiteral("reswipe")});
        QTRY_VERIFY(prompt() && prompt() != first);
        QCOMPARE(prompt()->amountLabel()->text(), QStringLiteral("￥20.58"));
        QCOMPARE(fx->nav->viewControllers().size(), 4);
        // A second failure; "取消" ends the machine and returns home from any depth.
        dialogs()->notifyReSwipe(steps.get(), JNSwiperResult::failResultWithCode(JNSwiperResultFail));
        SaleFixture::tapAlertButton(fx->lastAlert(), 0);
        // Cancel is recorded after the earlier re-swipe, and the stack then drops from 4 screens
        // to the root alone.
        QCOMPARE(steps->calls, (QStringList{QStringLiteral("reswipe"), QStringLiteral("cancel")}));
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
        QTRY_VERIFY(fx->alerts().isEmpty());
        fx->verifyNothingLeft();
    }

    void a_new_notice_replaces_the_old_without_running_its_buttons()
    {
        startSale();
        dialogs()->notifyReSwipe(steps.get(), JNSwiperResult::failResultWithCode(JNSwiperResultFail));
        // A QPointer because replacing the notice may delete it; the wait below accepts either a
        // deleted or a hidden notice.
        QPointer<ZAlertView> first = fx->lastAlert();
        dialogs()->showWaiting(QStringLiteral("正在后台通讯..."));
        QTRY_VERIFY(!first || !first->isVisibleAlert());
        QCOMPARE(fx->alerts().size(), 1);
        QCOMPARE(fx->lastAlert()->message(), QStringLiteral("正在后台通讯..."));
        QCOMPARE(fx->lastAlert()->numberOfButtons(), 0);
        // An empty call list proves the replaced notice's buttons never ran.
        QVERIFY(steps->calls.isEmpty());
        QCOMPARE(dialogs()->currentAlert(), fx->lastAlert());
        // Closed by the driver: no button handling either.
        dialogs()->hideSwipe();
        QTRY_VERIFY(fx->alerts().isEmpty());
        QVERIFY(steps->calls.isEmpty());
        // Hiding closes only the notice; the three screens of the sale stay.
        QCOMPARE(fx->nav->viewControllers().size(), 3);
        // The engine's hook reaches the same notice.
        sale::registerSaleScreens();
        dialogs()->showWaiting(QStringLiteral("正在后台通讯..."));
        TransactionUi::shared().callHideSwipe();
        QTRY_VERIFY(fx->alerts().isEmpty());
    }

    void connection_notices_replace_the_waiting_notice_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("connected") << 4 << "设备已连接,请使用";
        QTest::newRow("failed") << 5 << "连接设备失败！";
        QTest::newRow("detected") << 1 << "已检测设备...";
        // Rows with empty text expect no connection notice: the waiting notice stays as it was.
        QTest::newRow("disconnected: none") << 2 << "";
        QTest::newRow("connecting: none") << 3 << "";
    }
    void connection_notices_replace_the_waiting_notice()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        dialogs()->showWaiting(QStringLiteral("正在后台通讯..."));
        emit JNSwiperService::sharedInstance()->stateChangeNotification({{QStringLiteral("state"), state}});
        // Exactly one alert either way: a connection notice replaces the waiting one instead of
        // stacking on it.
        QCOMPARE(fx->alerts().size(), 1);
        ZAlertView* notice = fx->lastAlert();
        if (text.isEmpty()) {
            QCOMPARE(notice->message(), QStringLiteral("正在后台通讯..."));
            return;
        }
        QCOMPARE(notice->title(), text);
        QCOMPARE(notice->message(), text);
        QCOMPARE(notice->buttonTitleAtIndex(0), QStringLiteral("确定"));
        // Its button only closes it.
        fx->nav->pushViewController(new ViewController, false);
        SaleFixture::tapAlertButton(notice, 0);
        QTRY_VERIFY(fx->alerts().isEmpty());
        QCOMPARE(fx->nav->viewControllers().size(), 2);
    }

    void alert_message_ok_without_a_sale_returns_home()
    {
        // The cast picks the QObject* overload, leaving the delegate with no sale process.
        dialogs()->setProcess(static_cast<QObject*>(nullptr));
        fx->nav->pushViewController(new ViewController, false);
        dialogs()->showAlertMsg(QStringLiteral("自动连接设备失败 !"));
        QCOMPARE(fx->lastAlert()->title(), QStringLiteral("提示"));
        SaleFixture::tapAlertButton(fx->lastAlert(), 0);
        // With no process, OK pops to the root instead of calling a step machine.
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
        fx->verifyNothingLeft();
    }

    void a_released_step_machine_is_not_called()
    {
        startSale();
        dialogs()->notifyReSwipe(steps.get(), JNSwiperResult::failResultWithCode(JNSwiperResultFail));
        ZAlertView* alert = fx->lastAlert();
        // The step machine is destroyed while its alert is still up; the tap must still return
        // home without reaching it.
        steps.reset();
        SaleFixture::tapAlertButton(alert, 0);
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
        steps = std::make_unique<RecordingSteps>();
    }

    void reader_keypad_pin_prompt_cancels_the_sale()
    {
        startSale();
        // false asks for the PIN on the reader's keypad (an alert with only a cancel), while true
        // at the later call pushes the phone's PIN pad.
        dialogs()->notifyInputPin(steps.get(), false);
        QCOMPARE(fx->lastAlert()->message(), QStringLiteral("请输入密码"));
        QCOMPARE(fx->lastAlert()->buttonTitleAtIndex(0), QStringLiteral("取消"));
        SaleFixture::tapAlertButton(fx->lastAlert(), 0);
        QCOMPARE(steps->calls, QStringList{QStringLiteral("cancel")});
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
    }

    void pin_entry_alert_checks_the_length_then_hands_the_pin_over_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("notice");
        QTest::newRow("stripe") << "123456" << false << QStringList{"pin:123456"} << "";
        QTest::newRow("chip") << "123456" << true << QStringList{"pin:123456"} << "正在进行IC卡交易...\n请勿拔卡！！！";
        // Four digits fail the length check: no PIN is handed over and the PIN screen is presented
        // again with the amount text.
        QTest::newRow("short: asked again") << "1234" << false << QStringList{} << "";
    }
    void pin_entry_alert_checks_the_length_then_hands_the_pin_over()
    {
        QFETCH(QString, typed);
        QFETCH(bool, chip);
        QFETCH(QStringList, calls);
        QFETCH(QString, notice);
        steps->chip = chip;
        startSale();
        QString presentedFor;
        // The lambda captures a local by reference, so the presenter is cleared at the end before
        // presentedFor goes out of scope.
        dialogs()->setPinScreenPresenter([&presentedFor](const QString& amountText) { presentedFor = amountText; });
        auto* alert = new ZAlertView(QStringLiteral("提示"), QStringLiteral("请输入6位密码"), QStringLiteral("取消"),
                                     {QStringLiteral("确定")});
        auto* field = new QLineEdit(alert);
        field->setText(typed);
        // The tag marks the alert as PIN entry, so its OK runs the length check on the child line
        // edit's text.
        dialogs()->adopt(alert, AlertDelegate::kPinEntryTag);
        dialogs()->showAlert(alert);
        // validate returns an empty result exactly when six digits were typed.
        QCOMPARE(dialogs()->validate(alert).isEmpty(), typed.size() == 6);
        SaleFixture::tapAlertButton(alert, 1);
        QCOMPARE(steps->calls, calls);
        // Only the rejected PIN presents the screen again, with the amount formatted as ￥20.58.
        QCOMPARE(presentedFor, typed.size() == 6 ? QString() : QStringLiteral("￥20.58"));
        if (!notice.isEmpty())
            QCOMPARE(fx->lastAlert()->message(), notice);
        dialogs()->setPinScreenPresenter({});
    }

    void app_pin_input_pushes_the_phone_pin_pad()
    {
        startSale();
        dialogs()->notifyInputPin(steps.get(), true);
        QTRY_VERIFY(fx->nav->topViewController()->title() == QStringLiteral("输入支付密码"));
        QCOMPARE(fx->nav->viewControllers().size(), 4);
    }

    void select_app_is_always_refused()
    {
        // Returns false for any application list, so the step machine never gets a selection.
        QVERIFY(!dialogs()->notifySelectApp(steps.get(), {QStringLiteral("A000000333010101")}));
    }
};

QTEST_MAIN(TstSaleDialogs)
#include "tst_sale_dialogs.moc"
