/*
 * Runs a TCP server that takes one length-prefixed request per connection, records it and answers
 * it. Unless a canned answer is set, a 0200 goes to the purchase desk first. Anything else is
 * answered by answerFor, which echoes selected fields, stamps the time fields and, for 0800, adds
 * the sign-in code and keys. Each answer goes out through deliverReply with the next queued reply
 * script, or with the default script when none is queued. An announced length, if set, overwrites
 * the two header bytes.
 */
#include "AcquirerPeer.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

AcquirerPeer::AcquirerPeer(QObject* parent)
    : SimPeer(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &AcquirerPeer::onConnection);
}

AcquirerPeer::~AcquirerPeer() = default;

bool AcquirerPeer::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 AcquirerPeer::serverPort() const
{
    return m_server->serverPort();
}

QByteArray AcquirerPeer::answerFor(const IsoMessage& request) const
{
    // A canned body wins over everything, including unreadable requests and purchases.
    if (m_canned)
        return *m_canned;
    // An empty body makes onConnection close the connection without any reply.
    if (!request.ok)
        return {};
    const QDateTime now = QDateTime::currentDateTime();
    QMap<int, QString> fields;
    // The answer type: the request's with its last-but-one digit raised by one.
    QString type = request.type;
    // For example, "0800" becomes "0810" and "0200" becomes "0210". A type that is not four
    // characters long is echoed as it is.
    if (type.size() == 4)
        type[2] = QChar(type[2].unicode() + 1);
    // Fields missing from the request are left out rather than sent empty.
    for (int f : {3, 4, 11, 41, 42, 60})
        if (request.text.contains(f))
            fields.insert(f, request.text.value(f));
    fields.insert(12, now.toString(QStringLiteral("HHmmss")));
    fields.insert(13, now.toString(QStringLiteral("MMdd")));
    fields.insert(37, now.toString(QStringLiteral("yyMMddHHmmss")));
    if (request.type == QLatin1String("0800")) {
        fields.insert(39, m_signInCode);
        // The keys go only with "00", so a declined sign-in carries field 39 but no field 48.
        if (m_signInCode == QLatin1String("00"))
            fields.insert(48, signInKeys());
    } else {
        fields.insert(39, QStringLiteral("00"));
    }
    // The host answers from its own address to the terminal's.
    return IsoFrame::write(QByteArray("\x60\x00\x00\x00\x07", 5), type, fields);
}

void AcquirerPeer::onConnection()
{
    // nextPendingConnection returns null once the queue is empty, so every connection waiting at
    // this signal is taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection's lambda owns its own buffer and flag through these shared pointers, so
        // state survives across readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, done] {
            *buffer += socket->readAll();
            // After the first request, later bytes are only appended to the buffer and never
            // answered.
            if (*done || buffer->size() < 2)
                return;
            // The header is big-endian: bytes 0x01 0x2C announce 300 body bytes, so 302 bytes must
            // arrive first.
            const int length = (static_cast<unsigned char>(buffer->at(0)) << 8) | static_cast<unsigned char>(buffer->at(1));
            if (buffer->size() < 2 + length)
                return;
            *done = true;
            AcquirerRequest request;
            request.frame = buffer->left(2 + length);
            request.message = IsoFrame::read(buffer->mid(2, length));
            m_requests << request;
            // Each request uses up one queued script, in push order. When the queue is empty, the
            // default script is reused.
            const ReplyScript script = m_scripts.isEmpty() ? m_defaultScript : m_scripts.takeFirst();
            if (!m_canned && answerPurchase(socket, request, script))
                return;
            const QByteArray body = answerFor(request.message);
            if (body.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            QByteArray framed = IsoFrame::framed(body);
            // The body is framed with its true length first. The override then rewrites only the
            // two header bytes: a length of 300 writes 0x01 0x2C.
            if (m_announced) {
                framed[0] = char((*m_announced >> 8) & 0xFF);
                framed[1] = char(*m_announced & 0xFF);
            }
            deliverReply(socket, framed, script);
        });
    }
}

} // namespace sim
