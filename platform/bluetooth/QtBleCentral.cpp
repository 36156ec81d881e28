/*
 * Maps Central onto QtBluetooth. A discovery agent scans for LE devices and keeps each device's
 * info under its identifier in m_seen. connectPeripheral needs that info to create a
 * QLowEnergyController, kept in m_links with its connected flag, service filter and service
 * objects. discoverServices must come after connectPeripheral, and discoverCharacteristics after
 * it. It creates a service object whose signals become value, write and notification signals,
 * which setNotifyValue and writeValue then use. The manager state comes from the local adapter's
 * host mode and from scan errors, and is emitted only when it changes.
 */
#include "QtBleCentral.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QTimer>

namespace pos::ble {

QtBleCentral::QtBleCentral(QObject* parent)
    : Central(parent)
    , m_local(new QBluetoothLocalDevice(this))
    , m_agent(new QBluetoothDeviceDiscoveryAgent(this))
{
    m_agent->setLowEnergyDiscoveryTimeout(0); // scan until stopped
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, [this](const QBluetoothDeviceInfo& info) {
        // Devices without a Low Energy configuration are ignored.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            return;
        const QString id = identifierOf(info);
        m_seen.insert(id, info);
        emit peripheralDiscovered(Peripheral{id, info.name(), info.rssi()});
    });
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this](QBluetoothDeviceDiscoveryAgent::Error e) {
        // Only these errors map to a state; other errors leave the state unchanged.
        if (e == QBluetoothDeviceDiscoveryAgent::PoweredOffError)
            setState(ManagerState::PoweredOff);
        else if (e == QBluetoothDeviceDiscoveryAgent::MissingPermissionsError)
            setState(ManagerState::Unauthorized);
        else if (e == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError || e == QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod)
            setState(ManagerState::Unsupported);
    });
    connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this, [this] { updateState(); });
    // The first state arrives asynchronously, as a phone's central reports it.
    QTimer::singleShot(0, this, [this] { updateState(); });
}

QtBleCentral::~QtBleCentral()
{
    for (auto& link : m_links)
        if (link.controller)
            link.controller->disconnectFromDevice();
}

QString QtBleCentral::identifierOf(const QBluetoothDeviceInfo& info)
{
    // The adapter address is used when it is known; otherwise the normalized device UUID.
    if (!info.address().isNull())
        return info.address().toString();
    return Central::normalizedUuid(info.deviceUuid().toString());
}

void QtBleCentral::updateState()
{
    if (!m_local->isValid())
        setState(ManagerState::Unsupported);
    else if (m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
        setState(ManagerState::PoweredOff);
    else
        setState(ManagerState::PoweredOn);
}

void QtBleCentral::setState(ManagerState s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateUpdated(s);
}

void QtBleCentral::scanForPeripherals()
{
    // Starting only an inactive agent keeps repeated calls from restarting the scan.
    if (!m_agent->isActive())
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleCentral::stopScan()
{
    if (m_agent->isActive())
        m_agent->stop();
}

void QtBleCentral::connectPeripheral(const QString& identifier)
{
    if (!m_seen.contains(identifier)) {
        // An unknown identifier fails on a later event-loop turn, just as a real attempt would
        // fail asynchronously.
        QTimer::singleShot(0, this, [this, identifier] { emit peripheralConnectFailed(identifier); });
        return;
    }
    Link& link = m_links[identifier];
    // Connecting again replaces the controller; the old one is deleted on the next event-loop turn
    // rather than at once.
    if (link.controller)
        link.controller->deleteLater();
    auto* ctl = QLowEnergyController::createCentral(m_seen.value(identifier), this);
    link.controller = ctl;
    link.services.clear();
    link.connected = false;
    connect(ctl, &QLowEnergyController::connected, this, [this, identifier] {
        m_links[identifier].connected = true;
        emit peripheralConnected(identifier);
    });
    connect(ctl, &QLowEnergyController::disconnected, this, [this, identifier] {
        auto it = m_links.find(identifier);
        if (it == m_links.end())
            return;
        // A disconnect is reported only after a successful connect.
        const bool was = it->connected;
        it->connected = false;
        if (was)
            emit peripheralDisconnected(identifier);
    });
    connect(ctl, &QLowEnergyController::errorOccurred, this, [this, identifier](QLowEnergyController::Error) {
        auto it = m_links.find(identifier);
        // Errors before the connect count as a failed connect; errors after it are not reported.
        if (it != m_links.end() && !it->connected)
            emit peripheralConnectFailed(identifier);
    });
    connect(ctl, &QLowEnergyController::discoveryFinished, this, [this, identifier, ctl] {
        QStringList found;
        // The filter is read when discovery finishes, so it is the one discoverServices last
        // stored; an empty one passes every service.
        const QStringList filter = m_links.value(identifier).serviceFilter;
        for (const auto& uuid : ctl->services()) {
            const QString u = normalizedUuid(uuid.toString());
            if (filter.isEmpty() || filter.contains(u))
                found << u;
        }
        emit servicesDiscovered(identifier, found);
    });
    ctl->connectToDevice();
}

void QtBleCentral::cancelPeripheralConnection(const QString& identifier)
{
    auto it = m_links.find(identifier);
    if (it != m_links.end() && it->controller)
        it->controller->disconnectFromDevice();
}

bool QtBleCentral::isPeripheralConnected(const QString& identifier) const
{
    return m_links.value(identifier).connected;
}

void QtBleCentral::discoverServices(const QString& identifier, const QStringList& services)
{
    auto it = m_links.find(identifier);
    if (it == m_links.end() || !it->controller)
        return;
    // The filter is normalized so that it compares equal with the normalized UUIDs in the
    // discovery handler.
    it->serviceFilter.clear();
    for (const auto& s : services)
        it->serviceFilter << normalizedUuid(s);
    it->controller->discoverServices();
}

void QtBleCentral::discoverCharacteristics(const QString& identifier, const QString& service)
{
    auto it = m_links.find(identifier);
    if (it == m_links.end() || !it->controller)
        return;
    const QString svcId = normalizedUuid(service);
    // Each call makes a new service object under the normalized UUID, replacing the previous entry
    // in services.
    auto* svc = it->controller->createServiceObject(QBluetoothUuid(svcId), this);
    if (!svc)
        return;
    it->services.insert(svcId, svc);
    connect(svc, &QLowEnergyService::stateChanged, this, [this, identifier, svcId, svc](QLowEnergyService::ServiceState s) {
        // Characteristics are listed only once the service's details have been discovered.
        if (s != QLowEnergyService::RemoteServiceDiscovered)
            return;
        QStringList chars;
        for (const auto& c : svc->characteristics())
            chars << normalizedUuid(c.uuid().toString());
        emit characteristicsDiscovered(identifier, svcId, chars);
    });
    connect(svc, &QLowEnergyService::characteristicChanged, this, [this, identifier](const QLowEnergyCharacteristic& c, const QByteArray& v) {
        emit valueUpdated(identifier, normalizedUuid(c.uuid().toString()), v);
    });
    connect(svc, &QLowEnergyService::characteristicWritten, this, [this, identifier](const QLowEnergyCharacteristic& c, const QByteArray&) {
        emit valueWritten(identifier, normalizedUuid(c.uuid().toString()), true);
    });
    connect(svc, &QLowEnergyService::descriptorWritten, this, [this, identifier](const QLowEnergyDescriptor& d, const QByteArray& v) {
        if (d.type() == QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
            emit notificationStateUpdated(identifier, QString(), v != QLowEnergyCharacteristic::CCCDDisable);
    });
    svc->discoverDetails();
}

QLowEnergyService* QtBleCentral::serviceFor(const QString& identifier, const QString& service) const
{
    const auto it = m_links.find(identifier);
    if (it == m_links.end())
        return nullptr;
    // With no service named, the first entry in the map's order is used; a service object already
    // deleted yields null.
    if (!service.isEmpty())
        return it->services.value(normalizedUuid(service)).data();
    return it->services.isEmpty() ? nullptr : it->services.begin().value().data();
}

void QtBleCentral::setNotifyValue(const QString& identifier, const QString& service, const QString& characteristic, bool enabled)
{
    auto* svc = serviceFor(identifier, service);
    if (!svc)
        return;
    const auto c = svc->characteristic(QBluetoothUuid(normalizedUuid(characteristic)));
    const auto d = c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    // A characteristic without a client configuration descriptor gets no write and no
    // notificationStateUpdated.
    if (d.isValid())
        svc->writeDescriptor(d, enabled ? QLowEnergyCharacteristic::CCCDEnableNotification : QLowEnergyCharacteristic::CCCDDisable);
}

void QtBleCentral::writeValue(const QString& identifier, const QString& service, const QString& characteristic, const QByteArray& data)
{
    auto* svc = serviceFor(identifier, service);
    if (!svc)
        return;
    const auto c = svc->characteristic(QBluetoothUuid(normalizedUuid(characteristic)));
    // An unknown characteristic is neither written nor answered with valueWritten.
    if (c.isValid())
        svc->writeCharacteristic(c, data, QLowEnergyService::WriteWithResponse);
}

} // namespace pos::ble
