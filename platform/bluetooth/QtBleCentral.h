/*
 * Declares a Central that holds a discovery agent and the local adapter, keeps the info of each
 * device seen under a string identifier, and keeps one Link per peripheral under that same
 * identifier; its ManagerState is cached in m_state and answered by state().
 */
#pragma once
// The central over QtBluetooth (BlueZ on Linux).
#include "BleCentral.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QPointer>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

namespace pos::ble {

class QtBleCentral : public Central {
    Q_OBJECT
public:
    explicit QtBleCentral(QObject* parent = nullptr);
    ~QtBleCentral() override;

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

private:
    // State for one peripheral. QPointer members become null once their Qt object is deleted, so a
    // stale controller or service shows up as null rather than as a dangling pointer.
    struct Link {
        QPointer<QLowEnergyController> controller;
        QHash<QString, QPointer<QLowEnergyService>> services;
        QStringList serviceFilter;
        bool connected = false;
    };
    void updateState();
    void setState(ManagerState s);
    QLowEnergyService* serviceFor(const QString& identifier, const QString& service) const;
    static QString identifierOf(const QBluetoothDeviceInfo& info);

    ManagerState m_state = ManagerState::Unknown;
    QBluetoothLocalDevice* m_local = nullptr;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    QHash<QString, QBluetoothDeviceInfo> m_seen;
    QHash<QString, Link> m_links;
};

} // namespace pos::ble
