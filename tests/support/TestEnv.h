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
    // timeScale: app seconds to real seconds (0.001: a 60 s time-out takes 60 ms).
    explicit TestEnv(double timeScale = 0.001);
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
