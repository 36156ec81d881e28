/*
 * Implements the simulated central as a line protocol. Commands leave through send, which uses the
 * in-process sink, a connected socket or a small queue kept while the socket is still connecting.
 * Replies come in through deliver, which splits off the verb, updates the connected set, the
 * cached GATT table and the pending service filters, and emits the Central signals. Characteristic
 * discovery is answered from the cache that SERVICE lines fill, so it only yields results after
 * the peer has sent them. Losing the link reports every connection as dropped and turns the
 * adapter off.
 */
#include "SimBleCentral.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace pos::ble {

namespace {
// Counts the bytes of an unfinished line still held in m_rx; complete lines are removed before
// this check.
constexpr int kMaxLine = 1 << 16; // a line longer than this is a broken peer

// Splits at most maxFields - 1 times. For fields("ADV ab -40 My Reader", 4) it returns "ADV",
// "ab", "-40" and "My Reader". A trailing space adds an empty last field, and an empty line gives
// one empty field.
QList<QByteArray> fields(const QByteArray& line, int maxFields)
{
    // Space-separated fields; the last one takes the rest of the line.
    QList<QByteArray> out;
    int pos = 0;
    while (pos <= line.size() && out.size() < maxFields - 1) {
        const int sp = line.indexOf(' ', pos);
        if (sp < 0)
            break;
        out << line.mid(pos, sp - pos);
        pos = sp + 1;
    }
    if (pos <= line.size())
        out << line.mid(pos);
    return out;
}
} // namespace

SimBleCentral::SimBleCentral(QObject* parent)
    : Central(parent)
{
}

SimBleCentral::~SimBleCentral()
{
    // In-process only: BYE is queued on the application object, so the peer receives it after this
    // object is gone. The socket path is aborted without saying goodbye.
    if (m_toPeripheral)
        m_toPeripheral(QByteArrayLiteral("BYE"));
    if (m_socket)
        m_socket->abort();
}

SimBleCentral* SimBleCentral::inProcess(const std::function<Sink(Sink toCentral)>& openSession, QObject* parent)
{
    auto* c = new SimBleCentral(parent);
    // Every queued callback checks this guard, so lines that arrive after destruction are dropped.
    QPointer<SimBleCentral> self(c);
    Sink toCentral = [self](const QByteArray& line) {
        // The line is copied because it is used later, when the queued call runs.
        QByteArray copy = line;
        auto* target = self.data();
        if (!target)
            return;
        QMetaObject::invokeMethod(target, [self, copy] { if (self) self->deliver(copy); }, Qt::QueuedConnection);
    };
    Sink toPeer = openSession(toCentral);
    c->m_toPeripheral = [toPeer](const QByteArray& line) {
        QByteArray copy = line;
        // With no QCoreApplication the line is dropped.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [toPeer, copy] { toPeer(copy); }, Qt::QueuedConnection);
    };
    // Sent through m_toPeripheral, so it reaches the peer queued, after openSession has returned.
    c->send(QByteArrayLiteral("HELLO 1"));
    return c;
}

SimBleCentral* SimBleCentral::overSocket(const QString& hostAndPort, QObject* parent)
{
    auto* c = new SimBleCentral(parent);
    auto* sock = new QTcpSocket(c);
    c->m_socket = sock;
    const int colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    const QString host = colon > 0 ? hostAndPort.left(colon) : QStringLiteral("127.0.0.1");
    const quint16 port = colon > 0 ? hostAndPort.mid(colon + 1).toUShort() : 0;
    connect(sock, &QTcpSocket::connected, c, [c, sock] {
        sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        sock->write("HELLO 1\n");
        // HELLO goes out first, then the queued lines in order; std::exchange empties m_pending.
        for (const auto& line : std::exchange(c->m_pending, {}))
            sock->write(line + '\n');
    });
    connect(sock, &QTcpSocket::readyRead, c, [c, sock] {
        c->m_rx += sock->readAll();
        int nl;
        while ((nl = c->m_rx.indexOf('\n')) >= 0) {
            QByteArray line = c->m_rx.left(nl);
            c->m_rx.remove(0, nl + 1);
            // Accepts CRLF endings as well.
            if (line.endsWith('\r'))
                line.chop(1);
            c->deliver(line);
        }
        // If the unfinished line has grown past the limit, the buffer is thrown away and the
        // socket is cut.
        if (c->m_rx.size() > kMaxLine) {
            c->m_rx.clear();
            sock->abort();
        }
    });
    // Both an error and a disconnect may fire for one loss. A second linkLost finds the set empty
    // and the state unchanged, so it emits nothing.
    connect(sock, &QTcpSocket::errorOccurred, c, [c](QAbstractSocket::SocketError) { c->linkLost(); });
    connect(sock, &QTcpSocket::disconnected, c, [c] { c->linkLost(); });
    sock->connectToHost(host, port);
    return c;
}

void SimBleCentral::linkLost()
{
    // No radio any more: every connection is gone and the adapter is off.
    const auto ids = m_connected;
    m_connected.clear();
    for (const auto& id : ids)
        emit peripheralDisconnected(id);
    setState(ManagerState::PoweredOff);
}

void SimBleCentral::send(const QByteArray& line)
{
    if (m_toPeripheral) {
        m_toPeripheral(line);
    } else if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write(line + '\n');
    } else if (m_socket && m_state == ManagerState::Unknown && m_pending.size() < 1000) {
        m_pending << line; // still connecting
    }
}

void SimBleCentral::setState(ManagerState s)
{
    // Emits only on a real change.
    if (s == m_state)
        return;
    m_state = s;
    emit stateUpdated(s);
}

void SimBleCentral::scanForPeripherals() { send(QByteArrayLiteral("SCAN")); }
void SimBleCentral::stopScan() { send(QByteArrayLiteral("STOPSCAN")); }

void SimBleCentral::connectPeripheral(const QString& identifier)
{
    send("CONNECT " + identifier.toUtf8());
}

void SimBleCentral::cancelPeripheralConnection(const QString& identifier)
{
    send("DISCONNECT " + identifier.toUtf8());
}

bool SimBleCentral::isPeripheralConnected(const QString& identifier) const
{
    return m_connected.contains(identifier);
}

void SimBleCentral::discoverServices(const QString& identifier, const QStringList& services)
{
    QStringList filter;
    for (const auto& s : services)
        filter << normalizedUuid(s);
    // The filter is kept until the matching DISCOVERED reply consumes it.
    m_serviceFilter.insert(identifier, filter);
    send("DISCOVER " + identifier.toUtf8());
}

void SimBleCentral::discoverCharacteristics(const QString& identifier, const QString& service)
{
    const QString svc = normalizedUuid(service);
    const QStringList chars = m_gatt.value(identifier).value(svc);
    QPointer<SimBleCentral> self(this);
    // Answered without a round trip, but queued so the signal still arrives asynchronously. If no
    // SERVICE line has been received, the list is empty.
    QMetaObject::invokeMethod(this, [self, identifier, svc, chars] {
        if (self)
            emit self->characteristicsDiscovered(identifier, svc, chars);
    }, Qt::QueuedConnection);
}

// The protocol addresses only the characteristic, so the service argument is ignored.
void SimBleCentral::setNotifyValue(const QString& identifier, const QString&, const QString& characteristic, bool enabled)
{
    send("NOTIFY " + identifier.toUtf8() + ' ' + normalizedUuid(characteristic).toUtf8() + (enabled ? " 1" : " 0"));
}

void SimBleCentral::writeValue(const QString& identifier, const QString&, const QString& characteristic, const QByteArray& data)
{
    send("WRITE " + identifier.toUtf8() + ' ' + normalizedUuid(characteristic).toUtf8() + ' ' + data.toHex());
}

void SimBleCentral::deliver(const QByteArray& line)
{
    const int sp = line.indexOf(' ');
    const QByteArray verb = sp < 0 ? line : line.left(sp);
    if (verb == "STATE") {
        const auto f = fields(line, 2);
        bool ok = false;
        const int n = f.value(1).toInt(&ok);
        // Values outside 0..5, or values that are not numbers, are ignored.
        if (ok && n >= 0 && n <= 5) {
            // Any state other than PoweredOn drops every connection, and those disconnect signals
            // are emitted before stateUpdated.
            if (ManagerState(n) != ManagerState::PoweredOn && !m_connected.isEmpty()) {
                const auto ids = m_connected;
                m_connected.clear();
                for (const auto& id : ids)
                    emit peripheralDisconnected(id);
            }
            setState(ManagerState(n));
        }
    } else if (verb == "ADV") {
        const auto f = fields(line, 4);
        if (f.size() < 3 || f[1].isEmpty())
            return;
        Peripheral p;
        p.identifier = QString::fromUtf8(f[1]);
        // An RSSI that is not a number becomes 0. The name is the rest of the line and may contain
        // spaces.
        p.rssi = f[2].toInt();
        p.name = QString::fromUtf8(f.value(3));
        emit peripheralDiscovered(p);
    } else if (verb == "CONNECTED") {
        const QString id = QString::fromUtf8(fields(line, 2).value(1));
        // A duplicate CONNECTED is ignored. A new connection clears the GATT table cached from an
        // earlier one.
        if (id.isEmpty() || m_connected.contains(id))
            return;
        m_connected.insert(id);
        m_gatt.remove(id);
        emit peripheralConnected(id);
    } else if (verb == "CONNECTFAILED") {
        const QString id = QString::fromUtf8(fields(line, 2).value(1));
        if (!id.isEmpty())
            emit peripheralConnectFailed(id);
    } else if (verb == "DISCONNECTED") {
        const QString id = QString::fromUtf8(fields(line, 2).value(1));
        // The signal fires only if the peripheral was in the connected set.
        if (m_connected.remove(id))
            emit peripheralDisconnected(id);
    } else if (verb == "SERVICE") {
        const auto f = fields(line, 4);
        if (f.size() < 3)
            return;
        const QString id = QString::fromUtf8(f[1]);
        QStringList chars;
        for (const auto& c : f.value(3).split(','))
            if (!c.trimmed().isEmpty())
                chars << normalizedUuid(QString::fromUtf8(c));
        // A later SERVICE line for the same service replaces its characteristic list. These lines
        // are accepted whether or not the peripheral is connected.
        m_gatt[id].insert(normalizedUuid(QString::fromUtf8(f[2])), chars);
    } else if (verb == "DISCOVERED") {
        const QString id = QString::fromUtf8(fields(line, 2).value(1));
        if (!m_connected.contains(id))
            return;
        // take() removes the filter, so an empty or missing filter reports every cached service,
        // in the QMap's key order.
        const QStringList filter = m_serviceFilter.take(id);
        QStringList services;
        for (const auto& s : m_gatt.value(id).keys())
            if (filter.isEmpty() || filter.contains(s))
                services << s;
        emit servicesDiscovered(id, services);
    } else if (verb == "NOTIFYING") {
        const auto f = fields(line, 4);
        if (f.size() >= 4)
            emit notificationStateUpdated(QString::fromUtf8(f[1]), normalizedUuid(QString::fromUtf8(f[2])), f[3] == "1");
    } else if (verb == "WRITTEN") {
        const auto f = fields(line, 4);
        if (f.size() >= 4)
            emit valueWritten(QString::fromUtf8(f[1]), normalizedUuid(QString::fromUtf8(f[2])), f[3] == "OK");
    } else if (verb == "VALUE") {
        const auto f = fields(line, 4);
        if (f.size() < 4)
            return;
        const QString id = QString::fromUtf8(f[1]);
        if (!m_connected.contains(id))
            return; // a notification from a peripheral we are not connected to
        // The payload arrives hex-encoded, matching what writeValue sends.
        emit valueUpdated(id, normalizedUuid(QString::fromUtf8(f[2])), QByteArray::fromHex(f[3]));
    }
    // Anything else (SIMOK, unknown verbs) is not ours.
}

} // namespace pos::ble
