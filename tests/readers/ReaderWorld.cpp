#include "ReaderWorld.h"

#include <JNSwiperService.h>
#include <ReaderPort.h>
#include <ReaderPeripheral.h>
#include <SimHost.h>
#include <TransactionUi.h>
#include <EngineHooks.h>
#include <ReaderDriverWiring.h>

#include <AppDelegate.h>
#include <DefaultMessage.h>
#include <PopupAction.h>
#include <PopupViewController.h>
#include <SignNavController.h>
#include <ZBaseViewController.h>

#include <AppleDeviceInterface.h>
#include <Clock.h>
#include <ReaderQueues.h>
#include <Settings.h>
#include <Window.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTest>

namespace {
QJsonObject remoteControl(quint16 port, const QString& verb, const QJsonObject& args)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return {{QStringLiteral("error"), QStringLiteral("no control connection")}};
    s.write("SIM " + verb.toUtf8() + ' ' + QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
    QByteArray rx;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        s.waitForReadyRead(50);
        rx += s.readAll();
        int nl;
        while ((nl = rx.indexOf('\n')) >= 0) {
            const QByteArray l = rx.left(nl);
            rx.remove(0, nl + 1);
            if (l.startsWith("SIMOK "))
                return QJsonDocument::fromJson(l.mid(6)).object();
            if (l.startsWith("SIMERR"))
                return {{QStringLiteral("error"), QString::fromUtf8(l.mid(7))}};
        }
    }
    return {{QStringLiteral("error"), QStringLiteral("no answer")}};
}
} // namespace

double ReaderWorld::scale()
{
    return kScale * TestEnv::stretch();
}

ReaderWorld::ReaderWorld(bool remote)
    : m_env(kScale)
{
    // At this scale the link waits 0.3 s for a reply: too short for a loaded
    // machine, where a test would fail on a reader that did answer.
    pos::Clock::instance().setAnswerFloorMs(qint64(kAnswerFloorMs * TestEnv::stretch()));
    auto& s = pos::Settings::shared();
    s.setValue(QStringLiteral("device/systemVersion"), QStringLiteral("17.0"));
    s.setValue(QStringLiteral("device/bluetooth"), QStringLiteral("sim"));
    s.setValue(QStringLiteral("mobile"), kMobile);
    if (remote) {
        if (!startProcess())
            return;
    } else {
        m_env.startSim();
    }
    reader(QStringLiteral("config"), {{QStringLiteral("timeScale"), scale()}});

    DefaultMessage::shareDefaultMessage()->setShopperid(QStringLiteral("100000000000001"));
    testsupport::wireEngine();
    QDMSwiper::registerReaderType();
    readers::wireReaderDriver();

    m_window = std::make_unique<Window>();
    auto* home = new ZBaseViewController();
    m_nav = new SignNavController(home);
    m_window->setRootViewController(m_nav);
    m_window->makeKeyAndVisible();
    AppDelegate::shared()->setZNaviController(m_nav);
}

ReaderWorld::~ReaderWorld()
{
    pos::Clock::instance().setAnswerFloorMs(0);
    QDMSwiper::sharedInstance()->setDeviceUpdatedBlock(nullptr);
    JNSwiperService::sharedInstance()->disConnectSwiper();
    QDMSwiper::sharedInstance()->resetForTests();
    JNSwiperService::resetForTests();
    AppDelegate::shared()->setZNaviController(nullptr);
    m_window.reset();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
}

bool ReaderWorld::startProcess()
{
    // As scripts/demo starts it: the app's settings file names the ports (0: any free one).
    const QString exe = qEnvironmentVariable("POS_BUILD_DIR") + QStringLiteral("/pos-sim");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("POS_TIME_SCALE"), QString::number(scale()));
    env.insert(QStringLiteral("POS_SETTINGS"), m_env.settingsFile());
    m_process.setProcessEnvironment(env);
    // Port 0 for every peer: left unset, pos-sim takes the app's default ports,
    // which a test running beside this one may hold.
    for (const char* role : {"hosts/app", "hosts/picture", "hosts/reconfirm", "hosts/cardbin", "hosts/website", "hosts/tms",
                             "hosts/acquirer", "device/bluetoothReader", "device/audioReader"})
        pos::Settings::shared().setValue(QLatin1String(role), QStringLiteral("127.0.0.1:0"));
    pos::Settings::shared().synchronize();
    m_process.start(exe, {QStringLiteral("--settings"), m_env.settingsFile()});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1").arg(exe);
        return false;
    }
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("pos-sim ready") && t.elapsed() < 10000) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
    }
    if (!out.contains("pos-sim ready")) {
        m_error = QStringLiteral("pos-sim did not get ready: %1").arg(QString::fromUtf8(m_process.readAllStandardError()));
        return false;
    }
    auto& s = pos::Settings::shared();
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && (parts[0].startsWith("hosts/") || parts[0].startsWith("device/")))
            s.setValue(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    // The web-site host's certificate names localhost.
    const QString site = s.string(QStringLiteral("hosts/website"));
    s.setValue(QStringLiteral("hosts/website"), QString(site).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")));
    return true;
}

QJsonObject ReaderWorld::reader(const QString& verb, const QJsonObject& args)
{
    if (m_process.state() == QProcess::Running) {
        const QString address = pos::Settings::shared().string(QStringLiteral("device/bluetoothReader"));
        return remoteControl(quint16(address.section(QLatin1Char(':'), -1).toUInt()), verb, args);
    }
    auto* port = m_env.sim() ? m_env.sim()->peerOf<sim::ReaderPort>() : nullptr;
    return port ? port->reader()->control(verb, args) : QJsonObject{{QStringLiteral("error"), QStringLiteral("no reader")}};
}

QStringList ReaderWorld::readerCommands()
{
    QStringList out;
    for (const auto& v : reader(QStringLiteral("log")).value(QStringLiteral("commands")).toArray())
        out << v.toString();
    return out;
}

void ReaderWorld::settleBluetooth()
{
    // A reload makes a new central, whose first state report a connection
    // waits for 2 app seconds at most: more than a loaded machine may take.
    (void)QTest::qWaitFor([] { return JNSwiperService::sharedInstance()->bleState() != 0; }, 10000);
}

pos::ble::Peripheral ReaderWorld::search(const QString& direction)
{
    auto* q = QDMSwiper::sharedInstance();
    QList<pos::ble::Peripheral> listed;
    q->setDeviceUpdatedBlock([&listed](const QList<pos::ble::Peripheral>& l) { listed = l; });
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    service->setFromDirection(direction);
    settleBluetooth();
    service->connectSwiper([](JNSwiperResultPtr) {});
    // An empty list is the caller's failure: a null peripheral.
    (void)QTest::qWaitFor([&] { return !listed.isEmpty(); }, 10000);
    q->setDeviceUpdatedBlock(nullptr);
    return listed.isEmpty() ? pos::ble::Peripheral() : listed.first();
}

int ReaderWorld::connectAndSetUp(const pos::ble::Peripheral& p)
{
    // The reader keeps the callback for later set-ups: it must not refer to this frame.
    auto got = std::make_shared<QList<bool>>();
    QDMSwiper::sharedInstance()->connectDevice(p, [got](bool ok) { *got << ok; });
    // No answer is the caller's failure: -1.
    (void)QTest::qWaitFor([&] { return !got->isEmpty(); }, 30000);
    QTest::qWait(50); // a second call would land now
    if (got->size() != 1)
        return -1;
    return got->first() ? 1 : 0;
}

bool ReaderWorld::connectReader(const QString& productNumber)
{
    if (!productNumber.isEmpty())
        reader(QStringLiteral("config"), {{QStringLiteral("productNumber"), productNumber}});
    // The whole set-up runs: no operation of it is left to meet the test's.
    const auto p = search();
    return !p.isNull() && connectAndSetUp(p) == 1;
}

void ReaderWorld::disconnectReader()
{
    auto* q = QDMSwiper::sharedInstance();
    q->disconnect();
    if (!QTest::qWaitFor([&] { return !q->isConnected(); }, 5000))
        qWarning("the reader is still connected");
    // The link's own follow-up stops the scan a little later.
    QTest::qWait(int(pos::Clock::instance().toRealMs(0.7)));
    // A command still waiting on a lost link (a follow-up of a failed set-up)
    // would hold the link when the next case connects.
    if (!QTest::qWaitFor([] { return readers::queuesIdle(); }, 15000))
        qWarning("the reader queues are still busy");
}

QString ReaderWorld::takeBox()
{
    QCoreApplication::processEvents();
    auto* box = qobject_cast<PopupViewController*>(PopupAction::defaultPopupAction()->alert());
    if (!box || !box->presentingViewController())
        return {};
    const QString text = box->titleString() + QLatin1Char('|') + box->message() + QLatin1Char('|') + box->ok();
    PopupAction::defaultPopupAction()->dismissPopupView();
    if (!QTest::qWaitFor([&] { return !PopupAction::defaultPopupAction()->alert() || !PopupAction::defaultPopupAction()->alert()->presentingViewController(); }, 2000))
        qWarning("the box is still up");
    return text;
}
