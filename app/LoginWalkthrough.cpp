#include "LoginWalkthrough.h"
#include "AppDelegate.h"
#include "Gestures.h"
#include "LoginController.h"
#include "Settings.h"
#include "Walkthrough.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace app {

namespace {
// The demo merchant of the simulated back end (approved, not a first login).
const QString kDemoMobile = QStringLiteral("13800000000");
const QString kDemoPassword = QStringLiteral("pass1234");

// A copy of the settings, so that the run leaves the user's own file alone;
// the guide was seen before, so the login is the first screen.
void useScratchSettings()
{
    static QTemporaryDir dir;
    const QString original = pos::Settings::defaultPath();
    const QString copy = dir.path() + QStringLiteral("/walkthrough-login.ini");
    QFile::remove(copy);
    if (QFile::exists(original))
        QFile::copy(original, copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    pos::Settings::useFile(copy);
    auto& s = pos::Settings::shared();
    s.setValue(QStringLiteral("isFirstInstall"), true);
    s.remove(QStringLiteral("mobile"));
    s.remove(QStringLiteral("isRememberPassword"));
}

void type(QLineEdit* field, const QString& text)
{
    if (!field)
        return;
    field->clear();
    pos::typeText(field, text);
}
} // namespace

void registerLoginWalkthrough()
{
    pos::Scenario login;
    login.name = QStringLiteral("login");
    login.description = QStringLiteral("launch, log in as the demo merchant %1 (update check, login request), reach the home").arg(kDemoMobile);
    login.length = 4;
    login.setup = [] {
        useScratchSettings();
        AppDelegate::shared()->application();
    };
    login.steps = {
        {QStringLiteral("LoginController"),
         [](ViewController* vc) {
             auto* screen = static_cast<LoginController*>(vc);
             type(screen->userIdField(), kDemoMobile);
             type(screen->userPassField(), kDemoPassword);
             pos::tap(screen->loginButton());
         }},
        {QStringLiteral("FirstSheetViewController"), nullptr},
    };
    pos::Walkthrough::add(login);
}

} // namespace app
