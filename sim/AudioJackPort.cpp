/*
 * Bridges phones connecting over TCP to a simulated audio-jack reader. Each message is a one-byte
 * type, a four-byte little-endian length and the payload. 'O' carries PCM that the phone plays
 * into the reader, 'I' starts the reader's input thread whose blocks go back as 'D', 'E' stops it,
 * and 'R' tells phones the route. Work coming from the reader's threads is posted through the
 * event inbox, so sockets are used only on this object's thread. The reader is given its own
 * ReaderPeripheral to answer commands through.
 */
#include "AudioJackPort.h"
#include "ReaderPeripheral.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <cstring>

namespace sim {

namespace {
// A message larger than this ends the connection.
constexpr quint32 kMaxMessage = 1u << 22;
}

AudioJackPort::AudioJackPort(QObject* parent)
    : SimPeer(parent)
    , m_server(new QTcpServer(this))
    , m_peripheral(new ReaderPeripheral(this))
    , m_reader(std::make_unique<audio::AudioJackReader>(3))
{
    // Attaching the peripheral starts the reader's Bluetooth handshake at once.
    m_reader->setPeripheral(m_peripheral);
    // The reader (and its listener) goes before this object does.
    m_reader->setRouteListener([this](const QString& route) {
        // From whatever thread changed it; the sockets live on this one.
        post([this, route] {
            // Sockets that are already deleted leave null pointers in the list, and these are
            // skipped.
            for (const auto& s : m_phones)
                if (s)
                    sendTo(s, 'R', route.toUtf8());
        });
    });
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* sock = m_server->nextPendingConnection()) {
            // Parenting the socket to this object means it is deleted with the port even if it
            // never disconnects.
            sock->setParent(this);
            sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_phones << sock;
            // A new phone learns the current route at once, before any change arrives.
            sendTo(sock, 'R', m_reader->routeName().toUtf8());
            // Each connection has its own receive buffer, owned by its lambda.
            auto rx = std::make_shared<QByteArray>();
            connect(sock, &QTcpSocket::readyRead, this, [this, sock, rx] {
                *rx += sock->readAll();
                // The loop handles every whole message in one read. An 'O' header announcing 8
                // bytes waits until 13 bytes are buffered.
                while (rx->size() >= 5) {
                    const quint32 len = qFromLittleEndian<quint32>(rx->constData() + 1);
                    // An oversized length clears the buffer and aborts the socket instead of
                    // waiting for its payload.
                    if (len > kMaxMessage) {
                        rx->clear();
                        sock->abort();
                        return;
                    }
                    if (quint32(rx->size()) < 5 + len)
                        return;
                    const char type = rx->at(0);
                    const QByteArray payload = rx->mid(5, int(len));
                    // The message is removed before it is handled, so the next header starts at
                    // byte 0.
                    rx->remove(0, int(5 + len));
                    handle(sock, type, payload);
                }
            });
            connect(sock, &QTcpSocket::disconnected, this, [this, sock] {
                // If the recording phone leaves, the input thread stops, so no blocks are produced
                // for a closed socket.
                if (m_recording == sock)
                    m_reader->stopInput();
                m_phones.removeAll(sock);
                sock->deleteLater();
            });
        }
    });
}

AudioJackPort::~AudioJackPort()
{
    // The input thread is joined first, so no callback posts to a half-destroyed object. Resetting
    // then destroys the reader while the peripheral is still alive.
    m_reader->stopInput();
    m_reader.reset();
}

void AudioJackPort::post(std::function<void()> fn)
{
    m_inbox.post(this, std::move(fn));
}

bool AudioJackPort::event(QEvent* e)
{
    // The inbox consumes its own posted events; all other events go to SimPeer.
    return m_inbox.take(e) || SimPeer::event(e);
}

void AudioJackPort::setRoute(const QString& route)
{
    m_reader->setRoute(route);
}

void AudioJackPort::sendTo(QTcpSocket* sock, char type, const QByteArray& payload)
{
    // Messages to a null or unconnected socket are silently dropped.
    if (!sock || sock->state() != QAbstractSocket::ConnectedState)
        return;
    char header[5];
    header[0] = type;
    qToLittleEndian<quint32>(quint32(payload.size()), header + 1);
    sock->write(header, 5);
    sock->write(payload);
}

void AudioJackPort::handle(QTcpSocket* sock, char type, const QByteArray& payload)
{
    switch (type) {
    case 'O': {
        // An odd trailing byte is dropped: a 7-byte payload gives 3 samples.
        std::vector<int16_t> pcm(std::size_t(payload.size() / 2));
        std::memcpy(pcm.data(), payload.constData(), pcm.size() * 2);
        m_reader->enqueueOutput(pcm);
        break;
    }
    case 'I': {
        // An 'I' from another phone takes input over, because startInput stops any running thread
        // first.
        m_recording = sock;
        // The guard becomes null when the socket is deleted, so 'D' messages queued for a phone
        // that has left are dropped.
        QPointer<QTcpSocket> guard(sock);
        // The input thread is stopped (joined) before this object goes.
        m_reader->startInput([this, guard](const int16_t* samples, int frames, int rate, int channels) {
            // A 'D' payload is the rate and channel count as 32-bit little-endian values, then the
            // samples. 4410 mono frames give 8 + 8820 bytes.
            QByteArray msg(8, '\0');
            qToLittleEndian<qint32>(rate, msg.data());
            qToLittleEndian<qint32>(channels, msg.data() + 4);
            msg.append(reinterpret_cast<const char*>(samples), qsizetype(frames) * channels * 2);
            post([this, guard, msg] {
                if (guard)
                    sendTo(guard, 'D', msg);
            });
        });
        break;
    }
    case 'E':
        // Only the phone that started input can stop it.
        if (m_recording == sock) {
            m_reader->stopInput();
            m_recording.clear();
        }
        break;
    default:
        break; // 'S': the playback stopped; nothing to do
    }
}

bool AudioJackPort::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 AudioJackPort::serverPort() const
{
    return m_server->serverPort();
}

} // namespace sim
