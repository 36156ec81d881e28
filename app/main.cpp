// The app: wires the libraries and starts the application delegate, or runs a walkthrough.
#include "AppDelegate.h"
#include "AlertDelegate.h"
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
#include "SaleScreens.h"
#include "QDMSwiper.h"
#include "ReaderDriverWiring.h"
#include "RecordsSetup.h"
#include "SaleUiApp.h"
#include "PopupAction.h"
#include "Settings.h"
#include "TerminalScreens.h"
#include "TransactionUi.h"
#include "Walkthrough.h"
#include "WithdrawalScreens.h"
#include "ZAlertView.h"
#include "ZAppInitializer.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <cstdio>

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

int main(int argc, char** argv)
{
    // Without a display (a server, a terminal), --help, the list and the
    // walkthroughs still run: offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qa(argc, argv);
    app::setupApplication(qa);
    app::registerAppCore();
    records::registerRecords();
    withdrawal::registerScreens();
    onboarding::registerScreens();
    wireLayers();
    sale::registerSaleScreens();
    readers::registerTerminalScreens();

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Merchant point of sale"));
    cli.addHelpOption();
    QCommandLineOption walk(QStringLiteral("walkthrough"), QStringLiteral("Run the named walkthrough."), QStringLiteral("NAME"));
    QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Save a PNG of each screen into DIR."), QStringLiteral("DIR"));
    QCommandLineOption list(QStringLiteral("list-walkthroughs"),
                            QStringLiteral("List the walkthroughs, the longest first: name, a tab, what it shows."));
    cli.addOptions({walk, shots, list});
    // Every command-line error exits 2, a missing option value and an
    // unknown option included (the parser's own handling would exit 1).
    if (!cli.parse(qa.arguments())) {
        std::fprintf(stderr, "pos: %s (see --help)\n", qPrintable(cli.errorText()));
        return 2;
    }
    if (cli.isSet(QStringLiteral("help")) || cli.optionNames().contains(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(cli.helpText()), stdout);
        return 0;
    }

    if (!cli.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "pos: unexpected argument \"%s\" (see --help)\n", qPrintable(cli.positionalArguments().first()));
        return 2;
    }
    if (cli.isSet(shots) && !cli.isSet(walk)) {
        std::fprintf(stderr, "pos: --shots needs --walkthrough NAME (see --help)\n");
        return 2;
    }
    // A settings file that cannot be read or is malformed: said on the terminal too.
    if (const QString problem = pos::Settings::shared().problem(); !problem.isEmpty())
        std::fprintf(stderr, "pos: %s\n", qPrintable(problem));
    if (cli.isSet(list)) {
        for (const auto& n : pos::Walkthrough::namesLongestFirst())
            std::printf("%s\t%s\n", qPrintable(n), qPrintable(pos::Walkthrough::description(n)));
        return 0;
    }
    QObject::connect(&qa, &QCoreApplication::aboutToQuit, [] { AppDelegate::shared()->applicationWillTerminate(); });
    if (cli.isSet(walk)) {
        if (!pos::Walkthrough::start(cli.value(walk), cli.value(shots)))
            return 2;
        return qa.exec();
    }
    AppDelegate::shared()->application();
    return qa.exec();
}
