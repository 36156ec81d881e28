// The app: wires the libraries and starts the application delegate, or runs a walkthrough.
#include "AppDelegate.h"
#include "AppSetup.h"
#include "Clock.h"
#include "FirstSheetViewController.h"
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "SaleScreens.h"
#include "QDMSwiper.h"
#include "SaleUi.h"
#include "TransactionUi.h"
#include "Walkthrough.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <cstdio>

namespace {
// The reader layer and the payment engine reach the screens through hooks.
void wireLayers()
{
    TransactionUi::installAppDefaults();
    QDMSwiper::registerReaderType();
    SaleUi::installAppDefaults();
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
    FirstSheetViewController::setDisconnectSwiper([] { JNSwiperService::sharedInstance()->disConnectSwiper(); });
}
} // namespace

int main(int argc, char** argv)
{
    QApplication qa(argc, argv);
    app::setupApplication(qa);
    app::registerAppCore();
    wireLayers();
    sale::registerSaleScreens();

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Merchant point of sale"));
    cli.addHelpOption();
    QCommandLineOption walk(QStringLiteral("walkthrough"), QStringLiteral("Run the named walkthrough."), QStringLiteral("NAME"));
    QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Save a PNG of each screen into DIR."), QStringLiteral("DIR"));
    QCommandLineOption list(QStringLiteral("list-walkthroughs"), QStringLiteral("List the walkthroughs; the longest first."));
    cli.addOptions({walk, shots, list});
    cli.process(qa);

    if (cli.isSet(list)) {
        std::printf("%s\n", qPrintable(pos::Walkthrough::longest()));
        for (const auto& n : pos::Walkthrough::names())
            std::printf("%s\n", qPrintable(n));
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
