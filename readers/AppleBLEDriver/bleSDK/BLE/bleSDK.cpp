/*
 * Turns the link into blocking connect and command calls. One instance, made once, acts as the
 * link's delegate and turns its events into a connect state under m_stateMutex and m_stateCv: 0
 * after init or power-off, 1 once a scan starts, 2 when setup is done, 3 after a disconnect.
 * Connect calls start a scan or connection, then block a worker until the state is 2. transCommand
 * runs commands one at a time under a process-wide lock.
 */
#include "bleSDK.h"

#include "Clock.h"
#include "ReaderQueues.h"

#include <chrono>
#include <cstring>

namespace {
constexpr double kConnectWait = 4.0;
constexpr double kSamplePeriod = 1.0;
constexpr int kCommandTimeout = 3;
// transCommand sends this command without waiting for a reply.
const uint8_t kDisconnectCommand[5] = {0xF0, 0xCD, 0x00, 0x00, 0x00};

// A function-local static, so the lock exists before its first use from any thread.
std::mutex& commandLock()
{
    static std::mutex m;
    return m;
}
bleSDK* g_sdk = nullptr;
std::once_flag g_init;
} // namespace

void bleSDK::initBLEsdk()
{
    // call_once makes later calls no-ops, so the delegate is set and the state reset once.
    std::call_once(g_init, [] {
        g_sdk = new bleSDK;
        g_sdk->initDelegates();
        g_sdk->setConnectState(0);
    });
}

bleSDK* bleSDK::shareBLEsdkInstance()
{
    return g_sdk;
}

QString bleSDK::getBLEVersion()
{
    return QStringLiteral("V1.03.00.%1").arg(QStringLiteral("R5464"));
}

void bleSDK::initDelegates()
{
    bleDiscovery::sharedInstance()->setDiscoveryDelegate(this);
    m_isConnect.store(0);
    // The connect-state sampling: a 1-second tick on the main loop until ready.
    pos::dispatchMain([this] { checkConnect(); });
}

void bleSDK::checkConnect()
{
    if (m_samplingCancelled.load())
        return;
    // Rescheduling stops when the state reads 2 or a wait has cancelled sampling; otherwise it
    // samples again after kSamplePeriod.
    m_isConnect.store(m_bleState.load());
    if (m_isConnect.load() == 2)
        return;
    pos::dispatchMainAfter(kSamplePeriod, [this] { checkConnect(); });
}

void bleSDK::setConnectState(int state)
{
    {
        // Stored under the lock, so a waiter between its predicate check and its sleep cannot miss
        // the notify.
        std::lock_guard lock(m_stateMutex);
        m_bleState.store(state);
    }
    m_stateCv.notify_all();
}

void bleSDK::scanBLEPeripheral(bool autoConnect, const QString& deviceName)
{
    initBLEsdk();
    // A ready link is not rescanned. This uses g_sdk, which initBLEsdk has just made sure exists.
    if (g_sdk->getConnectState() == 2)
        return;
    g_sdk->setConnectState(1);
    bleDiscovery::sharedInstance()->startScanningForUUIDString(QString(), deviceName, autoConnect);
}

void bleSDK::stopBLEPeripheralScan()
{
    bleDiscovery::sharedInstance()->stopScanning();
}

QList<pos::ble::Peripheral> bleSDK::getDiscoveryPeripheral()
{
    return bleDiscovery::sharedInstance()->discoveredPeripheral();
}

void bleSDK::disconnectBLEPeripheral()
{
    if (g_sdk && g_sdk->getConnectState() == 2)
        bleDiscovery::sharedInstance()->disconnectPeripheral();
}

bool bleSDK::waitForReady()
{
    // The main thread answers from the current state at once, since it delivers the events a wait
    // would need.
    if (pos::isMainThread())
        return getConnectState() == 2; // the main thread never waits
    std::unique_lock lock(m_stateMutex);
    // The 4 seconds pass through answerWait and then toRealMs to become the real wait limit.
    const auto limit = std::chrono::milliseconds(pos::Clock::instance().toRealMs(pos::Clock::instance().answerWait(kConnectWait)));
    const bool ready = m_stateCv.wait_for(lock, limit, [this] { return m_bleState.load() == 2; });
    // A successful wait ends the connect-state sampling for good.
    if (ready)
        m_samplingCancelled.store(true);
    return ready;
}

bool bleSDK::waitForDropped()
{
    if (pos::isMainThread())
        return getConnectState() != 2;
    std::unique_lock lock(m_stateMutex);
    const auto limit = std::chrono::milliseconds(pos::Clock::instance().toRealMs(pos::Clock::instance().answerWait(kConnectWait)));
    return m_stateCv.wait_for(lock, limit, [this] { return m_bleState.load() != 2; });
}

bool bleSDK::connectBLEPeripheral(const pos::ble::Peripheral& peripheral)
{
    auto* d = bleDiscovery::sharedInstance();
    // Already connected to this peripheral: the state is marked ready without a wait.
    if (d->isPeripheralConnected(peripheral.identifier)) {
        setConnectState(2);
        return true;
    }
    d->connectPeripheral(peripheral);
    return waitForReady();
}

bool bleSDK::connectBLEPeripheral(const QString& name, const QString& identifier)
{
    // Fails only when both are null; otherwise only the name is used, for auto-connect by name.
    if (name.isNull() && identifier.isNull())
        return false;
    scanBLEPeripheral(true, name);
    return waitForReady();
}

bool bleSDK::connectBLEPeripheral()
{
    // An empty name never auto-connects, so this scans and waits for a connection made some other
    // way.
    scanBLEPeripheral(true, QString());
    return waitForReady();
}

int bleSDK::transCommand(const uint8_t* cmd, int cmdDataLen, uint8_t* resBuf, int resBufSize)
{
    // A command blocks its thread for seconds, and the link's writes need the
    // main thread: on it a command would freeze the screens and never end.
    if (!pos::requireWorkerThread("reader command"))
        return -2;
    if (readers::queuesStopping())
        return -4; // the app is ending: no new command
    // Held for the whole command, so commands from different threads run one at a time.
    std::lock_guard lock(commandLock());
    if (!cmd || !resBuf)
        return -2;
    auto* d = bleDiscovery::sharedInstance();
    // The disconnect command goes out with timeout 0, so no reply is awaited and the answer is -2.
    if (cmdDataLen == 5 && std::memcmp(cmd, kDisconnectCommand, 5) == 0)
        return d->sendCommand(cmd, cmdDataLen, resBuf, resBufSize, 0);
    // The abort frame gets its own exchange instead of being wrapped in a request frame.
    if (cmdDataLen == int(sizeof kBleAbortFrame) && std::memcmp(cmd, kBleAbortFrame, sizeof kBleAbortFrame) == 0)
        return d->speCommStop();
    return d->sendCommand(cmd, cmdDataLen, resBuf, resBufSize, kCommandTimeout);
}

void bleSDK::transCommandStop()
{
    bleDiscovery::sharedInstance()->sendCommandStop();
}

int8_t bleSDK::speCommStop()
{
    uint8_t res[16] = {};
    return int8_t(transCommand(kBleAbortFrame, int(sizeof kBleAbortFrame), res, sizeof res));
}

void bleSDK::speCommDisconnect()
{
    uint8_t res[16] = {};
    transCommand(kDisconnectCommand, 5, res, sizeof res);
}

void bleSDK::discoveryDidRefresh()
{
    BlePeripheralNotification::instance()->post(QStringLiteral("discovered"));
}

void bleSDK::didConnectPeripheral()
{
    // A connection alone is not ready. Service discovery follows, and state 2 comes only from
    // didDiscoverCharacteristicsForService.
    bleDiscovery::sharedInstance()->discoverBLEServices({QLatin1String(bleDiscovery::kServiceUuid)});
}

void bleSDK::didDisconnectPeripheral()
{
    setConnectState(3);
    BlePeripheralNotification::instance()->post(QStringLiteral("disconnected"));
}

void bleSDK::didDiscoverCharacteristicsForService()
{
    setConnectState(2);
}

void bleSDK::discoveryStatePoweredOff()
{
    setConnectState(0);
    BlePeripheralNotification::instance()->post(QStringLiteral("poweroff"));
}
