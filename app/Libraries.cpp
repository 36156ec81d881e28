#include "Libraries.h"
#include "AlertDelegate.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "AppleAudioInstall.h"
#include "AudioSession.h"
#include "AutoSettingFee.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "FirstSheetViewController.h"
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "OnboardingScreens.h"
#include "PopupAction.h"
#include "QDMSwiper.h"
#include "ReaderDriverWiring.h"
#include "RecordsSetup.h"
#include "SaleScreens.h"
#include "SaleUiApp.h"
#include "ScreenRegistry.h"
#include "TerminalScreens.h"
#include "TransactionUi.h"
#include "WithdrawalScreens.h"
#include "ZAlertView.h"
#include "ZAppInitializer.h"
#include "ZUIAction.h"

#include <QPointer>

namespace {
// The payment engine links no screens: its busy indicator, boxes and merchant
// data are these.
void wireEngine()
{
    auto& ui = TransactionUi::shared();
    ui.dismissHUD = [] { ZUIAction::dismissHUD(); };
    ui.showAlert = [](const QString& title, const QString& message, const QString& button) {
        ZUIAction::showAlertWithTitle(title, message, QString(), button);
    };
    ui.popup = [](const QString& title, const QString& message, const QString& button) {
        PopupAction::popupWithTitle(title, message, button, QString(), nullptr, nullptr, nullptr);
    };
    ui.merchantIdentifier = [] { return DefaultMessage::shareDefaultMessage()->shopperid(); };
    TransactionUi::installReaderDefaults();
    AutoSettingFee::setTariffContext([] { return AppDelegate::shared()->managedObjectContext(); });
}

// The reader layer and the payment engine reach the screens through hooks.
void wireLayers()
{
    wireEngine();
    QDMSwiper::registerReaderType();
    readers::wireReaderDriver();
    // An audio-jack reader type reaches its stack through the transport facade,
    // on the audio route the settings name (connected on first use).
    AudioSession::setCurrent(AudioSession::fromSettings());
    installAudioTransport();
    app::wireSaleUi();
    JNSwiperUtil::setHudHandler([](bool show) {
        if (show)
            ZUIAction::showDarkHUD();
        else
            ZUIAction::dismissHUD();
    });
    // A notice: an alert without buttons that goes by itself.
    JNSwiperUtil::setToastHandler([](const QString& title, const QString& msg, double seconds) {
        auto* alert = new ZAlertView(title, msg, QString(), {});
        if (!alert->showAlert()) {
            delete alert;
            return;
        }
        QPointer<ZAlertView> p(alert);
        pos::afterSeconds(seconds, alert, [p] {
            if (p) {
                p->dismissWithClickedButtonIndex(0, true);
                p->deleteLater();
            }
        });
    });
    ZAppInitializer::setDialogDelegateObtainer([] { AlertDelegate::sharedInstance(); });
    FirstSheetViewController::setDisconnectSwiper([] { JNSwiperService::sharedInstance()->disConnectSwiper(); });
}
} // namespace

namespace app {

void registerEveryLibrary()
{
    registerAppCore();
    records::registerRecords();
    withdrawal::registerScreens();
    onboarding::registerScreens();
    wireLayers();
    sale::registerSaleScreens();
    readers::registerTerminalScreens();
    ScreenRegistry::setEveryLibraryRegistered(true);
}

} // namespace app
