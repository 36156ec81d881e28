/*
 * Gathers what the wizard's tests share around one Fixture, used in a fixed order: start() once,
 * to build the test environment, start the simulated host and register the onboarding screens;
 * then open() before each case; then close() after it. open() puts the clock scale back, empties
 * the back end's recorded requests and scripts, resets the shared default message with a merchant
 * profile that has same-day withdrawal closed, and shows a fresh window whose navigation stack
 * becomes the app delegate's. push(), hostedAlert() and tapHostedAlert() use nav and window, so
 * they work only between open() and close(). close() waits for busy indicators, dismisses system
 * alerts and tears the window down.
 */
#pragma once
// What the wizard's tests share: a window with a navigation stack, the
// simulated back end, the merchant's profile as the alternative login leaves
// it, and finders for the two kinds of alert.
#include "AppDelegate.h"
#include "BackendPeer.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "NavigationController.h"
#include "OnboardingScreens.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "Window.h"
#include "WizardFlow.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

namespace wizardtest {

// The system alert on screen, when there is one.
inline ZAlertView* systemAlert()
{
    // Scans every widget in the application rather than the fixture's window, so a visible alert
    // anywhere counts; the first one in Qt's widget order is returned.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            return a;
    return nullptr;
}

// Clicks the first button of every visible system alert, so that none is left over once the window
// is torn down.
inline void closeSystemAlerts()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            a->buttonAtIndex(0)->click();
}

// A profile as the alternative login fills it.
inline std::unique_ptr<ShopperinformModel> profile(const QString& openT0, const QJsonArray& feelist)
{
    // Every field has a fixed value except the same-day flag and the fee list, which the caller
    // chooses; open() passes "0" and one fee entry.
    auto p = std::make_unique<ShopperinformModel>();
    p->setOpenT0(openT0);
    p->setT0Fee(QStringLiteral("0.005"));
    p->setShopperLimit(QStringLiteral("50000"));
    p->setScompany(QStringLiteral("远川代理服务有限公司"));
    p->setAgentid(QStringLiteral("A0001"));
    p->setT0Type(QStringLiteral("1"));
    p->setT1Type(QStringLiteral("1"));
    p->setT0additionfee(QStringLiteral("0"));
    p->setT0topamount(QStringLiteral("50000"));
    p->setT0minamount(QStringLiteral("100"));
    p->setT0maxamount(QStringLiteral("20000"));
    p->setT0fixedamount(QStringLiteral("2"));
    p->setT1fee(QStringLiteral("0.0078"));
    p->setT1topamount(QStringLiteral("20"));
    p->setCardType(QStringLiteral("0"));
    p->setFeelist(feelist);
    return p;
}

class Fixture {
public:
    // Created by start() and kept for the fixture's lifetime; backend() reaches the simulated host
    // through it, so start() must have succeeded first.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    // Set by open() and handed to the window as its root; the fixture never deletes it itself.
    SignNavController* nav = nullptr;

    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }

    bool start()
    {
        // The same reply scale is written to the clock again by each open().
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        if (!env->startSim())
            return false;
        onboarding::registerScreens();
        return true;
    }
    void open()
    {
        pos::Clock::instance().setScale(TestEnv::kReplyScale);
        backend()->clearRequests();
        backend()->clearScripts();
        // Clears the shared default message before the profile goes in, so nothing set by an
        // earlier case stays behind.
        resetValueOfDefaultMessage();
        dm()->setShopperinform(profile(QStringLiteral("0"), QJsonArray{QJsonObject{{QStringLiteral("FEE"), QStringLiteral("0.0078")},
                                                                                   {QStringLiteral("TOP_AMOUNT"), QStringLiteral("20")}}}));
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Makes this stack the app delegate's, for code that navigates through the delegate;
        // close() unsets it before the window goes.
        AppDelegate::shared()->setZNaviController(nav);
    }
    bool close()
    {
        // Waits up to 10 s for the busy indicators to clear, but the teardown goes on either way;
        // the outcome only feeds the returned result.
        const bool settled = QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000);
        closeSystemAlerts();
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        // Runs pending deleteLater calls, so objects scheduled for deletion by the teardown are
        // gone before the indicator count is read again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // True only if the indicators cleared within the wait and none was left once the teardown
        // had run.
        return settled && ZUIAction::hudCount() == 0;
    }
    // Pushes a screen and waits until it has appeared.
    template <class T> T* push(T* screen, const std::shared_ptr<RegisterModel>& record = {})
    {
        // Only wizard steps take a record, and only when one is passed; any other screen ignores
        // the argument.
        if constexpr (std::is_base_of_v<WizardStep, T>)
            if (record)
                screen->setRegisterModel(record);
        nav->pushViewController(screen, false);
        // qFatal ends the whole test run, not only the current case.
        if (!QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return screen;
    }
    // The hosted alert on the top screen, when one is up (waits for it).
    ZAlertController* hostedAlert(int ms = 10000)
    {
        ZAlertController* a = nullptr;
        (void)QTest::qWaitFor([&] { return (a = qobject_cast<ZAlertController*>(window->topPresentedViewController())); }, ms);
        return a;
    }
    ZAlertView* plainAlert(int ms = 10000)
    {
        ZAlertView* a = nullptr;
        (void)QTest::qWaitFor([&] { return (a = systemAlert()); }, ms);
        return a;
    }
    // Taps the hosted alert's only button and waits for it to go.
    void tapHostedAlert()
    {
        // Does nothing when the top presented controller is not a hosted alert; the wait for it to
        // go is not checked.
        if (auto* a = qobject_cast<ZAlertController*>(window->topPresentedViewController())) {
            a->buttonAtIndex(0)->click();
            (void)QTest::qWaitFor([&] { return !qobject_cast<ZAlertController*>(window->topPresentedViewController()); }, 5000);
        }
    }
};

} // namespace wizardtest
