#include "AppleDeviceInterface.h"
#include "ReadersLog.h"
#include "ReaderQueues.h"
#include "bleSDK.h"

#include "Clock.h"
#include "Dispatch.h"

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace {
std::atomic<unsigned> g_type{0};
std::atomic<bool> g_listening{false};
std::atomic<int> g_status{0};
std::mutex g_entriesMutex;
AppleAudioManagerEntries g_audio;
QMetaObject::Connection g_connection;
std::mutex g_listenMutex;

AppleAudioManagerEntries audio()
{
    std::lock_guard lock(g_entriesMutex);
    return g_audio;
}

// Drops of the link still under way on the background queue. A connection
// waits for them: a drop that ran after it had started would cut it (the
// reader's disconnect command and the cancel reach whatever link is up then).
struct DropState {
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;
};
constexpr double kDropWait = 6.0; // the pause of the drop and the link's own wait for going down

// Every pending drop holds the state as well: a reader thread that ends a drop
// as the process exits still signals a live condition variable, and the last
// holder, whichever thread that is, destroys it.
const std::shared_ptr<DropState>& dropState()
{
    static const std::shared_ptr<DropState> state = std::make_shared<DropState>();
    return state;
}

// Counted from the request on; uncounted when the drop has run or was discarded.
struct PendingDrop {
    PendingDrop()
        : state(dropState())
    {
        std::lock_guard lock(state->mutex);
        ++state->pending;
    }
    ~PendingDrop()
    {
        {
            std::lock_guard lock(state->mutex);
            --state->pending;
        }
        state->done.notify_all();
    }
    PendingDrop(const PendingDrop&) = delete;
    PendingDrop& operator=(const PendingDrop&) = delete;
    const std::shared_ptr<DropState> state;
};

void waitForPendingDrops()
{
    if (pos::isMainThread())
        return; // the main thread never waits; it starts no connection either
    const auto& clock = pos::Clock::instance();
    const auto limit = std::chrono::milliseconds(clock.toRealMs(clock.answerWait(kDropWait)));
    const std::shared_ptr<DropState> s = dropState(); // held through the wait
    std::unique_lock lock(s->mutex);
    if (!s->done.wait_for(lock, limit, [&s] { return s->pending == 0; }))
        qCWarning(lcReaders) << "a drop of the link is still under way; connecting anyway";
}
} // namespace

AppleDeviceInterface* AppleDeviceInterface::shareInstance()
{
    static AppleDeviceInterface* i = [] {
        auto* o = new AppleDeviceInterface;
        if (auto* app = QCoreApplication::instance())
            o->moveToThread(app->thread());
        return o;
    }();
    return i;
}

void AppleDeviceInterface::setAudioEntries(AppleAudioManagerEntries entries)
{
    std::lock_guard lock(g_entriesMutex);
    g_audio = std::move(entries);
}

void AppleDeviceInterface::resetForTests()
{
    std::lock_guard lock(g_listenMutex);
    QObject::disconnect(g_connection);
    g_listening.store(false);
    g_type.store(0);
    g_status.store(0);
}

void AppleDeviceInterface::addListener(unsigned type)
{
    std::lock_guard lock(g_listenMutex);
    if (g_listening.load() && g_type.load() == type)
        return;
    if (g_listening.load()) {
        QObject::disconnect(g_connection);
        g_listening.store(false);
    }
    if (type == 2 || type == 3) {
        // Handled on the posting thread, as the link posts it.
        g_connection = QObject::connect(BlePeripheralNotification::instance(), &BlePeripheralNotification::posted,
            shareInstance(), [](const QString& state, const QVariant&) { shareInstance()->BleDevice(state); }, Qt::DirectConnection);
        g_listening.store(true);
    } else if (type == 1) {
        // The audio-jack stack reports through audioDevice() when installed.
        g_listening.store(true);
    }
}

QList<pos::ble::Peripheral> AppleDeviceInterface::initDevice(unsigned type)
{
    addListener(type);
    g_type.store(type);
    const auto a = audio();
    switch (type) {
    case 0:
        if (a.initAudio)
            a.initAudio();
        return {};
    case 1:
        if (a.initAudioRouteListener)
            a.initAudioRouteListener();
        if (a.initAudio)
            a.initAudio();
        connectDevice(pos::ble::Peripheral());
        return {};
    case 2:
        bleSDK::initBLEsdk();
        bleSDK::scanBLEPeripheral(false, QString());
        return bleSDK::getDiscoveryPeripheral();
    case 3:
        bleSDK::initBLEsdk();
        return {};
    default:
        return {};
    }
}

int AppleDeviceInterface::getDeviceStatus()
{
    return g_status.load();
}

unsigned AppleDeviceInterface::transportType()
{
    return g_type.load();
}

bool AppleDeviceInterface::connectDevice(const pos::ble::Peripheral& peripheral)
{
    const unsigned t = g_type.load();
    if (t == 0 || t == 1) {
        const auto a = audio();
        return a.connectDevice ? a.connectDevice() : false;
    }
    if (t == 2 || t == 3) {
        if (peripheral.isNull())
            return false;
        waitForPendingDrops();
        bleSDK::initBLEsdk();
        return bleSDK::shareBLEsdkInstance()->connectBLEPeripheral(peripheral);
    }
    return false;
}

bool AppleDeviceInterface::connectDevice(const QString& name, const QString& identifier)
{
    if (name.isNull() && identifier.isNull())
        return false;
    bleSDK::initBLEsdk();
    return bleSDK::shareBLEsdkInstance()->connectBLEPeripheral(name, QString());
}

void AppleDeviceInterface::disConnectDevice()
{
    const unsigned t = g_type.load();
    if (t == 0 || t == 1) {
        const auto a = audio();
        if (a.disConnectDevice)
            a.disConnectDevice();
    } else if (t == 2 || t == 3) {
        bleSDK::disconnectBLEPeripheral();
        bleSDK::stopBLEPeripheralScan();
    }
}

void AppleDeviceInterface::disConnectDevice(int mode)
{
    auto pending = std::make_shared<PendingDrop>();
    readers::backgroundQueue([mode, pending] {
        const unsigned t = g_type.load();
        if (t == 0 || t == 1) {
            const auto a = audio();
            if (a.disConnectDevice)
                a.disConnectDevice();
            return;
        }
        if (t != 2 && t != 3)
            return;
        bleSDK::stopBLEPeripheralScan();
        switch (mode) {
        case 0:
        case 1:
            bleSDK::disconnectBLEPeripheral();
            break;
        case 2:
            callMethod(QStringLiteral("bleSDK"), QStringLiteral("speCommDisconnect"), QVariant());
            break;
        case 3:
            callMethod(QStringLiteral("bleSDK"), QStringLiteral("speCommDisconnect"), QVariant());
            pos::sleepSeconds(0.5);
            disConnectDevice();
            break;
        default:
            disConnectDevice();
            break;
        }
        // Done once the link has gone down and the main queue has handled the
        // central's report of it: a connection that starts after this never
        // hears of the old link's loss as its own.
        if (bleSDK* sdk = bleSDK::shareBLEsdkInstance())
            sdk->waitForDropped();
        auto handled = std::make_shared<std::promise<void>>();
        std::future<void> done = handled->get_future();
        pos::dispatchMain([handled] { handled->set_value(); });
        const auto& clock = pos::Clock::instance();
        done.wait_for(std::chrono::milliseconds(clock.toRealMs(clock.answerWait(kDropWait))));
    });
}

bool AppleDeviceInterface::dropPending()
{
    DropState& s = *dropState();
    std::lock_guard lock(s.mutex);
    return s.pending > 0;
}

void AppleDeviceInterface::forgetDiscoveredPeripherals()
{
    bleSDK::initBLEsdk();
    bleDiscovery::sharedInstance()->forgetFoundPeripherals();
}

int AppleDeviceInterface::transCommand(const uint8_t* cmd, int cmdDataLen, uint8_t* resBuf, int resBufSize)
{
    const unsigned t = g_type.load();
    if (t == 0 || t == 1) {
        const auto a = audio();
        return a.transCommand ? a.transCommand(cmd, cmdDataLen, resBuf, resBufSize) : -1;
    }
    if (t == 2 || t == 3)
        return bleSDK::transCommand(cmd, cmdDataLen, resBuf, resBufSize);
    return -1;
}

void AppleDeviceInterface::transCommandStop()
{
    const unsigned t = g_type.load();
    if (t == 0 || t == 1) {
        const auto a = audio();
        if (a.transCommandStop)
            a.transCommandStop();
    } else if (t == 2 || t == 3) {
        bleSDK::transCommandStop();
    }
}

QVariant AppleDeviceInterface::callMethod(const QString& className, const QString& functionName, const QVariant& param)
{
    Q_UNUSED(param);
    // The class operations reachable by name: a table, not a lookup of code.
    if (className == QLatin1String("bleSDK")) {
        if (functionName == QLatin1String("speCommDisconnect")) {
            bleSDK::speCommDisconnect();
            return QVariant();
        }
        if (functionName == QLatin1String("speCommStop"))
            return int(bleSDK::speCommStop());
        if (functionName == QLatin1String("getBLEVersion"))
            return bleSDK::getBLEVersion();
    }
    return 0;
}

QString AppleDeviceInterface::getADIVersion()
{
    const auto a = audio();
    qCInfo(lcReaders) << QStringLiteral("Audio:%1").arg(a.getAAMVersion ? a.getAAMVersion() : QString());
    qCInfo(lcReaders) << QStringLiteral("BLE:%1").arg(bleSDK::getBLEVersion());
    return QStringLiteral("V1.00.01.%1").arg(QStringLiteral("R5465"));
}

void AppleDeviceInterface::audioDevice(const QString& state)
{
    if (state == QLatin1String("plugged") || state == QLatin1String("connected"))
        g_status.store(1);
    else if (state == QLatin1String("removed") || state == QLatin1String("unknow Device"))
        g_status.store(2);
}

void AppleDeviceInterface::BleDevice(const QString& state)
{
    if (state == QLatin1String("poweroff"))
        g_status.store(3);
    else if (state == QLatin1String("discovered"))
        g_status.store(4);
    else if (state == QLatin1String("connected"))
        g_status.store(5);
    else if (state == QLatin1String("disconnected"))
        g_status.store(6);
}
