/*
 * Turns each TCP connection on the server into one session of the reader peripheral. Lines the
 * reader sends to that session are written back with a line feed. Incoming bytes are split at line
 * feeds, with a trailing carriage return dropped, and handed to receiveLine. A disconnect closes
 * the session and deletes the socket.
 */
#include "ReaderPort.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

namespace {
// Limit, 65536 bytes, on an unfinished line; a remainder longer than this with no line feed clears
// the buffer and aborts the connection.
constexpr int kMaxLine = 1 << 16;
}

ReaderPort::ReaderPort(QObject* parent)
    : SimPeer(parent)
    , m_server(new QTcpServer(this))
    , m_reader(new ReaderPeripheral(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // The loop drains every pending connection, since one newConnection signal can stand for
        // several.
        while (QTcpSocket* sock = m_server->nextPendingConnection()) {
            sock->setParent(this);
            sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // The sink can outlive the socket, which is deleted after it disconnects; the guard
            // turns later sends into no-ops once the socket is gone or no longer connected.
            QPointer<QTcpSocket> guard(sock);
            const int session = m_reader->openSession([guard](const QByteArray& line) {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    guard->write(line + '\n');
            });
            // Each socket keeps its own buffer of bytes after the last line feed, shared with its
            // readyRead handler through the pointer.
            auto rx = std::make_shared<QByteArray>();
            connect(sock, &QTcpSocket::readyRead, this, [this, sock, session, rx] {
                *rx += sock->readAll();
                int nl;
                while ((nl = rx->indexOf('\n')) >= 0) {
                    QByteArray line = rx->left(nl);
                    rx->remove(0, nl + 1);
                    if (line.endsWith('\r'))
                        line.chop(1);
                    m_reader->receiveLine(session, line);
                }
                // Checked only after all complete lines are taken out, so only the unterminated
                // remainder counts against the limit.
                if (rx->size() > kMaxLine) {
                    rx->clear();
                    sock->abort();
                }
            });
            connect(sock, &QTcpSocket::disconnected, this, [this, sock, session] {
                m_reader->closeSession(session);
                sock->deleteLater();
            });
        }
    });
}

bool ReaderPort::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 ReaderPort::serverPort() const
{
    return m_server->serverPort();
}

} // namespace sim
