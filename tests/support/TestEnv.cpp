/*
 * Builds the scratch world of a test program: the constructor switches QStandardPaths to test
 * mode, points the shared settings at pos.ini in the temporary directory, fills in the documents
 * folder, file credentials, the simulator's CA file, a reconfirm key and the network kind, then
 * sets the clock scale. startSim later writes the simulated peers' addresses into the same
 * settings, so it must follow the constructor. The destructor puts the clock back to scale 1 and
 * unpinned; ScopedTimeScale saves and restores the scale around a narrower span.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "Settings.h"
#include "SimHost.h"

#include <QDir>
#include <QStandardPaths>

TestEnv::TestEnv(double timeScale)
{
    QStandardPaths::setTestModeEnabled(true);
    pos::Settings::useFile(settingsFile());
    auto& s = pos::Settings::shared();
    s.setValue(QStringLiteral("paths/documents"), m_dir.path() + QStringLiteral("/Documents"));
    s.setValue(QStringLiteral("credentials/backend"), QStringLiteral("file"));
    s.setValue(QStringLiteral("tls/caFile"), sim::SimHost::defaultCertDir() + QStringLiteral("/ca.pem"));
    s.setValue(QStringLiteral("reconfirm/key"), QStringLiteral("123456"));
    // The peers are on loopback: the machine's own network must not decide.
    s.setValue(QStringLiteral("device/network"), QStringLiteral("wifi"));
    pos::Clock::instance().setScale(timeScale * stretch());
}

double TestEnv::stretch()
{
    bool ok = false;
    const double s = qEnvironmentVariable("POS_TEST_TIME_STRETCH").toDouble(&ok);
    // A missing, unparsable or below-1 value gives 1, so the variable can only slow the clock: "3"
    // makes a 60 s time-out at the fast scale last 180 ms instead of 60 ms.
    return ok && s >= 1.0 ? s : 1.0;
}

TestEnv::~TestEnv()
{
    pos::Clock::instance().setScale(1.0);
    pos::Clock::instance().unpinNow();
}

QString TestEnv::settingsFile() const
{
    return m_dir.path() + QStringLiteral("/pos.ini");
}

QString TestEnv::sourceDir()
{
    return qEnvironmentVariable("POS_SOURCE_DIR", QStringLiteral(POS_SOURCE_DIR));
}

sim::SimHost* TestEnv::startSim(const QString& fixtures)
{
    m_sim = std::make_unique<sim::SimHost>();
    m_sim->addStandardPeers(fixtures);
    // A failed start ends the whole program.
    if (!m_sim->startAll({}))
        qFatal("simulated peers did not start: %s", qPrintable(m_sim->error()));
    auto& s = pos::Settings::shared();
    const auto addresses = m_sim->addresses();
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it)
        s.setValue(it.key(), it.value());
    // The web-site host's certificate names localhost.
    if (auto* site = m_sim->peer(QStringLiteral("hosts/website")))
        s.setValue(QStringLiteral("hosts/website"), QStringLiteral("localhost:%1").arg(site->serverPort()));
    return m_sim.get();
}

ScopedTimeScale::ScopedTimeScale(double scale)
    : m_before(pos::Clock::instance().scale())
{
    pos::Clock::instance().setScale(scale);
}

ScopedTimeScale::~ScopedTimeScale()
{
    pos::Clock::instance().setScale(m_before);
}
