/*
 * Keeps a process-wide registry of scenarios and runs one of them through a Runner inside the
 * application's event loop. start checks the name and the shots folder, creates the Runner as a
 * child of the application and begins it on the next loop turn. begin runs the setup, and then a
 * 60 ms poll compares the class of the top visible screen with the current step's screen. The
 * appearance observer takes a picture 30 ms after each screen that is not a container appears. A
 * matched step acts 150 ms later, so its picture comes first. finish stops the poll, removes the
 * observer, adds any faults, prints the result and exits the application with the code.
 */
#include "Walkthrough.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "ViewController.h"
#include "Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace pos {

namespace {
QList<Scenario>& registry()
{
    static QList<Scenario> r;
    return r;
}

std::function<QStringList()>& faultCheck()
{
    static std::function<QStringList()> check;
    return check;
}
} // namespace

void Walkthrough::setFaultCheck(std::function<QStringList()> check)
{
    faultCheck() = std::move(check);
}

void Walkthrough::add(Scenario scenario)
{
    // A name that is already registered is replaced where it stands and keeps its position; a new
    // name is appended.
    for (auto& s : registry()) {
        if (s.name == scenario.name) {
            s = std::move(scenario);
            return;
        }
    }
    registry() << std::move(scenario);
}

QStringList Walkthrough::names()
{
    QStringList out;
    for (const auto& s : registry())
        out << s.name;
    return out;
}

QString Walkthrough::description(const QString& name)
{
    for (const auto& s : registry())
        if (s.name == name)
            return s.description;
    return {};
}

QStringList Walkthrough::namesLongestFirst()
{
    QList<const Scenario*> order;
    for (const auto& s : registry())
        order << &s;
    // stable_sort sorts by length in descending order and keeps registration order among ties:
    // A=3, B=5, C=3 gives B, A, C.
    std::stable_sort(order.begin(), order.end(), [](const Scenario* a, const Scenario* b) { return a->length > b->length; });
    QStringList out;
    for (const auto* s : order)
        out << s->name;
    return out;
}

QString Walkthrough::shotsDirProblem(const QString& dir)
{
    // An empty folder means no pictures are saved, which is not a problem.
    if (dir.isEmpty())
        return {};
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return QStringLiteral("shots folder %1 is not a folder").arg(dir);
    if (!QDir().mkpath(dir))
        return QStringLiteral("shots folder %1 cannot be created").arg(dir);
    // Writable for this process (permission bits say nothing for root or ACLs).
    QTemporaryFile probe(dir + QStringLiteral("/.probe-XXXXXX"));
    // The probe file exists only while probe is alive; QTemporaryFile removes it on destruction.
    if (!probe.open())
        return QStringLiteral("shots folder %1 cannot be written").arg(dir);
    return {};
}

QString Walkthrough::longest()
{
    const Scenario* best = nullptr;
    for (const auto& s : registry())
        if (!best || s.length > best->length)
            best = &s;
    return best ? best->name : QString();
}

std::optional<Scenario> Walkthrough::find(const QString& name)
{
    for (const auto& s : registry())
        if (s.name == name)
            return s;
    return std::nullopt;
}

namespace {
// Drives one scenario from the application's own event loop.
class Runner : public QObject {
public:
    void snapshotTop()
    {
        if (Window* w = Window::current())
            if (ViewController* top = w->topVisibleViewController())
                saveShot(top);
    }

    Runner(Scenario scenario, QString shotsDir)
        : m_scenario(std::move(scenario))
        , m_shotsDir(std::move(shotsDir))
        , m_out(stdout)
    {
        // start has already checked this folder; mkpath on an existing folder succeeds.
        if (!m_shotsDir.isEmpty())
            QDir().mkpath(m_shotsDir);
        // The lambda captures this; finish clears the observer before the application exits.
        ViewController::setAppearanceObserver([this](ViewController* vc) {
            // Containers: their visible screen gets its own picture.
            if (qobject_cast<NavigationController*>(vc) || qobject_cast<TabBarController*>(vc))
                return;
            QPointer<ViewController> p(vc);
            // Let the screen lay itself out before the picture is taken.
            QTimer::singleShot(30, this, [this, p] {
                if (p && p->isAppeared())
                    saveShot(p);
            });
        });
        m_poll.setInterval(60);
        connect(&m_poll, &QTimer::timeout, this, &Runner::check);
        // Started at construction, so the first step's timeout also covers the setup time.
        m_stepTimer.start();
    }

    void begin()
    {
        if (m_scenario.setup)
            m_scenario.setup();
        m_poll.start();
    }

private:
    void saveShot(ViewController* vc)
    {
        // The counter grows even without a folder, so the final count covers screens that were
        // only printed. Folder "/tmp/s", shot 3 and class LoginView give
        // "/tmp/s/03-LoginView.png"; shot 100 gives "100".
        ++m_shot;
        const QString cls = QString::fromLatin1(vc->metaObject()->className());
        m_out << cls << " \"" << vc->title() << "\"\n";
        m_out.flush();
        if (!m_shotsDir.isEmpty()) {
            if (auto* w = Window::current()) {
                const QString file = QStringLiteral("%1/%2-%3.png").arg(m_shotsDir).arg(m_shot, 2, 10, QLatin1Char('0')).arg(cls);
                // The first picture that cannot be written ends the run with code 1; m_done keeps
                // it from ending twice.
                if (!w->snapshot().save(file, "PNG") && !m_done) {
                    m_done = true;
                    finish(1, QStringLiteral("the picture %1 cannot be written").arg(file));
                }
            }
        }
    }

    // Whether the app has found a mistake of its build during the run.
    bool faulted()
    {
        // The check reports only what it found since its last call, so the findings are collected
        // in m_faults.
        if (faultCheck())
            m_faults << faultCheck()();
        return !m_faults.isEmpty();
    }

    void finish(int code, QString reason)
    {
        m_poll.stop();
        ViewController::setAppearanceObserver({});
        if (faulted()) {
            // A fault turns success into 1 and is added to the reason: "step 2" with faults X and
            // Y becomes "step 2; X; Y".
            code = code != 0 ? code : 1;
            reason += (reason.isEmpty() ? QString() : QStringLiteral("; ")) + m_faults.join(QStringLiteral("; "));
        }
        if (code != 0)
            QTextStream(stderr) << "walkthrough " << m_scenario.name << " failed: " << reason << "\n";
        else
            m_out << "walkthrough " << m_scenario.name << " reached its last screen (" << m_shot << " screens)\n";
        m_out.flush();
        QCoreApplication::exit(code);
    }

    void check()
    {
        // Waits while a matched step's action is pending, and stops after the run has ended.
        if (m_acting || m_done)
            return;
        if (m_step >= m_scenario.steps.size())
            return;
        // The mistake is the failure; the steps after it would only wait for it.
        if (faulted()) {
            m_done = true;
            finish(1, QStringLiteral("step %1").arg(m_step + 1));
            return;
        }
        const WalkStep& s = m_scenario.steps[m_step];
        Window* w = Window::current();
        ViewController* top = w ? w->topVisibleViewController() : nullptr;
        const QString cls = top ? QString::fromLatin1(top->metaObject()->className()) : QStringLiteral("(none)");
        // A step matches when the top screen has appeared, its class is one of the names separated
        // by "|" and it is not the controller that matched the previous step. Two steps that name
        // the same class therefore need a new instance.
        if (top && top->isAppeared() && s.screen.split(QLatin1Char('|')).contains(cls) && top != m_lastSeen) {
            m_lastSeen = top;
            m_acting = true;
            QPointer<ViewController> p(top);
            // Act after the picture of this screen was taken.
            QTimer::singleShot(150, this, [this, p] {
                m_acting = false;
                // Copied, so the action runs on a step that stays valid even if the action changes
                // the scenario.
                const WalkStep step = m_scenario.steps[m_step];
                if (step.action && p)
                    step.action(p);
                ++m_step;
                // Each step's timeout is counted from the end of the step before it.
                m_stepTimer.restart();
                if (m_step >= m_scenario.steps.size()) {
                    m_done = true;
                    // The 300 ms give the last screen time for its picture before the application
                    // exits.
                    QTimer::singleShot(300, this, [this] { finish(0, {}); });
                }
            });
            return;
        }
        // timeoutSeconds 20 allows 20000 ms; the failure names the awaited screen and the one that
        // is showing.
        if (m_stepTimer.elapsed() > qint64(s.timeoutSeconds * 1000)) {
            m_done = true;
            finish(1, QStringLiteral("step %1: waited for %2, on screen: %3").arg(m_step + 1).arg(s.screen, cls));
        }
    }

    Scenario m_scenario;
    QString m_shotsDir;
    QTextStream m_out;
    QTimer m_poll;
    QElapsedTimer m_stepTimer;
    QPointer<ViewController> m_lastSeen;
    QStringList m_faults;
    int m_shot = 0;
    int m_step = 0;
    bool m_acting = false;
    bool m_done = false;
};
// Becomes null when the Runner is destroyed with the application.
QPointer<Runner>& runningRunner()
{
    static QPointer<Runner> r;
    return r;
}
} // namespace

bool Walkthrough::start(const QString& name, const QString& shotsDir)
{
    const Scenario* found = nullptr;
    for (const auto& s : registry())
        if (s.name == name)
            found = &s;
    if (!found) {
        QTextStream(stderr) << "unknown walkthrough: " << name << " (known: " << names().join(QStringLiteral(", ")) << ")\n";
        return false;
    }
    if (const QString problem = shotsDirProblem(shotsDir); !problem.isEmpty()) {
        QTextStream(stderr) << problem << "\n";
        return false;
    }
    // The Runner gets its own copy of the scenario, so changing the registry later does not affect
    // a run.
    auto* runner = new Runner(*found, shotsDir);
    runningRunner() = runner;
    runner->setParent(QCoreApplication::instance());
    // begin waits until the event loop runs, so setup sees a running loop.
    QTimer::singleShot(0, runner, [runner] { runner->begin(); });
    return true;
}

void Walkthrough::snapshot()
{
    if (Runner* r = runningRunner())
        r->snapshotTop();
}

void whenReady(QObject* screen, std::function<bool()> condition, std::function<void()> then)
{
    QPointer<QObject> guard(screen);
    // The timer is a child of the application, not of the screen; it checks the guard itself and
    // removes itself without running then when the screen is gone.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [guard, timer, condition, then] {
        if (!guard) {
            timer->deleteLater();
            return;
        }
        // The first check happens after 50 ms, not immediately.
        if (!condition())
            return;
        timer->stop();
        timer->deleteLater();
        // The screen is the context, so then is skipped if the screen is destroyed during the 150
        // ms.
        QTimer::singleShot(150, guard.data(), then);
    });
    timer->start();
}

} // namespace pos
