/*
 * Registers the "login" walkthrough, a scripted run that starts the app as a first launch, passes
 * the guide, logs in as the demo merchant and ends on the home screen. Each step pairs a screen's
 * class name with the action run on it, and the home step has no action. The two start functions
 * clear remembered settings and then launch the app. logInAs builds the login screen's action.
 */
#include "LoginWalkthrough.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "Gestures.h"
#include "LoginController.h"
#include "Settings.h"
#include "Walkthrough.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace {
// The demo merchant of the simulated back end (approved, not a first login).
const QString kDemoMobile = QStringLiteral("13800000000");
const QString kDemoPassword = QStringLiteral("pass1234");
} // namespace

void startFirstLaunch()
{
    // Removing the remembered mobile as well as the remembered-password flag gives the login
    // screen no merchant to fill in.
    useScratchSettings(true);
    auto& s = pos::Settings::shared();
    s.remove(QStringLiteral("mobile"));
    s.remove(QStringLiteral("isRememberPassword"));
    AppDelegate::shared()->application();
}

void startAfterGuide()
{
    useScratchSettings(false);
    pos::Settings::shared().remove(QStringLiteral("isRememberPassword"));
    AppDelegate::shared()->application();
}

std::function<void(ViewController*)> logInAs(const QString& mobile, const QString& password)
{
    return [mobile, password](ViewController* vc) {
        // The cast holds because this step is only attached to the "LoginController" entry. Mobile
        // and password are captured by value, so the step stays valid after logInAs returns.
        auto* screen = static_cast<LoginController*>(vc);
        pos::retypeText(screen->userIdField(), mobile);
        pos::retypeText(screen->userPassField(), password);
        pos::tap(screen->loginButton());
    };
}

void registerLoginWalkthrough()
{
    pos::Scenario login;
    login.name = QStringLiteral("login");
    login.description = QStringLiteral("first launch through the guide, log in as the demo merchant %1 (update check, login request), reach the home").arg(kDemoMobile);
    login.length = 4;
    login.setup = startFirstLaunch;
    login.steps = {
        {QStringLiteral("GuideViewController"), walkThroughGuide},
        {QStringLiteral("LoginController"), logInAs(kDemoMobile, kDemoPassword)},
        {QStringLiteral("FirstSheetViewController"), nullptr},
    };
    pos::Walkthrough::add(login);
}

} // namespace app
