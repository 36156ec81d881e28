/*
 * Joins the sale screens to the engine and the reader layer at start-up. registerSaleScreens
 * registers the amount screen's factory and the engine's hideSwipe hook. It then has
 * joinSaleDriver fill SaleUi's callbacks and the driver factory, and joinReaderLayer put static
 * adapters behind SaleScreenHooks and the PIN pad's card lookup, before the walkthroughs are
 * added. The adapters keep no state. Each call looks up the shared AlertDelegate or AppDelegate's
 * navigation controller at the moment it runs, and the navigation calls quietly return when there
 * is no navigation controller.
 */
#include "SaleScreens.h"
#include "AlertDelegate.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "Dispatch.h"
#include "FirstSheetViewController.h"
#include "Gestures.h"
#include "LoginController.h"
#include "LoginWalkthrough.h"
#include "NavigationController.h"
#include "InteractionEvents.h"
#include "PasswordInputViewController.h"
#include "JNSwiperProcess.h"
#include "PurchaseProcess.h"
#include "SaleScreenHooks.h"
#include "SwipeInfo.h"
#include "terminals/TerminalMgr.h"
#include "SaleHooks.h"
#include "SaleUi.h"
#include "SaleLog.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SwipingCardViewController.h"
#include "TransactionUi.h"
#include "Walkthrough.h"
#include "Window.h"
#include "ZAlertView.h"
#include "ZCalculatorController.h"
#include "ZSignView.h"
#include "ZSignatureController.h"
#include "PicutureManager.h"
#include "SuccessViewController.h"
#include "TransFaileViewController.h"
#include "UploadCardImageViewController.h"
#include "UploadImageMgr.h"
#include "SaleWalkthrough.h"
#include "OldSaleScreens.h"

#include <QLineEdit>
#include <QPushButton>

// Defines lcSale under the category "pos.sale"; SaleWalkthrough logs through it.
Q_LOGGING_CATEGORY(lcSale, "pos.sale")

namespace sale {

namespace {
// The demo merchant of the simulated back end and a demo card.
const QString kDemoMobile = QStringLiteral("13800000000");
const QString kDemoPassword = QStringLiteral("pass1234");
const QString kDemoCard = QStringLiteral("6222021234567890123");

// The engine's sale driver behind the amount screen.
class PurchaseDriver : public SaleDriver {
public:
    void setAmount(const QString& cents) override { m_process->setAmount(cents); }
    void start() override { m_process->start(); }

private:
    // Each driver owns its own PurchaseProcess, made with the driver, and the factory makes one
    // driver per sale.
    std::unique_ptr<PurchaseProcess> m_process = std::make_unique<PurchaseProcess>();
};

// Hands the signature screen's confirmation to the sale driver; lives as the driver's child.
class SignatureToDriver : public QObject, public SignatureDelegate {
public:
    // The process becomes the bridge's QObject parent, so Qt deletes the bridge along with the
    // process.
    explicit SignatureToDriver(PurchaseProcess* process)
        : QObject(process)
        , m_process(process)
    {
    }
    void didGetSignature(const QImage& image, ZSignatureController* screen) override
    {
        // The QPointer turns a call that comes after the process is gone into a no-op.
        if (m_process)
            m_process->didGetSignature(image, screen);
    }

private:
    QPointer<PurchaseProcess> m_process;
};

// Returns nullptr when there is no navigation controller; otherwise returns the new signature
// screen.
ViewController* presentSignature(const QString& amount, const QString& cardNo, PurchaseProcess* driver)
{
    auto* nav = AppDelegate::shared()->zNaviController();
    if (!nav)
        return nullptr;
    auto* screen = new ZSignatureController;
    screen->setStrAmount(amount);
    screen->setStrCardNumber(cardNo);
    // Without a driver, the screen is shown with no delegate and no held controller.
    if (driver) {
        // The bridge has no meta-object of its own, so findChild<SignatureToDriver*>
        // would take the driver's first child of any kind: look by C++ type.
        SignatureToDriver* bridge = nullptr;
        // Reusing the driver's existing bridge keeps repeated presentations for one sale from
        // piling up bridges under the driver.
        for (QObject* child : driver->children()) {
            if ((bridge = dynamic_cast<SignatureToDriver*>(child)))
                break;
        }
        // A new bridge becomes the driver's child through its constructor, so the next
        // presentation finds it in the loop above.
        screen->setDelegate(bridge ? bridge : new SignatureToDriver(driver));
        screen->setHoldVC(driver);
    }
    nav->presentViewController(new SignNavController(screen), true);
    return screen;
}

// The reader layer's calls to the sale's dialog delegate. The delegate is made
// on first use, so that its connection notices start with the first sale or
// notice, not at start-up.
class DialogsOnDemand : public SwiperAlertDelegate {
public:
    // Each call goes through sharedInstance(), which makes the dialog delegate the first time any
    // of these calls arrives.
    void setAmount(const QString& amount) override { AlertDelegate::sharedInstance()->setAmount(amount); }
    void setProcess(JNSwiperProcess* process) override { AlertDelegate::sharedInstance()->setProcess(process); }
    void notifySwipe(JNSwiperProcess* process) override { AlertDelegate::sharedInstance()->notifySwipe(process); }
    void notifyReSwipe(JNSwiperProcess* process, JNSwiperResultPtr result) override
    {
        AlertDelegate::sharedInstance()->notifyReSwipe(process, std::move(result));
    }
    void notifyInputPin(JNSwiperProcess* process, bool appInput) override
    {
        AlertDelegate::sharedInstance()->notifyInputPin(process, appInput);
    }
    void showWaiting(const QString& message) override { AlertDelegate::sharedInstance()->showWaiting(message); }
    void showAlertMsg(const QString& message) override { AlertDelegate::sharedInstance()->showAlertMsg(message); }
    void hideSwipe() override
    {
        // Hiding must not create the delegate, so with no delegate yet there is nothing to hide
        // and nothing is done.
        if (AlertDelegate::exists())
            AlertDelegate::sharedInstance()->hideSwipe();
    }
};

class PinPadScreen : public SwiperPinPad {
public:
    void present(const QString& title, const QString& amount, const QString& cardNumber,
                 std::function<void(QString pin)> callback) override
    {
        // The wrapper holds a copy of the callback and swallows the result when the reader layer
        // passed an empty one.
        pushPinPad(title, amount, cardNumber, [callback](const QString& result) {
            if (callback)
                callback(result);
        });
    }
};

class AmountScreen : public SwiperAmountScreen {
public:
    void loadData(ViewController* screen) override
    {
        // qobject_cast makes a null screen or any screen other than the calculator a no-op.
        if (auto* keypad = qobject_cast<ZCalculatorController*>(screen))
            keypad->loadData();
    }
    void setReaderButtonTitle(ViewController* screen, const QString& title) override
    {
        if (auto* keypad = qobject_cast<ZCalculatorController*>(screen))
            keypad->setReaderButtonTitle(title);
    }
};

void joinReaderLayer()
{
    // Function statics outlive every caller, so the pointers given to SaleScreenHooks stay valid.
    // Calling this again reinstalls the same three objects.
    static DialogsOnDemand dialogs;
    static PinPadScreen pinPad;
    static AmountScreen amountScreen;
    SaleScreenHooks::setAlertDelegate(&dialogs);
    SaleScreenHooks::setPinPad(&pinPad);
    SaleScreenHooks::setAmountScreen(&amountScreen);
    // The PIN pad's issuer line: the terminal layer's card-BIN lookup, which
    // shows its own failures.
    PasswordInputViewController::setCardInfoLookup(
        [](const QString& cardNo, std::function<void(int, const QString&, const QString&)> answer) {
            // A fresh TerminalMgr is made for each lookup and lives on the heap until its
            // completion has run.
            auto* mgr = new TerminalMgr;
            mgr->queryCardInfo(cardNo, [mgr, answer](int status, std::shared_ptr<CardInfo> info) {
                // Success with no info is reported as −2. Any other failure passes its status on,
                // and both names are left empty.
                if (status == 0 && info)
                    answer(0, info->issName(), info->cardName());
                else
                    answer(status == 0 ? -2 : status, QString(), QString());
                // Kept alive until its completion has run.
                pos::dispatchMain([mgr] { delete mgr; });
            });
        });
}

void joinSaleDriver()
{
    // The factory makes a new driver each time it is called, so no driver state carries over from
    // one sale to the next.
    ZCalculatorController::setSaleDriverFactory([] { return std::make_shared<PurchaseDriver>(); });
    auto& ui = SaleUi::shared();
    ui.showWaiting = [](const QString& text) { AlertDelegate::sharedInstance()->showWaiting(text); };
    ui.presentSignature = presentSignature;
    ui.resumeTouches = [] { pos::endIgnoringInteractionEvents(); };
    ui.saveToAlbum = [](const QImage& image) { PicutureManager::saveImage(image); };
    ui.shouldUploadCardImage = [](const QString& fixAmount, const QString& merchantNo, const QString& termNo,
                                  const QString& cardNo, std::function<void(int, bool, const QString&)> done) {
        UploadImageMgr().shouldUploadCardImageWithFixAmount(fixAmount, merchantNo, termNo, cardNo, std::move(done));
    };
    ui.getSignImage = [](const QString& batch, const QString& trace, const QString& merchantNo, const QString& termNo,
                         std::function<void(int, const QImage&, const QString&)> done) {
        UploadImageMgr().getSignImageWithBatchNum(batch, trace, merchantNo, termNo, std::move(done));
    };
    ui.pushCardImage = [](const SaleImageKey& key, const QString& cardNo, std::function<void(bool)> done) {
        auto* nav = AppDelegate::shared()->zNaviController();
        // Returns without pushing when the upload screen is already on top, so a repeated request
        // does not stack a second one.
        if (!nav || qobject_cast<UploadCardImageViewController*>(nav->topViewController()))
            return;
        auto* screen = new UploadCardImageViewController(QStringLiteral("大额交易安全保障"));
        CardImageInfo info;
        info.batchNumber = key.batchNumber;
        info.posTraceNo = key.posTraceNo;
        info.merchantNo = key.merchantNo;
        info.terminalNo = key.terminalNo;
        screen->setImgInfo(info);
        screen->setStrCardNo(cardNo);
        screen->setDidUploadCardImgSuccessHandler(std::move(done));
        nav->pushViewController(screen, true);
    };
    ui.pushReceipt = [](const SaleReceipt& receipt) {
        auto* nav = AppDelegate::shared()->zNaviController();
        // The same guard for the receipt: nothing is pushed while a receipt screen is on top.
        if (!nav || qobject_cast<SuccessViewController*>(nav->topViewController()))
            return;
        auto* screen = new SuccessViewController(QStringLiteral("电子签购单"));
        screen->setDataList(receipt.dataList);
        screen->setSuccess(receipt.success);
        screen->setImgSign(receipt.imgSign);
        screen->setDicParams(receipt.dicParams);
        screen->setBatchNumber(receipt.batchNumber);
        screen->setAmount(receipt.amount);
        screen->navigationItem().hidesBackButton = true;
        nav->pushViewController(screen, true);
    };
    // Unlike the two pushes above, this one has no top-of-stack check, so each call pushes another
    // failure screen.
    ui.pushFailure = [](const ResultRows& rows) {
        auto* nav = AppDelegate::shared()->zNaviController();
        if (!nav)
            return;
        auto* screen = new TransFaileViewController(QStringLiteral("交易失败"));
        screen->setDataList(rows);
        nav->pushViewController(screen, true);
    };
}

void registerWalkthrough()
{
    pos::Scenario sale;
    sale.name = QStringLiteral("sale-screens");
    sale.description = QStringLiteral("log in, 我要收款, key 20.58, then the card prompt, the phone PIN pad and the "
                                      "signature screen as the sale driver and the reader push them");
    // The steps run in order, each keyed by the class name of the screen it acts on.
    sale.length = 3;
    sale.setup = app::startAfterGuide;
    sale.steps = {
        {QStringLiteral("LoginController"), app::logInAs(kDemoMobile, kDemoPassword)},
        {QStringLiteral("FirstSheetViewController"),
         [](ViewController* vc) { static_cast<FirstSheetViewController*>(vc)->collectMoney(); }},
        {QStringLiteral("ZCalculatorController"),
         [](ViewController* vc) {
             auto* keypad = static_cast<ZCalculatorController*>(vc);
             // Taps 2, 0, 5 and 8 to key in 20.58.
             for (int digit : {2, 0, 5, 8})
                 pos::tap(keypad->key(ZCalculatorController::kDigitTag + digit));
             // What the sale driver does once started: the card prompt for the amount.
             auto* dialogs = AlertDelegate::sharedInstance();
             dialogs->setAmount(ZCalculatorController::centsText(keypad->amountValue()));
             // The cast picks the QObject* overload and passes no process, so the prompt shows
             // with no reader behind it.
             dialogs->notifySwipe(static_cast<QObject*>(nullptr));
         }},
        {QStringLiteral("SwipingCardViewController"),
         [](ViewController*) {
             // The demo has no reader connected: the prompt warned, the merchant closes it.
             if (auto* w = Window::current())
                 for (auto* alert : w->findChildren<ZAlertView*>())
                     if (alert->isVisibleAlert() && alert->buttonAtIndex(0))
                         alert->buttonAtIndex(0)->click();
             // What the reader does for a model without keypad once the card is read.
             auto* pad = new PasswordInputViewController(QStringLiteral("输入支付密码"));
             // The amount comes from the dialog delegate, which the keypad step set.
             pad->setStrAmount(AlertDelegate::sharedInstance()->amount());
             pad->setStrCardNumber(kDemoCard);
             // An empty callback: the demo PIN goes nowhere.
             pad->sendCallback([](const QString&) {});
             if (auto* nav = AppDelegate::shared()->zNaviController())
                 nav->pushViewController(pad, true);
         }},
        {QStringLiteral("PasswordInputViewController"),
         [](ViewController* vc) {
             auto* pad = static_cast<PasswordInputViewController*>(vc);
             // QList::value gives a null pointer when the pad has fewer than three keys.
             for (int i = 0; i < 3; ++i)
                 pos::tap(pad->keyboardsArr().value(i));
             // What the sale driver does after the MAC: the signature screen, presented modally.
             auto* sign = new ZSignatureController;
             sign->setStrAmount(AlertDelegate::sharedInstance()->amount());
             sign->setStrCardNumber(kDemoCard);
             if (auto* nav = AppDelegate::shared()->zNaviController())
                 nav->presentViewController(new SignNavController(sign), true);
         }},
        {QStringLiteral("ZSignatureController"), nullptr},
    };
    pos::Walkthrough::add(sale);
}
} // namespace

void pushPinPad(const QString& amount, const QString& cardNo, std::function<void(const QString&)> result)
{
    // Uses the default pad title.
    pushPinPad(QStringLiteral("输入支付密码"), amount, cardNo, std::move(result));
}

void pushPinPad(const QString& title, const QString& amount, const QString& cardNo,
                std::function<void(const QString&)> result)
{
    // Without a navigation controller nothing is pushed, and result is never called.
    auto* nav = AppDelegate::shared()->zNaviController();
    if (!nav)
        return;
    auto* pad = new PasswordInputViewController(title);
    pad->setStrAmount(amount);
    pad->setStrCardNumber(cardNo);
    pad->sendCallback(std::move(result));
    nav->pushViewController(pad, true);
}

void reloadAmountScreen()
{
    auto* nav = AppDelegate::shared()->zNaviController();
    // The amount screen is expected at index 1, so a stack with fewer than two screens is left
    // alone.
    if (!nav || nav->viewControllers().size() < 2)
        return;
    // When a different screen stands at index 1, nothing is reloaded.
    if (auto* keypad = qobject_cast<ZCalculatorController*>(nav->viewControllers().at(1)))
        keypad->loadData();
}

void registerSaleScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("ZCalculatorController"),
                                   [] { return new ZCalculatorController; });
    // The engine closes the sale's notice through its hook; before the dialog
    // delegate exists there is nothing to close.
    TransactionUi::shared().hideSwipe = [] {
        if (AlertDelegate::exists())
            AlertDelegate::sharedInstance()->hideSwipe();
    };
    // Fills SaleUi's callbacks and the driver factory.
    joinSaleDriver();
    // Installs the reader layer's adapters.
    joinReaderLayer();
    registerWalkthrough();
    // registerSaleWalkthrough returns early on later calls, so registering the sale library twice
    // adds its scenario once.
    registerSaleWalkthrough();
    registerOldSaleScreens();
}

} // namespace sale
