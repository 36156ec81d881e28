#pragma once
// The Bluetooth LE central of the reader link: scan, connect, find the
// transparent serial service and its two characteristics, subscribe, write
// request frames in chunks, gather reply frames, honour wait frames, run the
// abort exchange.
//
// Threads: the central and its callbacks live on the main thread. Command
// threads (reader operations) hand their writes to the main thread and wait on
// a condition variable for the reply, polling every 0.02 s; the main thread
// never waits on them. The chunk-size queries of a new connection run on a
// setup queue of the link's own.
#include "BleCentral.h"
#include "BleReplyFrame.h"

#include "DelegateSlot.h"
#include "Dispatch.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// The link's broadcast "blePeripheralNotification": "state" is one of
// "newDiscovered", "connected", "discovered", "disconnected", "poweroff".
// Observers run on the posting thread.
class BlePeripheralNotification : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "blePeripheralNotification";
    static BlePeripheralNotification* instance();
    void post(const QString& state, const QVariant& object = QVariant());
signals:
    void posted(const QString& state, const QVariant& object);
};

class bleDiscoveryDelegate {
public:
    virtual ~bleDiscoveryDelegate() = default;
    virtual void discoveryDidRefresh() = 0;
    virtual void didConnectPeripheral() = 0;
    virtual void didDisconnectPeripheral() = 0;
    virtual void didDiscoverCharacteristicsForService() = 0;
    virtual void discoveryStatePoweredOff() = 0;
};

class bleDiscovery : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceUuid = "49535343-FE7D-4AE5-8FA9-9FAFD205E455";
    static constexpr const char* kWriteUuid = "49535343-8841-43F4-A8D4-ECBE34729BB3";
    static constexpr const char* kNotifyUuid = "49535343-1E4D-4BD9-BA61-23C647249616";

    static bleDiscovery* sharedInstance();

    // Called on the main thread, and on the setup queue once the link is
    // ready; setting it waits for a call in progress there.
    void setDiscoveryDelegate(bleDiscoveryDelegate* d) { m_delegate.set(d); }
    void startScanningForUUIDString(const QString& uuid, const QString& deviceName, bool autoConnect);
    void stopScanning();
    QList<pos::ble::Peripheral> discoveredPeripheral() const;
    void connectPeripheral(const pos::ble::Peripheral& peripheral);
    void disconnectPeripheral();
    void disconnectPeripheral(const pos::ble::Peripheral& peripheral);
    void discoverBLEServices(const QStringList& uuids);

    // One command: the request frame written in chunks, the reply awaited for
    // `timeout` seconds of silence (wait frames renew it). Answers the number
    // of data bytes copied to resBuf, -1 for a null command or buffer, -2 for
    // no write characteristic, no whole reply, a broken reply or one longer than
    // resBufSize, -4 when abandoned through sendCommandStop.
    int sendCommand(const uint8_t* cmd, int cmdDataLen, uint8_t* resBuf, int resBufSize, int timeout);
    // The abort exchange: 1 answered, 0 not (or otherwise), -2 no write characteristic.
    int8_t speCommStop();
    void sendCommandStop() { m_sendCommandStop.store(true); }

    bool getBlePackage();
    QString getMacAddress();
    void autoSetMTU();
    int subPackageSize() const { return m_subPackageSize.load(); }

    QStringList loadSavedDevices() const;
    void addSavedDevice(const pos::ble::Peripheral& peripheral);
    void removeSavedDevice(const QString& identifier);
    void clearDevices() {}
    // Empties the found list: what the scan reports from now on fills it again.
    void forgetFoundPeripherals();

    // Thread-safe views of the link.
    bool isPeripheralConnected(const QString& identifier) const;
    QString connectedPeripheral() const;
    bool hasWriteCharacteristic() const;

    // The receive handler (main thread): one notification's bytes.
    void didUpdateValue(const QByteArray& value);

    // The phone's system version, which picks a chunk size for some readers
    // ("device/systemVersion", default "17.0").
    static double systemVersion();

private:
    bleDiscovery();
    void onMain(std::function<void()> fn);
    void createCentral();
    void centralManagerDidUpdateState(pos::ble::ManagerState state);
    void didDiscoverPeripheral(const pos::ble::Peripheral& p);
    void didConnect(const QString& id);
    void didDisconnect(const QString& id);
    void didDiscoverServices(const QString& id, const QStringList& services);
    void didDiscoverCharacteristics(const QString& id, const QString& service, const QStringList& chars);
    void writeFrame(const QByteArray& frame, int chunk);
    double pollRealMicros() const;

    pos::ble::Central* m_central = nullptr;
    pos::DelegateSlot<bleDiscoveryDelegate> m_delegate;

    mutable std::mutex m_stateMutex; // peripherals, connection, characteristics
    QList<pos::ble::Peripheral> m_foundPeripherals;
    QString m_connectedPeripheral;
    QString m_writeChar;
    QString m_readChar;
    QString m_connectDeviceName;
    bool m_autoConnect = false;
    bool m_setupDone = false;

    std::mutex m_rxMutex; // the receive buffer
    std::condition_variable m_rxCv;
    BleReceiveBuffer m_rx;
    quint64 m_rxArrivals = 0;

    std::mutex m_timeoutMutex; // timeoutDate
    double m_timeoutDate = 0;  // monotonic app seconds

    std::atomic<bool> m_sendCommandStop{false};
    std::atomic<int> m_subPackageSize{100};
    std::unique_ptr<pos::SerialQueue> m_setupQueue;
};
