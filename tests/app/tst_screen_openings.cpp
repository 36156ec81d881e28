// Every screen the app opens by class name, with the libraries registered as
// the app's own build registers them and no stand-in of the test's own: each
// opening in an opener's own table gets a screen of the class it names that
// offers the operations its opener calls, and nothing is logged as missing.
// Then what a miss does once every library is registered: an error in the
// log, never a silent stand-in, and a failed walkthrough or test case.
#include "ApplyFinancialSuccessViewController.h"
#include "FirstSheetViewController.h"
#include "Libraries.h"
#include "LoginController.h"
#include "LoginViewController.h"
#include "MyAccountViewController.h"
#include "MyViewController.h"
#include "NavigationController.h"
#include "PopupViewController.h"
#include "RegisterPhaseTwoViewController.h"
#include "ReviewResultScreens.h"
#include "ScreenContracts.h"
#include "ScreenFixture.h"
#include "ScreenRegistry.h"
#include "SuccessViewController.h"
#include "TabBarViewController.h"
#include "TestEnv.h"
#include "Walkthrough.h"
#include "Window.h"
#include "WizardFlow.h"
#include "ZCalculatorController.h"

#include <QMutex>
#include <QtTest>
#include <span>

namespace {
// Every screen that opens others by class name, with its table of them.
struct Opener {
    const char* name;
    std::span<const ScreenOpening> openings;
};
const Opener kOpeners[] = {
    {"login", LoginController::kOpenings},
    {"home", FirstSheetViewController::kOpenings},
    {"account hub", MyAccountViewController::kOpenings},
    {"second login", LoginViewController::kOpenings},
    {"tab shell", TabBarViewController::kOpenings},
    {"account tab", MyViewController::kOpenings},
    {"amount screen", ZCalculatorController::kOpenings},
    {"receipt", SuccessViewController::kOpenings},
    {"review under way", NowCheckingController::kOpenings},
    {"rejected review", NotPassCheckingViewController::kOpenings},
    // The resubmission opens the same, as the registration's subclass.
    {"registration", RegisterPhaseTwoViewController::kOpenings},
    {"withdrawal result", ApplyFinancialSuccessViewController::kOpenings},
    {"face-sign wizard", wizard::kOpenings},
};

// What the app logs while the cases run, warnings and worse of the app core.
QMutex logLock;
QStringList appErrors;
QtMessageHandler previousHandler = nullptr;
void keepAppErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category && QByteArray(context.category) == "pos.app") {
        QMutexLocker lock(&logLock);
        appErrors << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
QStringList takeAppErrors()
{
    QMutexLocker lock(&logLock);
    return std::exchange(appErrors, {});
}

// A screen that offers none of the contracts.
class BareScreen : public ViewController {
    Q_OBJECT
};
} // namespace

class TstScreenOpenings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> walkWindow;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY(!ScreenRegistry::everyLibraryRegistered());
        app::registerEveryLibrary();
        QVERIFY(ScreenRegistry::everyLibraryRegistered());
        ScreenRegistry::registerScreen(QStringLiteral("BareScreen"), [] { return new BareScreen; });
        previousHandler = qInstallMessageHandler(keepAppErrors);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() { takeAppErrors(); }
    void cleanup()
    {
        ScreenFixture::checkNoScreenMissed();
        walkWindow.reset();
    }

    void everyOpeningReachesItsScreen_data()
    {
        QTest::addColumn<int>("opener");
        QTest::addColumn<int>("opening");
        for (int i = 0; i < int(std::size(kOpeners)); ++i)
            for (int j = 0; j < int(kOpeners[i].openings.size()); ++j)
                QTest::addRow("%s: %s", kOpeners[i].name, kOpeners[i].openings[j].className) << i << j;
    }
    void everyOpeningReachesItsScreen()
    {
        QFETCH(int, opener);
        QFETCH(int, opening);
        const ScreenOpening& o = kOpeners[opener].openings[opening];
        std::unique_ptr<ViewController> screen(o.create());
        QVERIFY2(screen, "no screen, or one without the operations its opener calls");
        QCOMPARE(screen->metaObject()->className(), o.className);
        QCOMPARE(takeAppErrors(), QStringList());
    }

    // Once every library is registered, a miss is an error in the log and is
    // kept for the run to answer for; the opener's own fall-back is then its
    // business, but it is never silent.
    void aMissIsAnErrorInTheLog()
    {
        QVERIFY(!ScreenRegistry::create(QStringLiteral("NoSuchViewController")));
        QStringList errors = takeAppErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("NoSuchViewController")), qPrintable(errors[0]));
        QCOMPARE(ScreenRegistry::takeMisses(), errors);

        QVERIFY((!ScreenRegistry::createOffering<TitledScreen, ReaderConnectScreen>(QStringLiteral("BareScreen"))));
        errors = takeAppErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("BareScreen")) && errors[0].contains(QStringLiteral("TitledScreen"))
                     && errors[0].contains(QStringLiteral("ReaderConnectScreen")),
                 qPrintable(errors[0]));
        QCOMPARE(ScreenRegistry::takeMisses(), errors);

        // A build that has not registered every library (a test of one area)
        // keeps its stand-ins without an error, and nothing is kept.
        ScreenRegistry::setEveryLibraryRegistered(false);
        QVERIFY(!ScreenRegistry::create(QStringLiteral("NoSuchViewController")));
        QVERIFY(!ScreenRegistry::createOffering<TitledScreen>(QStringLiteral("BareScreen")));
        ScreenRegistry::setEveryLibraryRegistered(true);
        QCOMPARE(takeAppErrors(), QStringList());
        QCOMPARE(ScreenRegistry::takeMisses(), QStringList());
    }

    // A walkthrough that met a miss on its way fails, even when it reached
    // its last screen; one that met none ends 0.
    void aWalkthroughThatMissesAScreenFails_data()
    {
        QTest::addColumn<QString>("miss"); // "", "unregistered", "lacking"
        QTest::addColumn<int>("code");
        QTest::newRow("nothing missed") << "" << 0;
        QTest::newRow("a class nobody registered") << "unregistered" << 1;
        QTest::newRow("a screen without what its opener calls") << "lacking" << 1;
    }
    void aWalkthroughThatMissesAScreenFails()
    {
        QFETCH(QString, miss);
        QFETCH(int, code);
        pos::Scenario s;
        s.name = QStringLiteral("opening test");
        s.setup = [this, miss] {
            if (miss == QLatin1String("unregistered"))
                delete ScreenRegistry::create(QStringLiteral("NoSuchViewController"));
            else if (miss == QLatin1String("lacking"))
                delete ScreenRegistry::createOffering<TitledScreen>(QStringLiteral("BareScreen"));
            walkWindow = std::make_unique<Window>();
            walkWindow->setRootViewController(new NavigationController(new BareScreen));
            walkWindow->makeKeyAndVisible();
        };
        s.steps = {{QStringLiteral("BareScreen"), nullptr}};
        pos::Walkthrough::add(s);
        QVERIFY(pos::Walkthrough::start(s.name, QString()));
        // The run ends the application's event loop with its exit code.
        QCOMPARE(QCoreApplication::exec(), code);
        takeAppErrors();
    }

    // No walkthrough takes a stand-in page for the screen it waits for.
    void noWalkthroughStepAcceptsAStandIn()
    {
        for (const QString& name : pos::Walkthrough::names()) {
            const auto scenario = pos::Walkthrough::find(name);
            QVERIFY(scenario);
            for (const pos::WalkStep& step : scenario->steps)
                QVERIFY2(!step.screen.split(QLatin1Char('|')).contains(QStringLiteral("PlaceholderViewController")),
                         qPrintable(name + QStringLiteral(": ") + step.screen));
        }
    }

    // A walkthrough step that answers a box copes with a box of one button:
    // a failed login puts one where the step expected a question, and the run
    // must then stop on it with its name rather than crash.
    void boxStepsTakeABoxOfOneButton()
    {
        int steps = 0;
        for (const QString& name : pos::Walkthrough::names()) {
            const auto scenario = pos::Walkthrough::find(name);
            QVERIFY(scenario);
            for (const pos::WalkStep& step : scenario->steps) {
                if (!step.action || !step.screen.split(QLatin1Char('|')).contains(QStringLiteral("PopupViewController")))
                    continue;
                ++steps;
                auto* box = new PopupViewController(QStringLiteral("提示"), QStringLiteral("服务器连接失败, 请稍后重试"),
                                                    QStringLiteral("确定"), QString(), {}, {});
                QPointer<PopupViewController> guard(box);
                box->view();
                QVERIFY(!box->cancelButton());
                step.action(box);
                delete guard.data();
            }
        }
        QVERIFY(steps > 0);
    }

    // A case that missed a screen fails through the shared fixture.
    void aCaseThatMissesAScreenFails()
    {
        ScreenFixture fixture;
        QVERIFY(!ScreenRegistry::create(QStringLiteral("NoSuchViewController")));
        takeAppErrors();
        QEXPECT_FAIL("", "the case opened a screen that no library registered", Continue);
    }
};

QTEST_MAIN(TstScreenOpenings)
#include "tst_screen_openings.moc"
