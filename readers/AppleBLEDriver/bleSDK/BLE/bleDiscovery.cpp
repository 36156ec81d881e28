/*
 * Runs the reader link over Bluetooth LE. The central is created on the main thread, and its
 * signals drive the did... handlers, which record state under m_stateMutex. Once both
 * characteristics of the serial service are found, they start the chunk-size queries on the setup
 * queue and then tell the delegate. For a command, sendCommand builds a request frame and
 * writeFrame passes its chunks to the main thread. The calling worker then waits on m_rxCv while
 * didUpdateValue fills m_rx from notifications. Wait frames renew m_timeoutDate, and the stop flag
 * turns a wait into the abort exchange.
 */
#include "bleDiscovery.h"
#include "ReadersLog.h"
#include "QDMDeviceAPI.h"

#include "Clock.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cmath>

namespace {
// Poll period of the reply waits in app seconds; pollRealMicros turns it into a real duration.
constexpr double kPollSeconds = 0.02;
// Seconds allowed for the answer to the abort frame, before answerWait scales them.
constexpr double kAbortWait = 3.0;
// Chunk size used until the setup queue queries or derives one.
constexpr int kDefaultChunk = 100;
const QString kStoredDevices = QStringLiteral("StoredDevices");

double nowSeconds()
{
    return pos::Clock::instance().monotonicSeconds();
}

// Request header: 0x6F, the command length little-endian in bytes 1 to 4, bytes 5 to 9 zero, then
// the command. Example: a 5-byte command gives 6F 05 00 00 00 00 00 00 00 00 and then its 5 bytes,
// 15 bytes in all.
QByteArray requestFrame(const uint8_t* cmd, int len)
{
    QByteArray f(10, '\0');
    f[0] = char(0x6F);
    const quint32 l = quint32(len);
    f[1] = char(l & 0xFF);
    f[2] = char((l >> 8) & 0xFF);
    f[3] = char((l >> 16) & 0xFF);
    f[4] = char((l >> 24) & 0xFF);
    f.append(reinterpret_cast<const char*>(cmd), len);
    return f;
}
} // namespace

// ---- The broadcast -------------------------------------------------------------

BlePeripheralNotification* BlePeripheralNotification::instance()
{
    // Built once on first use, and moved to the application's thread when there is one.
    static BlePeripheralNotification* n = [] {
        auto* o = new BlePeripheralNotification;
        if (auto* app = QCoreApplication::instance())
            o->moveToThread(app->thread());
        return o;
    }();
    return n;
}

void BlePeripheralNotification::post(const QString& state, const QVariant& object)
{
    emit posted(state, object);
}

// ---- The link ---------------------------------------------------------------------

bleDiscovery* bleDiscovery::sharedInstance()
{
    // Never deleted; with the constructor private, this is the only instance.
    static bleDiscovery* d = new bleDiscovery;
    return d;
}

bleDiscovery::bleDiscovery()
    : m_setupQueue(std::make_unique<pos::SerialQueue>(QStringLiteral("bleDiscovery")))
{
    // Registered so a Peripheral can travel through queued signals and in a broadcast's QVariant.
    qRegisterMetaType<pos::ble::Peripheral>();
    if (auto* app = QCoreApplication::instance()) {
        if (thread() != app->thread())
            moveToThread(app->thread());
    }
    m_subPackageSize.store(kDefaultChunk);
    // Queued rather than called here, since the constructor may run on a worker thread.
    pos::invokeOn(this, [this] { createCentral(); });
}

void bleDiscovery::onMain(std::function<void()> fn)
{
    // m_central belongs to the main thread: not even its test runs elsewhere.
    if (pos::isMainThread() && m_central)
        fn();
    else
        pos::invokeOn(this, [this, fn = std::move(fn)] {
            // createCentral returns early when a central exists, so this and the constructor's
            // queued call can both run.
            if (!m_central)
                createCentral();
            fn();
        });
}

void bleDiscovery::createCentral()
{
    if (m_central)
        return;
    // Each connect routes one central event to its handler. valueUpdated drops the service and
    // characteristic, since only the notify characteristic is ever subscribed here.
    m_central = pos::ble::Central::create(this);
    connect(m_central, &pos::ble::Central::stateUpdated, this, &bleDiscovery::centralManagerDidUpdateState);
    connect(m_central, &pos::ble::Central::peripheralDiscovered, this, &bleDiscovery::didDiscoverPeripheral);
    connect(m_central, &pos::ble::Central::peripheralConnected, this, &bleDiscovery::didConnect);
    connect(m_central, &pos::ble::Central::peripheralDisconnected, this, &bleDiscovery::didDisconnect);
    connect(m_central, &pos::ble::Central::servicesDiscovered, this, &bleDiscovery::didDiscoverServices);
    connect(m_central, &pos::ble::Central::characteristicsDiscovered, this, &bleDiscovery::didDiscoverCharacteristics);
    connect(m_central, &pos::ble::Central::valueUpdated, this,
        [this](const QString&, const QString&, const QByteArray& value) { didUpdateValue(value); });
}

void bleDiscovery::centralManagerDidUpdateState(pos::ble::ManagerState state)
{
    using S = pos::ble::ManagerState;
    // Power-on refreshes and scans again. Resetting only refreshes. Power-off drops a live
    // connection before the delegate hears of it. Other states are ignored.
    if (state == S::PoweredOn) {
        m_delegate.call([](bleDiscoveryDelegate& d) { d.discoveryDidRefresh(); });
        m_central->scanForPeripherals();
    } else if (state == S::Resetting) {
        m_delegate.call([](bleDiscoveryDelegate& d) { d.discoveryDidRefresh(); });
    } else if (state == S::PoweredOff) {
        const QString id = connectedPeripheral();
        if (!id.isEmpty() && m_central->isPeripheralConnected(id))
            m_central->cancelPeripheralConnection(id);
        m_delegate.call([](bleDiscoveryDelegate& d) { d.discoveryStatePoweredOff(); });
    }
}

void bleDiscovery::startScanningForUUIDString(const QString&, const QString& deviceName, bool autoConnect)
{
    {
        // Stored before the scan starts, so the first discovery report already sees them.
        std::lock_guard lock(m_stateMutex);
        m_connectDeviceName = deviceName;
        m_autoConnect = autoConnect;
    }
    onMain([this] { m_central->scanForPeripherals(); });
}

void bleDiscovery::stopScanning()
{
    onMain([this] { m_central->stopScan(); });
}

QList<pos::ble::Peripheral> bleDiscovery::discoveredPeripheral() const
{
    std::lock_guard lock(m_stateMutex);
    return m_foundPeripherals;
}

void bleDiscovery::forgetFoundPeripherals()
{
    std::lock_guard lock(m_stateMutex);
    m_foundPeripherals.clear();
}

void bleDiscovery::didDiscoverPeripheral(const pos::ble::Peripheral& p)
{
    bool added = false;
    bool connectIt = false;
    {
        std::lock_guard lock(m_stateMutex);
        // Peripheral equality decides duplicates. A peripheral reported again is neither re-added
        // nor rebroadcast, but it can still trigger auto-connect.
        if (!m_foundPeripherals.contains(p)) {
            m_foundPeripherals.append(p);
            added = true;
        }
        // Auto-connect needs a non-empty stored name equal to the advertised one, so an empty name
        // never connects.
        connectIt = m_autoConnect && !m_connectDeviceName.isEmpty() && m_connectDeviceName == p.name;
    }
    if (added)
        BlePeripheralNotification::instance()->post(QStringLiteral("newDiscovered"), QVariant::fromValue(p));
    if (connectIt) {
        m_central->stopScan();
        m_central->connectPeripheral(p.identifier);
    }
}

void bleDiscovery::connectPeripheral(const pos::ble::Peripheral& peripheral)
{
    const QString id = peripheral.identifier;
    // Scanning stops even when the peripheral is already connected.
    onMain([this, id] {
        m_central->stopScan();
        if (m_central->isPeripheralConnected(id))
            return;
        m_central->connectPeripheral(id);
    });
}

void bleDiscovery::disconnectPeripheral()
{
    onMain([this] {
        // Only the recorded connection is cancelled, and only while the central still holds it.
        const QString id = connectedPeripheral();
        if (!id.isEmpty() && m_central->isPeripheralConnected(id))
            m_central->cancelPeripheralConnection(id);
    });
}

void bleDiscovery::disconnectPeripheral(const pos::ble::Peripheral& peripheral)
{
    const QString id = peripheral.identifier;
    onMain([this, id] { m_central->cancelPeripheralConnection(id); });
}

void bleDiscovery::discoverBLEServices(const QStringList& uuids)
{
    onMain([this, uuids] {
        const QString id = connectedPeripheral();
        // With no recorded connection the request is dropped.
        if (!id.isEmpty())
            m_central->discoverServices(id, uuids);
    });
}

void bleDiscovery::didConnect(const QString& id)
{
    {
        std::lock_guard lock(m_stateMutex);
        m_connectedPeripheral = id;
        // A new connection needs a fresh setup; m_setupDone lets didDiscoverCharacteristics start
        // it once.
        m_setupDone = false;
    }
    m_delegate.call([](bleDiscoveryDelegate& d) { d.didConnectPeripheral(); });
}

void bleDiscovery::didDiscoverServices(const QString& id, const QStringList& services)
{
    for (const auto& s : services)
        m_central->discoverCharacteristics(id, s);
}

void bleDiscovery::didDiscoverCharacteristics(const QString& id, const QString& service, const QStringList& chars)
{
    // Characteristics of other services are ignored; UUIDs are compared in normalized form.
    if (pos::ble::Central::normalizedUuid(service) != QLatin1String(kServiceUuid))
        return;
    bool haveWrite = false, haveRead = false;
    for (const auto& c : chars) {
        const QString u = pos::ble::Central::normalizedUuid(c);
        if (u == QLatin1String(kWriteUuid)) {
            std::lock_guard lock(m_stateMutex);
            m_writeChar = u;
            haveWrite = true;
        } else if (u == QLatin1String(kNotifyUuid)) {
            {
                std::lock_guard lock(m_stateMutex);
                m_readChar = u;
            }
            haveRead = true;
            // Subscribes only while a connection is recorded.
            if (!connectedPeripheral().isEmpty())
                m_central->setNotifyValue(id, service, u, true);
        }
        // Checked inside the loop, so setup starts once both are seen, in either order.
        // m_setupDone keeps a repeated report from starting a second setup.
        if (haveWrite && haveRead) {
            {
                std::lock_guard lock(m_stateMutex);
                if (m_setupDone)
                    return;
                m_setupDone = true;
            }
            // Runs on the setup queue because the chunk-size queries block in sendCommand, which
            // refuses the main thread that delivers their replies. If the reader reports no chunk
            // size, autoSetMTU derives one from the address; only then is "connected" posted.
            m_setupQueue->async([this] {
                if (!getBlePackage())
                    autoSetMTU();
                BlePeripheralNotification::instance()->post(QStringLiteral("connected"));
                m_delegate.call([](bleDiscoveryDelegate& d) { d.didDiscoverCharacteristicsForService(); });
            });
            return;
        }
    }
}

void bleDiscovery::didDisconnect(const QString& id)
{
    {
        std::lock_guard lock(m_stateMutex);
        // Disconnects of any other peripheral are ignored.
        if (id != m_connectedPeripheral)
            return;
    }
    // The delegate runs outside the lock and still sees the old connection; the connection and
    // found list are cleared after it returns.
    m_delegate.call([](bleDiscoveryDelegate& d) { d.didDisconnectPeripheral(); });
    std::lock_guard lock(m_stateMutex);
    m_connectedPeripheral.clear();
    m_foundPeripherals.clear();
}

bool bleDiscovery::isPeripheralConnected(const QString& identifier) const
{
    std::lock_guard lock(m_stateMutex);
    return !identifier.isEmpty() && identifier == m_connectedPeripheral;
}

QString bleDiscovery::connectedPeripheral() const
{
    std::lock_guard lock(m_stateMutex);
    return m_connectedPeripheral;
}

bool bleDiscovery::hasWriteCharacteristic() const
{
    std::lock_guard lock(m_stateMutex);
    return !m_writeChar.isEmpty();
}

// ---- Receiving --------------------------------------------------------------------

void bleDiscovery::didUpdateValue(const QByteArray& value)
{
    int waits;
    {
        std::lock_guard lock(m_rxMutex);
        // Done under m_rxMutex, which a waiting command holds except while asleep in wait_for.
        waits = m_rx.append(reinterpret_cast<const uint8_t*>(value.constData()), int(value.size()));
        ++m_rxArrivals;
    }
    // Consumed wait frames mean the reader is still working, so the silence timer restarts.
    if (waits > 0) {
        std::lock_guard lock(m_timeoutMutex);
        m_timeoutDate = nowSeconds();
    }
    // Wakes a waiting command or abort exchange at once instead of after its poll period.
    m_rxCv.notify_all();
}

// ---- Sending ----------------------------------------------------------------------

double bleDiscovery::pollRealMicros() const
{
    // Real microseconds of one poll period: the clock's milliseconds of a
    // period a thousand times longer.
    return std::max<double>(50.0, double(pos::Clock::instance().toRealMs(kPollSeconds * 1000.0)));
}

void bleDiscovery::writeFrame(const QByteArray& frame, int chunk)
{
    // A chunk of zero or less falls back to 20 bytes. Example: a 15-byte frame with chunk 10 goes
    // out as 10 bytes, then 5.
    if (chunk <= 0)
        chunk = 20;
    QList<QByteArray> chunks;
    for (int i = 0; i < frame.size(); i += chunk)
        chunks << frame.mid(i, chunk);
    // Read once, so every chunk of the frame goes to the same target.
    QString id, write;
    {
        std::lock_guard lock(m_stateMutex);
        id = m_connectedPeripheral;
        write = m_writeChar;
    }
    // The chunks are written in order within one main-thread call.
    onMain([this, chunks, id, write] {
        for (const auto& c : chunks)
            m_central->writeValue(id, QLatin1String(kServiceUuid), write, c);
    });
}

int bleDiscovery::sendCommand(const uint8_t* cmd, int cmdDataLen, uint8_t* resBuf, int resBufSize, int timeout)
{
    // Only these cases answer -1; every other failure is -2 or -4.
    if (!cmd || !resBuf || cmdDataLen < 0)
        return -1;
    // Waiting for the reply needs a worker thread, because the main thread must stay free to
    // deliver notifications.
    if (!pos::requireWorkerThread("reader link command"))
        return -2;
    const QByteArray frame = requestFrame(cmd, cmdDataLen);
    if (!hasWriteCharacteristic())
        return -2;
    {
        // Leftover bytes are dropped before the request goes out, so they cannot pass for this
        // reply.
        std::lock_guard lock(m_rxMutex);
        m_rx.clear();
    }
    writeFrame(frame, m_subPackageSize.load());
    // With a timeout of zero or less, the frame is sent and -2 comes back without waiting.
    if (timeout <= 0)
        return -2; // nothing is awaited
    {
        std::lock_guard lock(m_timeoutMutex);
        m_timeoutDate = nowSeconds();
    }
    m_sendCommandStop.store(false);
    // The wait measures silence since m_timeoutDate, not time since the send.
    const double answerWait = pos::Clock::instance().answerWait(timeout);
    const auto poll = std::chrono::microseconds(qint64(pollRealMicros()));

    std::unique_lock lock(m_rxMutex);
    for (;;) {
        switch (m_rx.verdict()) {
        case BleReceiveBuffer::Verdict::WaitFrame: {
            // A whole wait frame that reached the buffer is dropped and restarts the timer; the
            // loop then checks the timeout and sleeps as for Incomplete.
            m_rx.clear();
            std::lock_guard t(m_timeoutMutex);
            m_timeoutDate = nowSeconds();
            break;
        }
        case BleReceiveBuffer::Verdict::Complete: {
            const int len = int(m_rx.length());
            // Example: a 40-byte reply with a 32-byte buffer is discarded, not truncated, and
            // answers -2.
            if (len > resBufSize) {
                qCWarning(lcReaders) << "reply of" << len << "bytes does not fit a buffer of" << resBufSize;
                m_rx.clear();
                return -2;
            }
            if (len > 0)
                std::memcpy(resBuf, m_rx.data(), size_t(len));
            m_rx.clear();
            return len;
        }
        case BleReceiveBuffer::Verdict::Broken:
            qCWarning(lcReaders) << "Wrong Receive Data, Receive Data Must be started with 0x80 or length error";
            m_rx.clear();
            return -2;
        case BleReceiveBuffer::Verdict::Incomplete:
            break;
        }
        double since;
        {
            std::lock_guard t(m_timeoutMutex);
            since = nowSeconds() - m_timeoutDate;
        }
        // Ordinary reply bytes do not renew m_timeoutDate. A reply still incomplete answerWait
        // seconds after the send or the last wait frame ends with -2.
        if (since >= answerWait) {
            qCWarning(lcReaders) << "Wrong Receive Data, Receive Data Must be started with 0x80 or length error";
            return -2;
        }
        // The stop flag is seen only between polls. The lock is released first, because the abort
        // exchange takes m_rxMutex itself.
        if (m_sendCommandStop.load()) {
            lock.unlock();
            speCommStop();
            return -4;
        }
        // Sleeps at most one poll period; a notification wakes it sooner, and a spurious wake only
        // reruns the checks.
        m_rxCv.wait_for(lock, poll);
    }
}

int8_t bleDiscovery::speCommStop()
{
    // On the main thread this answers 0 without sending.
    if (!pos::requireWorkerThread("reader link abort"))
        return 0;
    if (!hasWriteCharacteristic())
        return -2;
    {
        std::lock_guard lock(m_rxMutex);
        m_rx.clear();
    }
    writeFrame(QByteArray(reinterpret_cast<const char*>(kBleAbortFrame), sizeof kBleAbortFrame), m_subPackageSize.load());
    const double deadline = nowSeconds() + pos::Clock::instance().answerWait(kAbortWait);
    const auto poll = std::chrono::microseconds(qint64(pollRealMicros()));
    std::unique_lock lock(m_rxMutex);
    for (;;) {
        // Success needs exactly 10 bytes starting 0x81; any other 10 or more bytes end the wait at
        // once with 0.
        if (m_rx.count() == 10 && m_rx.bytes()[0] == 0x81)
            return 1;
        if (m_rx.count() > 9)
            return 0;
        // The deadline is fixed at the send; unlike in sendCommand, wait frames do not extend it.
        if (nowSeconds() >= deadline)
            return 0;
        m_rxCv.wait_for(lock, poll);
    }
}

// ---- Chunk size ---------------------------------------------------------------------

bool bleDiscovery::getBlePackage()
{
    static const uint8_t cmd[5] = {0xFE, 0x09, 0x00, 0x00, 0x00};
    uint8_t res[32] = {};
    // The command's result and reply go to chunkSize; a size of zero or less counts as none.
    const int size = QDMDeviceAPI::chunkSize(res, sendCommand(cmd, 5, res, sizeof res, 3));
    if (size <= 0)
        return false; // no usable chunk size: the address decides
    // Atomic because command threads read it for each frame they write.
    m_subPackageSize.store(size);
    return true;
}

QString bleDiscovery::getMacAddress()
{
    static const uint8_t cmd[5] = {0xF0, 0xCF, 0x01, 0x00, 0x00};
    uint8_t res[32] = {};
    return QDMDeviceAPI::macAddress(res, sendCommand(cmd, 5, res, sizeof res, 3));
}

double bleDiscovery::systemVersion()
{
    // The version is stored as text; text that is not a number gives 0.0, which selects 20 below.
    return pos::Settings::shared().string(QStringLiteral("device/systemVersion"), QStringLiteral("17.0")).toDouble();
}

void bleDiscovery::autoSetMTU()
{
    const QString mac = getMacAddress();
    // Example: the default "17.0" gives 47; a version below 7.0 gives 20.
    const int byVersion = systemVersion() >= 7.0 ? 47 : 20;
    int size = 20;
    // Only the two prefixes below get a size other than 20. An address shorter than 6 characters
    // or an unknown prefix keeps 20. The rest is compared as text, which for same-length uppercase
    // hex orders like the numbers.
    if (mac.size() >= 6) {
        const QString prefix = mac.left(6);
        const QString rest = mac.mid(6);
        if (prefix == QLatin1String("74F8DB")) {
            if (rest > QLatin1String("7F869F"))
                size = 47;
            else if (rest > QLatin1String("7DFFFF"))
                size = 100;
            else
                size = byVersion;
        } else if (prefix == QLatin1String("B83241")) {
            if (rest > QLatin1String("FFFFFF"))
                size = 47;
            else if (rest > QLatin1String("E00000"))
                size = 100;
            else
                size = byVersion;
        }
    }
    m_subPackageSize.store(size);
}

// ---- Saved devices --------------------------------------------------------------------

QStringList bleDiscovery::loadSavedDevices() const
{
    const QVariant v = pos::Settings::shared().value(kStoredDevices);
    if (!v.isValid())
        return {};
    // A value of any other type reads as no saved devices.
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        return v.toStringList();
    return {};
}

void bleDiscovery::addSavedDevice(const pos::ble::Peripheral& peripheral)
{
    auto& s = pos::Settings::shared();
    const QVariant v = s.value(kStoredDevices);
    // A missing value starts a new list; a value of another type is left untouched. Identifiers
    // are not deduplicated, so adding one twice stores it twice.
    if (v.isValid() && v.typeId() != QMetaType::QStringList && v.typeId() != QMetaType::QVariantList)
        return; // not an array: left as it is
    QStringList l = v.toStringList();
    l.append(peripheral.identifier);
    s.setValue(kStoredDevices, l);
    s.synchronize();
}

void bleDiscovery::removeSavedDevice(const QString& identifier)
{
    auto& s = pos::Settings::shared();
    const QVariant v = s.value(kStoredDevices);
    if (!v.isValid() || (v.typeId() != QMetaType::QStringList && v.typeId() != QMetaType::QVariantList))
        return;
    QStringList l = v.toStringList();
    // Removes every copy, so duplicates left by addSavedDevice go together.
    l.removeAll(identifier);
    s.setValue(kStoredDevices, l);
    s.synchronize();
}
