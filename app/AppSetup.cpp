/*
 * Wires the app together at startup and for walkthroughs. wireEngine fills TransactionUi's
 * callbacks with the app's HUD, alerts, popups and merchant identifier, and gives AutoSettingFee
 * access to the object store. setupApplication sets the names, the Fusion style and a CJK font.
 * registerAppCore registers the "launch" walkthrough along with the login and tab-shell
 * walkthroughs; "launch" runs on a scratch copy of the settings prepared by useScratchSettings.
 */
#include "AppSetup.h"
#include "AppDelegate.h"
#include "AutoSettingFee.h"
#include "DefaultMessage.h"
#include "PopupAction.h"
#include "TransactionUi.h"
#include "ZUIAction.h"
#include "GuideViewController.h"
#include "Gestures.h"
#include "LoginController.h"
#include "LoginWalkthrough.h"
#include "PagingScrollView.h"
#include "Settings.h"
#include "TabShellWalkthrough.h"
#include "Walkthrough.h"
#include "Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace app {

void wireEngine()
{
    auto& ui = TransactionUi::shared();
    // The lambdas look up their singletons when they are called, not when they are wired.
    ui.dismissHUD = [] { ZUIAction::dismissHUD(); };
    ui.showAlert = [](const QString& title, const QString& message, const QString& button) {
        ZUIAction::showAlertWithTitle(title, message, QString(), button);
    };
    ui.popup = [](const QString& title, const QString& message, const QString& button) {
        PopupAction::popupWithTitle(title, message, button, QString(), nullptr, nullptr, nullptr);
    };
    // The identifier is read at call time, so it follows whatever the latest login reply stored.
    ui.merchantIdentifier = [] { return DefaultMessage::shareDefaultMessage()->shopperid(); };
    TransactionUi::installReaderDefaults();
    // The store is handed over as a function, so it opens on the first tariff access, not here.
    AutoSettingFee::setTariffContext([] { return AppDelegate::shared()->managedObjectContext(); });
}

void setupApplication(QApplication& qa)
{
    qa.setApplicationName(QStringLiteral("POS"));
    qa.setOrganizationName(QStringLiteral("pos"));
    if (auto* style = QStyleFactory::create(QStringLiteral("Fusion")))
        qa.setStyle(style);
    // Every text of the app is Chinese: prefer a CJK family when one is installed.
    const QStringList families = QFontDatabase::families();
    // The first installed family in this order is used at 14 px; if none is installed, the default
    // font stays.
    for (const QString& f : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")}) {
        if (families.contains(f)) {
            QFont font(f);
            font.setPixelSize(14);
            qa.setFont(font);
            break;
        }
    }
}

// A walkthrough starts from a copy of the settings, so that a first launch can
// be shown without touching the user's own file.
void useScratchSettings(bool firstLaunch)
{
    // A static directory, so one temporary folder serves every walkthrough in the process.
    // QTemporaryDir removes it when the process ends.
    static QTemporaryDir dir;
    const QString original = pos::Settings::defaultPath();
    const QString copy = dir.path() + QStringLiteral("/walkthrough.ini");
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(copy);
    if (QFile::exists(original))
        QFile::copy(original, copy);
    // QFile::copy keeps the source's permissions; owner read and write are set so Settings can
    // write the copy.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    pos::Settings::useFile(copy);
    auto& s = pos::Settings::shared();
    // Nothing of a walkthrough lands outside its scratch folder: neither the
    // documents (object store, album) nor the demo password.
    s.setValue(QStringLiteral("paths/documents"), dir.path() + QStringLiteral("/Documents"));
    s.setValue(QStringLiteral("credentials/backend"), QStringLiteral("memory"));
    // Removing the flag makes AppDelegate::application show the guide; setting it to true sends
    // that launch to login.
    if (firstLaunch)
        s.remove(QStringLiteral("isFirstInstall"));
    else
        s.setValue(QStringLiteral("isFirstInstall"), true);
}

void walkThroughGuide(ViewController* vc)
{
    // The cast relies on the step table calling this only for the screen named
    // GuideViewController.
    auto* guide = static_cast<GuideViewController*>(vc);
    auto* content = guide->scrollView()->contentView();
    // Taps the pages guidePage1 to guidePage3 in order, then the 立即体验 button.
    for (int i = 1; i <= 3; ++i)
        pos::tap(pos::findByName(content, QStringLiteral("guidePage%1").arg(i)));
    pos::tap(pos::findButton(content, QStringLiteral("立即体验")));
}

void registerAppCore()
{
    pos::Scenario launch;
    launch.name = QStringLiteral("launch");
    launch.description = QStringLiteral("first launch: guide, 立即体验, login; second launch: login directly");
    launch.length = 3;
    launch.setup = [] {
        useScratchSettings(true);
        AppDelegate::shared()->application();
    };
    // Three steps to match `length`: the guide, a login screen that ends and restarts the app, and
    // a login screen with no action.
    launch.steps = {
        {QStringLiteral("GuideViewController"), walkThroughGuide},
        {QStringLiteral("LoginController"),
         [](ViewController*) {
             // The process ends and starts again: the guide is not shown twice.
             AppDelegate::shared()->applicationWillTerminate();
             AppDelegate::shared()->tearDown();
             AppDelegate::shared()->application();
         }},
        {QStringLiteral("LoginController"), nullptr},
    };
    pos::Walkthrough::add(launch);
    registerLoginWalkthrough();
    registerTabShellWalkthrough();
}

} // namespace app
