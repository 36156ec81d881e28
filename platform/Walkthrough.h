#pragma once
// Walkthroughs: named scenarios that drive the real screens with synthetic
// taps and keystrokes. Each screen that appears is printed (class and title)
// and saved as a PNG; the run ends 0 when the last step's screen was reached
// and the app met no mistake of its build on the way (setFaultCheck).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ViewController;
class QObject;

namespace pos {

struct WalkStep {
    QString screen;                              // class name awaited on top ("A|B": either)
    std::function<void(ViewController*)> action; // then done to it (may be empty)
    double timeoutSeconds = 20;                  // real seconds
};

struct Scenario {
    QString name;
    QString description;
    int length = 0;                 // larger runs first in the demo's choice
    std::function<void()> setup;    // starts the app (or whatever the scenario needs)
    QList<WalkStep> steps;
};

class Walkthrough {
public:
    static void add(Scenario scenario);
    static QStringList names();
    static QString longest();
    // Every name once, the longest scenario first.
    static QStringList namesLongestFirst();
    static QString description(const QString& name);
    // Why screens cannot be saved into `dir` (naming it); empty when they can.
    static QString shotsDirProblem(const QString& dir);
    // A registered scenario, to build a longer one on it.
    static std::optional<Scenario> find(const QString& name);
    // Starts the scenario in the application's event loop, which it ends with
    // its exit code (0 when the last screen was reached). false, with the
    // reason on stderr: no such scenario, or a shots folder that cannot be written.
    static bool start(const QString& name, const QString& shotsDir);
    // What the app found wrong with its own build since the last call (a
    // screen opened by name that no library registered): a run that met any
    // fails, naming them, even when it reached its last screen.
    static void setFaultCheck(std::function<QStringList()> check);
    // Saves one more picture of the top screen now, as when it appeared (a
    // step calls it once the screen shows what it loaded); nothing when no
    // walkthrough runs.
    static void snapshot();
};

// Polls until the condition holds, then runs `then` a moment later, once the
// screen has painted what just arrived (nothing when the screen went away).
void whenReady(QObject* screen, std::function<bool()> condition, std::function<void()> then);

} // namespace pos
