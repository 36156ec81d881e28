// Screens: appearance callbacks through pushes, pops and presentations; boxes
// over a screen leave its appearance alone.
#include "NavigationController.h"
#include "TestEnv.h"
#include "Window.h"

#include <QtTest>

namespace {
// Logs every lifecycle callback into the shared list as "name:event", so one list comparison
// checks the exact order across controllers. The orientation it reports is fixed when it is
// constructed.
class Probe : public ViewController {
public:
    // The log pointer is kept, not owned. Each test declares its list before the window, so the
    // list is destroyed after it.
    explicit Probe(QString name, QStringList* log, Orientation o = Orientation::Portrait)
        : m_name(std::move(name)), m_log(log), m_o(o) {}
    Orientation supportedInterfaceOrientations() const override { return m_o; }
    void viewDidLoad() override { *m_log << m_name + QStringLiteral(":load"); }
    void viewWillAppear(bool) override { *m_log << m_name + QStringLiteral(":willAppear"); }
    void viewDidAppear(bool) override { *m_log << m_name + QStringLiteral(":didAppear"); }
    void viewWillDisappear(bool) override { *m_log << m_name + QStringLiteral(":willDisappear"); }
    void viewDidDisappear(bool) override { *m_log << m_name + QStringLiteral(":didDisappear"); }
    QString m_name;
    QStringList* m_log;
    Orientation m_o;
};
} // namespace

class TstScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // One environment is made before the first test slot and lives as long as the test object.
    void initTestCase() { env = std::make_unique<TestEnv>(); }

    void pushPopAndPresent()
    {
        QStringList log;
        Window w;
        auto* a = new Probe(QStringLiteral("A"), &log);
        auto* nav = new NavigationController(a);
        w.setRootViewController(nav);
        w.makeKeyAndVisible();
        // Setting the root and showing the window together give A one load and one appearance, in
        // that order.
        QCOMPARE(log, (QStringList{"A:load", "A:willAppear", "A:didAppear"}));

        log.clear();
        auto* b = new Probe(QStringLiteral("B"), &log);
        nav->pushViewController(b, true);
        // A push interleaves the two controllers: A is told first, then B loads and will-appear.
        // Each did-callback follows its will-callback. Even animated, every callback is logged by
        // the time the push returns.
        QCOMPARE(log, (QStringList{"A:willDisappear", "B:load", "B:willAppear", "A:didDisappear", "B:didAppear"}));
        QCOMPARE(w.topVisibleViewController(), b);
        QCOMPARE(b->navigationController(), nav);

        log.clear();
        auto* box = new Probe(QStringLiteral("Box"), &log);
        // An over-current-context box logs only its own callbacks. B gets no disappear calls and
        // its view stays on screen.
        b->presentViewController(box, false, {}, PresentationStyle::OverCurrentContext);
        QCOMPARE(log, (QStringList{"Box:load", "Box:willAppear", "Box:didAppear"}));
        QVERIFY(b->view()->isVisible()); // still seen under the box
        // A second box while one is up is refused.
        QPointer<Probe> second = new Probe(QStringLiteral("Box2"), &log);
        // The refused presentation leaves the first box in place. QPointer becomes null if the
        // refused box is deleted elsewhere, and deleting a null pointer does nothing.
        b->presentViewController(second, false, {}, PresentationStyle::OverCurrentContext);
        QCOMPARE(nav->presentedViewController(), box);
        delete second;

        log.clear();
        bool done = false;
        // The callbacks are logged at once, but the completion may come later. QTRY_VERIFY keeps
        // the event loop turning until it runs.
        box->dismissViewControllerAnimated(false, [&] { done = true; });
        QCOMPARE(log, (QStringList{"Box:willDisappear", "Box:didDisappear"}));
        QTRY_VERIFY(done);

        log.clear();
        // Unlike the box, a full-screen presentation takes B off screen. Its landscape-only
        // support turns the window, and the view is sized to match, as checked below.
        auto* full = new Probe(QStringLiteral("Full"), &log, Orientation::Landscape);
        b->presentViewController(full, false);
        QCOMPARE(log, (QStringList{"B:willDisappear", "Full:load", "Full:willAppear", "B:didDisappear", "Full:didAppear"}));
        QCOMPARE(w.orientation(), Orientation::Landscape);
        QCOMPARE(full->view()->size(), QSize(667, 375));
        log.clear();
        // Dismissing brings B back through its appear callbacks, and the window returns to B's
        // portrait orientation.
        full->dismissViewControllerAnimated(false);
        QCOMPARE(log, (QStringList{"Full:willDisappear", "B:willAppear", "Full:didDisappear", "B:didAppear"}));
        QCOMPARE(w.orientation(), Orientation::Portrait);

        log.clear();
        auto* c = new Probe(QStringLiteral("C"), &log);
        nav->pushViewController(c, false);
        log.clear();
        // With A, B and C stacked, the pop returns the two removed controllers. Only C, the one on
        // screen, gets disappear callbacks; B gets none.
        const auto popped = nav->popToRootViewControllerAnimated(false);
        QCOMPARE(popped.size(), 2);
        QCOMPARE(log, (QStringList{"C:willDisappear", "A:willAppear", "C:didDisappear", "A:didAppear"}));
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void setViewControllersReplacesTheStack()
    {
        QStringList log;
        Window w;
        auto* nav = new NavigationController(new Probe(QStringLiteral("A"), &log));
        w.setRootViewController(nav);
        auto* x = new Probe(QStringLiteral("X"), &log);
        auto* y = new Probe(QStringLiteral("Y"), &log);
        // The list replaces A outright. Its last element becomes the top and has appeared, with no
        // animation.
        nav->setViewControllers({x, y}, false);
        QCOMPARE(nav->topViewController(), y);
        QVERIFY(y->isAppeared());
        // Popping to index 0 removes only y and leaves x on top.
        QCOMPARE(nav->popToIndex(0, false).size(), 1);
        QCOMPARE(nav->topViewController(), x);
    }
};

QTEST_MAIN(TstScreens)
#include "tst_screens.moc"
