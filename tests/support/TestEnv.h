#pragma once
// A scratch world for one test program: its own settings file and documents
// folder in a temporary directory, a fast clock, and the simulated peers
// in-process on free loopback ports, written into the settings as the app's hosts.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace sim {
class SimHost;
}

class TestEnv {
public:
    // Time scales (app seconds to real seconds). The fast one is for a case
    // that waits for a time-out to fire (a 60 s time-out takes 60 ms); a case
    // that expects an answer over real sockets runs at the reply scale, which
    // leaves the exchange seconds of real time on a busy machine (a 15 s
    // time-out takes 3 s, a 60 s one 12 s).
    static constexpr double kFastScale = 0.001;
    static constexpr double kReplyScale = 0.2;

    // timeScale: app seconds to real seconds (0.001: a 60 s time-out takes 60 ms),
    // stretched by stretch().
    explicit TestEnv(double timeScale = kFastScale);
    // How much longer app time lasts in real time: POS_TEST_TIME_STRETCH (1 by
    // default). Sanitizer builds run the code several times slower and set it,
    // so that an exchange over real sockets keeps its room before a time-out.
    static double stretch();
    ~TestEnv();

    QString dir() const { return m_dir.path(); }
    QString settingsFile() const;
    // Starts the standard peers (fixtures: the simulator's own unless given).
    sim::SimHost* startSim(const QString& fixtures = QString());
    sim::SimHost* sim() const { return m_sim.get(); }
    // The source tree (for fixtures and golden files).
    static QString sourceDir();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<sim::SimHost> m_sim;
};

// Runs one case, or a part of it, at another time scale; the scale before comes back at scope exit.
class ScopedTimeScale {
public:
    explicit ScopedTimeScale(double scale);
    ~ScopedTimeScale();
    ScopedTimeScale(const ScopedTimeScale&) = delete;
    ScopedTimeScale& operator=(const ScopedTimeScale&) = delete;

private:
    double m_before;
};
