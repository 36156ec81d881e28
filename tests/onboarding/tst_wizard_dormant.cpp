// The face-sign wizard is dormant: the running app has no way into it. The
// app starts with every area's screens registered and the wizard's screens
// watched; a first login through the live login screen, every tile and bar
// item of the home, and every tile of the settings grid are used, and no
// wizard screen is ever made or shown.
#include "AppDelegate.h"
#include "AppSetup.h"
#include "BackendPeer.h"
#include "DefaultMessage.h"
#include "FirstSheetViewController.h"
#include "InterviewTwoViewController.h"
#include "LoginController.h"
#include "OnboardingScreens.h"
#include "OptionViewController.h"
#include "PlaceholderViewController.h"
#include "PopupViewController.h"
#include "RecordsSetup.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "WithdrawalScreens.h"
#include "Window.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

namespace {
// Names of the wizard's screens. initTestCase registers each name again with a counting
// placeholder factory, and the final checks look for each name in made and shown.
const QStringList kWizardScreens{
    QStringLiteral("InterviewViewController"),          QStringLiteral("InterviewOneViewController"),
    QStringLiteral("ChangeMobileNumberViewController"), QStringLiteral("PersonalIdentificationNumberViewController"),
    QStringLiteral("IndividualViewController"),         QStringLiteral("InterviewStepThreeViewController"),
    QStringLiteral("ImagePickerViewController"),        QStringLiteral("AlbumPickerViewController"),
    QStringLiteral("IndustryViewController"),           QStringLiteral("InterviewStepSixViewController"),
    QStringLiteral("CitySelectViewController"),         QStringLiteral("InterviewStepEightViewController"),
    QStringLiteral("InterviewThreeViewController"),     QStringLiteral("InterviewStepNineViewController"),
};
} // namespace

// One app run spans both test functions, so made and shown collect over the whole run. The second
// test's final checks therefore also cover the first login.
class TstWizardDormant : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // The placeholder factories append here each time one of the names is asked for. It stays
    // empty only if the registry never built a wizard screen.
    QStringList made;  // wizard screens asked of the registry
    QStringList shown; // class names of every screen that appeared

    AppDelegate* app() { return AppDelegate::shared(); }
    // The login stack is the window's root controller, and the login screen is the first
    // controller on it.
    NavigationController* loginNav() { return qobject_cast<NavigationController*>(app()->window()->rootViewController()); }
    LoginController* login() { return qobject_cast<LoginController*>(loginNav()->viewControllers().value(0)); }

    // Returns the app to a quiet state before the next step.
    void settle()
    {
        // A HUD means a request is still under way, so the wait allows up to 15 s for all HUDs to
        // go.
        QVERIFY(QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 15000));
        QTest::qWait(100);
        // Presses the first button of every visible alert, so an alert left open cannot block the
        // next tap.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
                a->buttonAtIndex(0)->click();
    }
    // Closes what the home stack presents and goes back to the home.
    void backHome()
    {
        // A QVERIFY that fails inside this void helper only returns from the helper; the caller
        // keeps going and the test is still marked failed.
        settle();
        NavigationController* nav = app()->zNaviController();
        QVERIFY(nav);
        // At most five rounds, to undo nested presentations. Popup boxes are confirmed with their
        // OK button, and anything else is dismissed outright.
        for (int i = 0; i < 5 && nav->presentedViewController(); ++i) {
            if (auto* box = qobject_cast<PopupViewController*>(nav->presentedViewController()))
                box->okButton()->click();
            else if (nav->presentedViewController())
                nav->dismissViewControllerAnimated(false);
            QTest::qWait(300);
        }
        // Whatever the five rounds left, nothing may stay presented.
        QTRY_VERIFY(!nav->presentedViewController());
        // Drops pushed screens, then waits for the root to report that it has appeared.
        nav->popToRootViewControllerAnimated(false);
        QTRY_VERIFY(nav->topViewController() && nav->topViewController()->isAppeared());
        settle();
    }
    // Only fills in the fields and taps login, with a fixed password. Callers wait for the outcome
    // themselves through home() or the login stack's top.
    void logIn(const QString& mobile)
    {
        QTRY_VERIFY(login() && login()->isAppeared());
        login()->userIdField()->setText(mobile);
        login()->userPassField()->setText(QStringLiteral("pass1234"));
        login()->loginButton()->click();
    }
    // Polls for up to 15 s for a home screen with a loaded view at the bottom of the app's main
    // stack. On timeout the wait's result is ignored and null is returned, so callers QVERIFY it.
    FirstSheetViewController* home()
    {
        FirstSheetViewController* h = nullptr;
        (void)QTest::qWaitFor([&] {
            return app()->zNaviController()
                && (h = qobject_cast<FirstSheetViewController*>(app()->zNaviController()->viewControllers().value(0)))
                && h->isViewLoaded();
        }, 15000);
        return h;
    }

private slots:
    void initTestCase()
    {
        // Starts the simulated back end that the live login talks to.
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        QVERIFY(env->startSim());
        // Every area as the app registers it at start-up.
        app::registerAppCore();
        records::registerRecords();
        withdrawal::registerScreens();
        onboarding::registerScreens();
        // Confirms the onboarding area did register the wizard, so the wizard is reachable by name
        // in this run.
        QVERIFY(ScreenRegistry::has(QStringLiteral("InterviewViewController")));
        for (const QString& name : kWizardScreens)
            ScreenRegistry::registerScreen(name, [this, name] {
                made << name;
                return new PlaceholderViewController(name, name);
            });
        // Called for every controller that appears, anywhere in the app.
        ViewController::setAppearanceObserver([this](ViewController* vc) {
            shown << QString::fromLatin1(vc->metaObject()->className());
            if (auto* p = qobject_cast<PlaceholderViewController*>(vc))
                shown << p->standsFor();
        });
        // Marks a first install, then restarts the app so that start-up runs with the
        // registrations and observer above in place.
        pos::Settings::shared().setValue(QStringLiteral("isFirstInstall"), true);
        app()->tearDown();
        app()->application();
    }
    void cleanupTestCase()
    {
        // Cleared before teardown so the lambda capturing this is not called while the app closes.
        ViewController::setAppearanceObserver({});
        app()->tearDown();
    }

    void firstLoginThroughTheLiveLogin()
    {
        // "13800000001": first login, registration not done.
        logIn(QStringLiteral("13800000001"));
        // The screen that follows the first login is whatever replaces the login screen on top of
        // the login stack.
        ViewController* agreement = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            agreement = loginNav()->topViewController();
            return agreement && agreement != login() && agreement->isAppeared();
        }, 15000));
        // Read to the end, ticked, continued.
        if (auto* page = qobject_cast<InterviewTwoViewController*>(agreement)) {
            QScrollBar* bar = page->webView()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTRY_VERIFY(page->isReachBottom() == 1);
            page->agreeButtonAction();
            QTRY_VERIFY(page->isAgreeMent() == 1);
            page->nextButtonAction();
        } else if (auto* standIn = qobject_cast<PlaceholderViewController*>(agreement)) {
            // A placeholder is continued through its continueButton, if it has one.
            if (auto* agree = standIn->view()->findChild<QPushButton*>(QStringLiteral("continueButton")))
                agree->click();
        }
        FirstSheetViewController* h = home();
        QVERIFY(h);
        {
            // A home screen that exists is not enough; it must have appeared before the start-up
            // box is handled.
            QTRY_VERIFY(h->isAppeared());
            // The start-up box of a merchant whose registration is not done leads to the live registration.
            backHome();
        }
        // On failure the message lists every wizard name that was requested.
        QVERIFY2(made.isEmpty(), qPrintable(made.join(QLatin1Char(','))));
    }

    void everyHomeTileAndSettingsTile()
    {
        // Leaves the first login's session. The old main stack is dismissed and forgotten, and the
        // default message values are reset, so the next login starts clean.
        if (app()->zNaviController()) {
            app()->zNaviController()->dismissViewControllerAnimated(false);
            // The dismissed stack goes away; the next login makes a new one.
            app()->setZNaviController(nullptr);
            resetValueOfDefaultMessage();
        }
        // Brings the login screen back to the top of the login stack.
        loginNav()->popToRootViewControllerAnimated(false);
        QTRY_VERIFY(login() && login()->isAppeared());
        // "13800000000": an approved merchant, every tile proceeds.
        logIn(QStringLiteral("13800000000"));
        FirstSheetViewController* h = home();
        QVERIFY(h);
        QTRY_VERIFY(h->isAppeared());
        backHome();
        // Tiles are counted after the home has settled. At least nine are expected.
        const int tiles = h->tiles().size();
        QVERIFY(tiles >= 9);
        for (int i = 0; i < tiles; ++i) {
            // Each tile is tapped, given 300 ms to open whatever it leads to, then closed again by
            // returning home.
            h->tiles().at(i)->click();
            QTest::qWait(300);
            backHome();
        }
        // Both bar items are tapped in turn, with a return home after each.
        h->leftBarItemAction();
        backHome();
        h->rightItemAction();
        backHome();
        // The option button should push the settings grid; the wait allows up to 10 s for it to be
        // on top and appeared.
        h->optionBtnAction();
        OptionViewController* settings = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            return (settings = qobject_cast<OptionViewController*>(app()->zNaviController()->topViewController()))
                && settings->isAppeared();
        }, 10000));
        // Every tile but the last (logout, which ends the session).
        for (int i = 0; i + 1 < settings->tiles().size(); ++i) {
            settings->tiles().at(i)->click();
            QTest::qWait(300);
            settle();
            NavigationController* nav = app()->zNaviController();
            if (nav->presentedViewController())
                nav->dismissViewControllerAnimated(false);
            QTRY_VERIFY(!nav->presentedViewController());
            nav->popToViewController(settings, false);
            QTRY_VERIFY(settings->isAppeared());
        }
        // Logout comes last because it ends the session.
        settings->tiles().last()->click();
        QTest::qWait(300);
        settle();
        QVERIFY2(made.isEmpty(), qPrintable(made.join(QLatin1Char(','))));
        for (const QString& name : kWizardScreens)
            QVERIFY2(!shown.contains(name), qPrintable(name));
        // The app did show screens all along: the watch works.
        QVERIFY(shown.contains(QStringLiteral("FirstSheetViewController")));
        QVERIFY(shown.contains(QStringLiteral("OptionViewController")));
    }
};

QTEST_MAIN(TstWizardDormant)
#include "tst_wizard_dormant.moc"
