#include "TcpSender.h"

#include "ISO8583.h"
#include "TransactionLog.h"

#include <Clock.h>
#include <Devices.h>
#include <Settings.h>

#include <QTcpSocket>
#include <QTimer>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

TcpSender::TcpSender(const QByteArray& data, Complete complete, QObject* parent)
    : TcpSender(pos::SecureBuffer::fromBytes(data), std::move(complete), parent)
{
}

TcpSender::TcpSender(pos::SecureBuffer request, Complete complete, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_requestSize(qint64(m_request.size()))
    , m_complete(std::move(complete))
{
}

TcpSender::~TcpSender()
{
    releaseSocket();
    m_request.clear(); // wiped, also when the exchange never wrote it
}

quint16 TcpSender::portNumber(const QString& port)
{
    bool ok = false;
    const uint p = port.toUInt(&ok);
    return ok && p >= 1 && p <= 65535 ? quint16(p) : 0;
}

void TcpSender::begin()
{
    if (m_phase != Phase::Idle) {
        qCWarning(lcTransaction) << "TcpSender: begin called twice";
        return;
    }
    if (pos::Reachability::statusFor(pos::Settings::shared().probeHost()) == 0) {
        fail("no network");
        return;
    }
    const quint16 port = portNumber(m_port);
    if (port == 0 || m_ip.trimmed().isEmpty()) {
        fail("address or port not usable");
        return;
    }

    m_socket = new QTcpSocket(this);
    m_totalData.clear();
    connect(m_socket, &QTcpSocket::connected, this, &TcpSender::onConnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TcpSender::onBytesWritten);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpSender::onReadable);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpSender::onSocketEnded);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpSender::onSocketEnded);
    m_phase = Phase::Connecting;
    armTimer(kConnectTimeout);
    m_socket->connectToHost(m_ip, port);
}

void TcpSender::armTimer(double seconds)
{
    if (m_timer) {
        m_timer->stop(); // a stopped timer never deletes itself
        m_timer->deleteLater();
    }
    // The timer is not this sender's child: a completion run from its
    // time-out may delete the sender.
    QPointer<TcpSender> self(this);
    m_timer = pos::afterSeconds(seconds, nullptr, [self] {
        if (self)
            self->onTimeout();
    });
}

void TcpSender::onConnected()
{
    if (m_phase != Phase::Connecting)
        return;
#ifdef __linux__
    m_watchFd = ::dup(int(m_socket->socketDescriptor()));
#endif
    m_phase = Phase::Writing;
    m_requestLeft = true;
    m_written = 0;
    armTimer(kWriteTimeout);
    if (m_request.empty()) {
        onBytesWritten(0);
        return;
    }
    m_socket->write(reinterpret_cast<const char*>(m_request.data()), m_requestSize);
    // The socket holds its own copy until the bytes are on the wire.
    m_request.clear();
}

void TcpSender::onBytesWritten(qint64 n)
{
    if (m_phase != Phase::Writing)
        return;
    m_written += n;
    if (m_written < m_requestSize)
        return;
    if (!m_noLenth) {
        m_phase = Phase::ReadingHeader;
    } else if (m_isMoreThanOnce) {
        m_readNumber = 2;
        m_phase = Phase::Gathering;
        // The socket holds at most one slice in memory beyond what is gathered.
        m_socket->setReadBufferSize(64 * 1024);
        QPointer<TcpSender> self(this);
        m_deadlineTimer = pos::afterSeconds(m_gatherDeadline, nullptr, [self] {
            if (self)
                self->onGatherDeadline();
        });
    } else {
        m_phase = Phase::ReadingAny;
    }
    armTimer(kReadTimeout);
    onReadable();
}

bool TcpSender::onReadable()
{
    if (!m_socket)
        return false;
    switch (m_phase) {
    case Phase::ReadingHeader: {
        if (m_socket->bytesAvailable() < 2)
            return false;
        m_expected = qint64(ISO8583::lenWithData(m_socket->read(2)));
        if (m_expected == 0) {
            fail("empty answer announced");
            return true;
        }
        m_phase = Phase::ReadingBody;
        armTimer(kReadTimeout);
        [[fallthrough]];
    }
    case Phase::ReadingBody:
        if (m_socket->bytesAvailable() >= m_expected) {
            succeed(m_socket->read(m_expected));
            return true;
        }
        return false;
    case Phase::ReadingAny:
        if (m_socket->bytesAvailable() > 0) {
            succeed(m_socket->readAll());
            return true;
        }
        return false;
    case Phase::Gathering: {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return false;
        if (m_totalData.size() + available > m_maxGatherBytes) {
            qCWarning(lcTransaction) << "reply from" << m_ip << m_port << "passes" << m_maxGatherBytes << "bytes";
            fail("reply longer than the limit");
            return true;
        }
        m_totalData += m_socket->readAll();
        ++m_readNumber;
        armTimer(kReadTimeout);
        return false;
    }
    default:
        return false; // not reading yet: the bytes wait in the socket
    }
}

void TcpSender::onGatherDeadline()
{
    if (m_phase != Phase::Gathering)
        return;
    qCWarning(lcTransaction) << "reply from" << m_ip << m_port << "not ended within" << m_gatherDeadline << "s";
    fail("reply not ended within the deadline");
}

bool TcpSender::peerClosedInOrder() const
{
    if (!m_socket || m_socket->error() != QAbstractSocket::RemoteHostClosedError)
        return false;
#ifdef __linux__
    // Qt reports a reset as a remote close; the connection's own state tells
    // them apart: after the peer's FIN it waits for our close (CLOSE_WAIT),
    // after a reset it is gone (CLOSE).
    if (m_watchFd >= 0) {
        tcp_info info{};
        socklen_t len = sizeof(info);
        if (::getsockopt(m_watchFd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0)
            return info.tcpi_state != TCP_CLOSE;
    }
#endif
    return true;
}

void TcpSender::onSocketEnded()
{
    if (m_phase == Phase::Done || m_phase == Phase::Idle || !m_socket)
        return;
    if (m_socket->state() != QAbstractSocket::UnconnectedState
        && m_socket->error() == QAbstractSocket::UnknownSocketError)
        return; // a state change that ends nothing
    // Bytes that came with the close are still to be taken. An exchange
    // they end may have taken this sender with it.
    if (onReadable())
        return;
    if (m_phase == Phase::Gathering) {
        if (peerClosedInOrder()) {
            succeed(m_totalData);
            return;
        }
        fail("connection reset or failed before the peer closed it");
        return;
    }
    fail(m_phase == Phase::Connecting ? "connection not established" : "connection closed before the answer");
}

void TcpSender::onTimeout()
{
    if (m_phase == Phase::Done || m_phase == Phase::Idle)
        return;
    const char* what = m_phase == Phase::Connecting ? "connect timed out"
        : m_phase == Phase::Writing                  ? "write timed out"
                                                     : "read timed out";
    fail(what);
}

void TcpSender::succeed(const QByteArray& answer)
{
    deliver(JNSwiperResult::successResult(QVariant(answer)));
}

void TcpSender::fail(const char* why)
{
    qCInfo(lcTransaction) << "TCP exchange with" << m_ip << m_port << "failed:" << why;
    auto result = JNSwiperResult::failResult(QVariant());
    if (m_requestLeft)
        result->setProperty(QVariant(true), QString::fromLatin1(kRequestLeftKey));
    deliver(std::move(result));
}

void TcpSender::deliver(JNSwiperResultPtr result)
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    Complete complete = std::move(m_complete);
    m_complete = nullptr;
    releaseSocket();
    if (complete)
        complete(std::move(result)); // may delete this sender
}

void TcpSender::releaseSocket()
{
    for (QPointer<QTimer>* t : {&m_timer, &m_deadlineTimer}) {
        if (*t) {
            (*t)->stop();
            (*t)->deleteLater();
        }
        t->clear();
    }
    if (m_socket) {
        // The socket may be inside one of its own signals: take it out of
        // this sender and let the event loop delete it.
        QTcpSocket* s = m_socket;
        m_socket = nullptr;
        s->disconnect(this);
        s->abort();
        s->setParent(nullptr);
        s->deleteLater();
    }
#ifdef __linux__
    if (m_watchFd >= 0) {
        ::close(m_watchFd);
        m_watchFd = -1;
    }
#endif
}
