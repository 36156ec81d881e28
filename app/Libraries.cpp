#include "Libraries.h"
#include "AlertDelegate.h"
#include "AppSetup.h"
#include "AppleAudioInstall.h"
#include "AudioSession.h"
#include "Clock.h"
#include "FirstSheetViewController.h"
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "OnboardingScreens.h"
#include "QDMSwiper.h"
#include "ReaderDriverWiring.h"
#include "RecordsSetup.h"
#include "SaleScreens.h"
#include "SaleUiApp.h"
#include "ScreenRegistry.h"
#include "TerminalScreens.h"
#include "Walkthrough.h"
#include "WithdrawalScreens.h"
#include "ZAlertView.h"
#include "ZAppInitializer.h"
#include "ZUIAction.h"

#include <QPointer>

namespace {
// The reader layer and the payment engine reach the screens through hooks.
void wireLayers()
{
    app::wireEngine();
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
    // From here a screen opened by name that is missing is a mistake of the
    // build: a walkthrough that meets one fails.
    pos::Walkthrough::setFaultCheck([] { return ScreenRegistry::takeMisses(); });
}

} // namespace app
