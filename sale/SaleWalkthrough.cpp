// The walkthrough of one whole sale against the simulated peers and the
// simulated reader (which presents its test card and PIN by itself, see
// pos-sim's "sim/autoCard"): log in, connect the demo reader, key in an amount,
// the card prompt, the signature, the electronic receipt with the signature
// downloaded back, and the SMS receipt sent.
#include "SaleWalkthrough.h"

#include "AppDelegate.h"
#include "AppSetup.h"
#include "FirstSheetViewController.h"
#include "Gestures.h"
#include "JNSwiperService.h"
#include "LoginController.h"
#include "LoginWalkthrough.h"
#include "PopupAction.h"
#include "QDMSwiper.h"
#include "SaleLog.h"
#include "Settings.h"
#include "SuccessViewController.h"
#include "Walkthrough.h"
#include "ZCalculatorController.h"
#include "ZSignView.h"
#include "ZSignatureController.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>

namespace sale {

namespace {
const QString kMobile = QStringLiteral("13800000000");
const QString kPassword = QStringLiteral("pass1234");
const QString kReceiptPhone = QStringLiteral("13912345678");

// Closes the box the reader's set-up leaves ("费率设置成功"), then opens the sale.
void openSaleWhenClear(QPointer<FirstSheetViewController> home, int triesLeft)
{
    auto* popups = PopupAction::defaultPopupAction();
    if (popups->alert() && popups->alert()->presentingViewController())
        popups->dismissPopupView();
    if (!home)
        return;
    if ((popups->alert() && popups->alert()->presentingViewController()) && triesLeft > 0) {
        QTimer::singleShot(200, [home, triesLeft] { openSaleWhenClear(home, triesLeft - 1); });
        return;
    }
    QTimer::singleShot(300, [home] {
        if (home)
            home->collectMoney();
    });
}

// Searches for the demo reader and connects it; the whole terminal set-up runs.
void connectDemoReader(QPointer<FirstSheetViewController> home)
{
    auto* reader = QDMSwiper::sharedInstance();
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    service->setFromDirection(QString());
    auto started = std::make_shared<bool>(false);
    reader->setDeviceUpdatedBlock([reader, home, started](const QList<pos::ble::Peripheral>& list) {
        if (*started || list.isEmpty())
            return;
        *started = true;
        const pos::ble::Peripheral p = list.first();
        // Not from inside the reader's own callback.
        QTimer::singleShot(0, [reader, home, p] {
            reader->setDeviceUpdatedBlock(nullptr);
            reader->connectDevice(p, [home](bool ok) {
                qCInfo(lcSale) << "demo reader set up:" << ok;
                openSaleWhenClear(home, 20);
            });
        });
    });
    service->connectSwiper([](JNSwiperResultPtr) {});
}

void sign(ZSignView* pad)
{
    if (!pad)
        return;
    // A signature of three strokes across the pad.
    const QSizeF size = pad->size();
    const double w = size.width(), h = size.height();
    auto stroke = [pad](const QList<QPointF>& points) {
        pad->touchesBegan({points.first()});
        pad->touchesMoved(points.mid(1));
        pad->touchesEnded();
    };
    QList<QPointF> wave;
    for (int i = 0; i <= 40; ++i)
        wave << QPointF(w * (0.12 + 0.35 * i / 40.0), h * (0.5 + 0.18 * qSin(i / 4.0)));
    stroke(wave);
    QList<QPointF> loop;
    for (int i = 0; i <= 40; ++i)
        loop << QPointF(w * 0.6 + w * 0.08 * qCos(i / 6.0), h * 0.45 + h * 0.2 * qSin(i / 6.0) + i * 0.6);
    stroke(loop);
    stroke({QPointF(w * 0.72, h * 0.62), QPointF(w * 0.8, h * 0.55), QPointF(w * 0.88, h * 0.6)});
}
} // namespace

void registerSaleWalkthrough()
{
    // The sale library may be registered more than once (tests do); the list names it once.
    static bool added = false;
    if (added)
        return;
    added = true;
    pos::Scenario sale;
    sale.name = QStringLiteral("sale");
    sale.description = QStringLiteral("log in, connect the demo reader, 我要收款 20.58, the simulated card with its PIN, "
                                      "sign, the electronic receipt with the stored signature, send the SMS receipt");
    sale.length = 100; // the demo's default
    sale.setup = app::startAfterGuide;
    sale.steps = {
        {QStringLiteral("LoginController"), app::logInAs(kMobile, kPassword)},
        {QStringLiteral("FirstSheetViewController"),
         [](ViewController* vc) { connectDemoReader(static_cast<FirstSheetViewController*>(vc)); }, 60},
        {QStringLiteral("ZCalculatorController"),
         [](ViewController* vc) {
             auto* keypad = static_cast<ZCalculatorController*>(vc);
             for (int digit : {2, 0, 5, 8})
                 pos::tap(keypad->key(ZCalculatorController::kDigitTag + digit));
             QPointer<ZCalculatorController> k(keypad);
             QTimer::singleShot(400, [k] {
                 if (k)
                     pos::tap(k->key(ZCalculatorController::kConfirmTag));
             });
         }},
        {QStringLiteral("SwipingCardViewController"), nullptr},
        {QStringLiteral("ZSignatureController"),
         [](ViewController* vc) {
             auto* screen = static_cast<ZSignatureController*>(vc);
             sign(screen->signView());
             QPointer<ZSignatureController> s(screen);
             QTimer::singleShot(400, [s] {
                 if (s)
                     pos::tap(s->submitBtn());
             });
         }, 60},
        {QStringLiteral("SuccessViewController"),
         [](ViewController* vc) {
             auto* receipt = static_cast<SuccessViewController*>(vc);
             // The signature and the SMS row, as the merchant scrolls down to them.
             if (auto* bar = receipt->scrollView() ? receipt->scrollView()->verticalScrollBar() : nullptr)
                 bar->setValue(bar->maximum());
             pos::retypeText(receipt->phoneField(), kReceiptPhone);
             QPointer<SuccessViewController> r(receipt);
             QTimer::singleShot(400, [r] {
                 if (r && r->sendMsgCell())
                     pos::tap(r->sendMsgCell()->btnSend());
             });
         }, 60},
        {QStringLiteral("PopupViewController"), nullptr},
    };
    pos::Walkthrough::add(sale);
}

} // namespace sale
