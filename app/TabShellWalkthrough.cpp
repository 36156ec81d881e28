#include "TabShellWalkthrough.h"
#include "AppSetup.h"
#include "Gestures.h"
#include "LoginViewController.h"
#include "MyViewController.h"
#include "Settings.h"
#include "TabBarController.h"
#include "TitleAndContentView.h"
#include "Walkthrough.h"
#include "Window.h"
#include "ZAppInitializer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace app {

namespace {
// The simulated back end's account that the older login logs in ("1111").
const QString kMobile = QStringLiteral("13900000000");
const QString kPassword = QStringLiteral("pass1234");

// Taps the tab with that title in the shell around `screen`.
void tapTab(ViewController* screen, const QString& title)
{
    for (ViewController* p = screen; p; p = p->parentViewController())
        if (auto* tabs = qobject_cast<TabBarController*>(p)) {
            for (TabBarButton* b : tabs->tabBar()->buttons())
                if (b->text() == title)
                    pos::tap(b);
            return;
        }
}

std::function<void(ViewController*)> tapTabStep(const QString& title)
{
    return [title](ViewController* vc) { tapTab(vc, title); };
}
} // namespace

void registerTabShellWalkthrough()
{
    pos::Scenario s;
    s.name = QStringLiteral("tabshell");
    s.description = QStringLiteral("the alternative start-up: second login as %1 (\"1111\"), the four tabs, the account tab's balance").arg(kMobile);
    s.length = 5;
    s.setup = [] {
        useScratchSettings(false);
        pos::Settings::shared().remove(QStringLiteral("mobile"));
        static QPointer<Window> window;
        delete window.data();
        window = new Window;
        ZAppInitializer::shareInstance()->appInitialize(window);
        // The initializer leaves showing the window to its caller.
        window->makeKeyAndVisible();
    };
    s.steps = {
        {QStringLiteral("LoginViewController"),
         [](ViewController* vc) {
             auto* login = static_cast<LoginViewController*>(vc);
             pos::retypeText(login->mobileTextField(), kMobile);
             pos::retypeText(login->passwordTextField(), kPassword);
             pos::tap(login->loginButton());
         }},
        {QStringLiteral("ZCalculatorController|PlaceholderViewController"), tapTabStep(QStringLiteral("提现"))},
        {QStringLiteral("WithDrawViewController|PlaceholderViewController"), tapTabStep(QStringLiteral("我"))},
        {QStringLiteral("MyViewController"),
         [](ViewController* vc) {
             auto* account = static_cast<MyViewController*>(vc);
             const QString zero = QStringLiteral("￥0.00");
             // Once the balance has arrived: its own picture, then the last tab.
             pos::whenReady(
                 account,
                 [account, zero] { return account->availableView()->contentLabel()->text() != zero; },
                 [account] {
                     pos::Walkthrough::snapshot();
                     tapTab(account, QStringLiteral("更多"));
                 });
         }},
        {QStringLiteral("SettingsViewController|PlaceholderViewController"), nullptr},
    };
    pos::Walkthrough::add(s);
}

} // namespace app
