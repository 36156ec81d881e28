/*
 * Sets up a simulated card reader for the reader tests and drives the app's link to it. The reader
 * runs either inside this process or as a separate pos-sim-reader process reached over a local
 * socket. start() must come first: it scales the shared clock, points settings at a temporary
 * file, and then either installs a central factory bound to the in-process reader or launches the
 * process, learns its port and opens a control socket. control() sends scripting verbs down
 * whichever path is active, and commands() and lastCommand() read the reader's command log through
 * it. connectLink() and disconnectLink() poll the app's device interface and SDK state with short
 * event-loop waits, each bounded at 5 s.
 */
#include "ReaderRig.h"

#include "AppleDeviceInterface.h"
#include "ReaderPeripheral.h"
#include "SimBleCentral.h"
#include "TestEnv.h"
#include "bleDiscovery.h"
#include "bleSDK.h"

#include "Clock.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

ReaderRig::ReaderRig()
{
    // Remote mode is fixed at construction by the variable merely being set, whatever its value.
    m_remote = qEnvironmentVariableIsSet("POS_READER_REMOTE");
}

ReaderRig::~ReaderRig()
{
    // Only a process still running is killed, and then given up to 3 s to exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool ReaderRig::start()
{
    // The clock and the reader get the same factor, kScale times TestEnv::stretch(), so link
    // time-outs and reader timing run at one rate.
    pos::Clock::instance().setScale(kScale * TestEnv::stretch());
    pos::Settings::useFile(m_dir.path() + QStringLiteral("/pos.ini"));
    auto& s = pos::Settings::shared();
    s.setValue(QStringLiteral("device/systemVersion"), QStringLiteral("17.0"));
    if (!m_remote) {
        m_reader = std::make_unique<sim::ReaderPeripheral>();
        m_reader->setTimeScale(kScale * TestEnv::stretch());
        sim::ReaderPeripheral* reader = m_reader.get();
        // Every central the app creates attaches straight to this reader. The lambda captures a
        // raw pointer that stays valid while m_reader holds the reader.
        pos::ble::Central::setFactory([reader](QObject* parent) -> pos::ble::Central* {
            return pos::ble::SimBleCentral::inProcess([reader](pos::ble::SimBleCentral::Sink toCentral) { return reader->attach(toCentral); }, parent);
        });
        return true;
    }
    const QString exe = qEnvironmentVariable("POS_BUILD_DIR") + QStringLiteral("/pos-sim-reader");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("POS_TIME_SCALE"), QString::number(kScale * TestEnv::stretch()));
    m_process.setProcessEnvironment(env);
    m_process.start(exe, {});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1").arg(exe);
        return false;
    }
    QByteArray line;
    QElapsedTimer t;
    t.start();
    // Reads output until a whole line has arrived or 5 s have passed; that first line must start
    // with "PORT ".
    while (!line.contains('\n') && t.elapsed() < 5000) {
        m_process.waitForReadyRead(100);
        line += m_process.readAllStandardOutput();
    }
    if (!line.startsWith("PORT ")) {
        m_error = QStringLiteral("no port from the reader process");
        return false;
    }
    // For "PORT 40123\n", mid(5) gives "40123\n", trimmed to 40123. Text that is not a number
    // gives port 0.
    const quint16 port = quint16(line.mid(5).trimmed().toUInt());
    s.setValue(QStringLiteral("device/bluetooth"), QStringLiteral("sim"));
    s.setValue(QStringLiteral("device/bluetoothReader"), QStringLiteral("127.0.0.1:%1").arg(port));
    // Removes any factory an earlier in-process start installed.
    pos::ble::Central::setFactory(nullptr);
    m_control.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_control.waitForConnected(5000)) {
        m_error = QStringLiteral("no control connection");
        return false;
    }
    return true;
}

QJsonObject ReaderRig::control(const QString& verb, const QJsonObject& args)
{
    if (!m_remote)
        return m_reader->control(verb, args);
    // A request is a single line: "SIM", the verb, then the arguments as compact JSON.
    m_control.write("SIM " + verb.toUtf8() + ' ' + QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
    m_control.flush();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        int nl;
        // Complete lines are taken from m_rx, and lines that are not replies are dropped. Bytes
        // after the reply stay in m_rx for the next call.
        while ((nl = m_rx.indexOf('\n')) >= 0) {
            const QByteArray l = m_rx.left(nl);
            m_rx.remove(0, nl + 1);
            if (l.startsWith("SIMOK "))
                return QJsonDocument::fromJson(l.mid(6)).object();
            // The error text starts after "SIMERR" and the character that follows it.
            if (l.startsWith("SIMERR"))
                return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(l.mid(7))}};
        }
        m_control.waitForReadyRead(50);
        m_rx += m_control.readAll();
    }
    // If no reply line arrives within 5 s, the caller gets an error object instead of blocking.
    return QJsonObject{{QStringLiteral("error"), QStringLiteral("no answer")}};
}

QStringList ReaderRig::commands()
{
    QStringList out;
    // A missing "commands" key gives an empty array, hence an empty list.
    for (const auto& v : control(QStringLiteral("log")).value(QStringLiteral("commands")).toArray())
        out << v.toString();
    return out;
}

QString ReaderRig::lastCommand()
{
    const QStringList c = commands();
    return c.isEmpty() ? QString() : c.last();
}

pos::ble::Peripheral ReaderRig::readerPeripheral() const
{
    // Only a discovered peripheral with this identifier counts; otherwise a null Peripheral is
    // returned.
    for (const auto& p : bleSDK::getDiscoveryPeripheral())
        if (p.identifier == QLatin1String("SIM-READER-0001"))
            return p;
    return {};
}

bool ReaderRig::connectLink()
{
    AppleDeviceInterface::initDevice(2);
    QElapsedTimer t;
    t.start();
    // Discovery fills in asynchronously, so this polls in 2 ms event-loop waits for up to 5 s.
    while (readerPeripheral().isNull() && t.elapsed() < 5000)
        QTest::qWait(2);
    const auto p = readerPeripheral();
    if (p.isNull()) {
        m_error = QStringLiteral("the reader was not found");
        return false;
    }
    // connectDevice blocks, so it runs on its own thread while the main loop keeps turning.
    const bool ok = runOffMain([p] { return AppleDeviceInterface::connectDevice(p); });
    if (!ok) {
        m_error = QStringLiteral("connect answered NO");
        return false;
    }
    t.restart();
    while (AppleDeviceInterface::getDeviceStatus() != 5 && t.elapsed() < 5000)
        QTest::qWait(2);
    // The status is read again after the loop, so a time-out returns false.
    return AppleDeviceInterface::getDeviceStatus() == 5;
}

bool ReaderRig::disconnectLink()
{
    AppleDeviceInterface::disConnectDevice(3);
    QElapsedTimer t;
    t.start();
    // Waits for both the SDK's connect state and the device status, but only the connect state
    // decides the result.
    while ((bleSDK::shareBLEsdkInstance()->getConnectState() != 3 || AppleDeviceInterface::getDeviceStatus() != 6) && t.elapsed() < 5000)
        QTest::qWait(2);
    // The facade's follow-up (0.5 s) stops the scan; let it pass.
    QTest::qWait(int(pos::Clock::instance().toRealMs(0.7)));
    return bleSDK::shareBLEsdkInstance()->getConnectState() == 3;
}
