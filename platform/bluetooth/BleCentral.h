#pragma once
// A Bluetooth LE central, small enough for the card reader link: scan without a
// service filter, connect, discover services and characteristics, subscribe to
// notifications, write with response, cancel a connection.
//
// A central lives on the main thread; every call is made there and every signal
// is delivered there. UUIDs are upper-case texts ("49535343-FE7D-...").
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace pos::ble {

// The manager states, numbered as the phone platform numbers them.
enum class ManagerState : int {
    Unknown = 0,
    Resetting = 1,
    Unsupported = 2,
    Unauthorized = 3,
    PoweredOff = 4,
    PoweredOn = 5,
};

struct Peripheral {
    QString identifier; // stable per peripheral (address or simulated id)
    QString name;       // advertised name, may be empty
    int rssi = 0;
    bool isNull() const { return identifier.isEmpty(); }
    friend bool operator==(const Peripheral& a, const Peripheral& b) { return a.identifier == b.identifier; }
};

class Central : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Central() override = default;

    virtual ManagerState state() const = 0;
    virtual void scanForPeripherals() = 0;
    virtual void stopScan() = 0;
    virtual void connectPeripheral(const QString& identifier) = 0;
    virtual void cancelPeripheralConnection(const QString& identifier) = 0;
    virtual bool isPeripheralConnected(const QString& identifier) const = 0;
    // An empty filter discovers every service.
    virtual void discoverServices(const QString& identifier, const QStringList& services) = 0;
    virtual void discoverCharacteristics(const QString& identifier, const QString& service) = 0;
    virtual void setNotifyValue(const QString& identifier, const QString& service, const QString& characteristic, bool enabled) = 0;
    // Write with response; valueWritten reports the confirmation.
    virtual void writeValue(const QString& identifier, const QString& service, const QString& characteristic, const QByteArray& data) = 0;

    // A new central of the configured backend: setting "device/bluetooth" is
    // "qt" for QtBluetooth, anything else for the simulated backend, which
    // reaches the reader at "device/bluetoothReader" ("127.0.0.1:port").
    // A factory installed with setFactory wins (tests, in-process simulator).
    using Factory = std::function<Central*(QObject* parent)>;
    static Central* create(QObject* parent = nullptr);
    static void setFactory(Factory factory);

    static QString normalizedUuid(const QString& uuid);

signals:
    void stateUpdated(pos::ble::ManagerState state);
    void peripheralDiscovered(const pos::ble::Peripheral& peripheral);
    void peripheralConnected(const QString& identifier);
    void peripheralConnectFailed(const QString& identifier);
    void peripheralDisconnected(const QString& identifier);
    void servicesDiscovered(const QString& identifier, const QStringList& services);
    void characteristicsDiscovered(const QString& identifier, const QString& service, const QStringList& characteristics);
    void notificationStateUpdated(const QString& identifier, const QString& characteristic, bool enabled);
    void valueUpdated(const QString& identifier, const QString& characteristic, const QByteArray& value);
    void valueWritten(const QString& identifier, const QString& characteristic, bool ok);
};

} // namespace pos::ble

Q_DECLARE_METATYPE(pos::ble::Peripheral)
Q_DECLARE_METATYPE(pos::ble::ManagerState)
