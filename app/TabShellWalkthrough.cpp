#include "TabShellWalkthrough.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "PopupViewController.h"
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
#include <QTimer>

namespace app {

namespace {
// The simulated back end's account that the older login logs in ("1111").
const QString kMobile = QStringLiteral("13900000000");
const QString kPassword = QStringLiteral("pass1234");

// Taps the tab with that title in the shell the login presented.
void tapTab(const QString& title)
{
    auto* tabs = qobject_cast<TabBarController*>(AppDelegate::shared()->zTabBarController());
    if (!tabs)
        return;
    for (TabBarButton* b : tabs->tabBar()->buttons())
        if (b->text() == title)
            pos::tap(b);
}

// A box over the tab is closed first.
std::function<void(ViewController*)> tapTabStep(const QString& title)
{
    return [title](ViewController* vc) {
        if (qobject_cast<PopupViewController*>(vc)) {
            pos::tap(pos::findButton(vc->view(), QStringLiteral("确定")));
            // The tab's own picture, without the box, then on.
            QTimer::singleShot(300, [title] {
                pos::Walkthrough::snapshot();
                tapTab(title);
            });
            return;
        }
        tapTab(title);
    };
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
        // The amount screen may say that the merchant's review state is not
        // approved (this login does not carry it): the box is closed first.
        {QStringLiteral("PopupViewController|ZCalculatorController"), tapTabStep(QStringLiteral("提现"))},
        {QStringLiteral("WithDrawViewController"), tapTabStep(QStringLiteral("我"))},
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
                     tapTab(QStringLiteral("更多"));
                 });
         }},
        {QStringLiteral("SettingsViewController"), nullptr},
    };
    pos::Walkthrough::add(s);
}

} // namespace app
