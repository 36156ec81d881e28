#pragma once
// The simulated central: speaks the line protocol of docs/reader-link.md to a
// simulated peripheral, either over a loopback TCP socket (the reader runs in
// pos-sim or another process) or in-process through two line sinks.
#include "BleCentral.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>

class QTcpSocket;

namespace pos::ble {

class SimBleCentral : public Central {
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray& line)>;
    // openSession receives the sink for lines to this central and answers the
    // sink for lines to the peripheral. Both directions are delivered queued.
    static SimBleCentral* inProcess(const std::function<Sink(Sink toCentral)>& openSession, QObject* parent = nullptr);
    // "host:port"; the connection is made at once.
    static SimBleCentral* overSocket(const QString& hostAndPort, QObject* parent = nullptr);
    ~SimBleCentral() override;

    ManagerState state() const override { return m_state; }
    void scanForPeripherals() override;
    void stopScan() override;
    void connectPeripheral(const QString& identifier) override;
    void cancelPeripheralConnection(const QString& identifier) override;
    bool isPeripheralConnected(const QString& identifier) const override;
    void discoverServices(const QString& identifier, const QStringList& services) override;
    void discoverCharacteristics(const QString& identifier, const QString& service) override;
    void setNotifyValue(const QString& identifier, const QString& service, const QString& characteristic, bool enabled) override;
    void writeValue(const QString& identifier, const QString& service, const QString& characteristic, const QByteArray& data) override;

    // One line from the peripheral (without its line feed).
    void deliver(const QByteArray& line);

private:
    explicit SimBleCentral(QObject* parent);
    void send(const QByteArray& line);
    void setState(ManagerState s);
    void linkLost();

    Sink m_toPeripheral;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_rx;
    QList<QByteArray> m_pending; // lines written before the socket connected
    ManagerState m_state = ManagerState::Unknown;
    QSet<QString> m_connected;
    QHash<QString, QMap<QString, QStringList>> m_gatt; // peripheral -> service -> characteristics
    QHash<QString, QStringList> m_serviceFilter;
};

} // namespace pos::ble
