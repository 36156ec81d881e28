#pragma once
// One request/answer exchange over TCP: connect, write one request, read one
// answer, close. Each exchange has its own sender and its own connection.
//
// Two modes:
//  - length-header mode (the payment host): the answer starts with a two-byte
//    big-endian length; the outcome's value is the answer without it;
//  - read-until-close mode (`noLenth` and `isMoreThanOnce`, the terminal
//    management system): everything until the peer closes the connection.
//    Only an orderly close by the peer counts as an answer; a reset, a
//    time-out or an error fails the exchange, so that a truncated reply is
//    never taken for a whole one. A peer that never stops sending cannot
//    hold the exchange or memory: more than `maxGatherBytes`, or no close
//    within `gatherDeadline` seconds of the request, fails it.
//
// The request may carry a PIN block and track data: the sender holds it in a
// SecureBuffer of its own and wipes it as soon as the connection has taken
// all of it (and when the sender goes, whatever happened).
//
// The outcome (`JNSwiperResult`: success with the answer bytes, or failure
// with a null value) reaches `complete` once, on the main thread. A failure
// found before any connection (no network, a bad address or port) reaches it
// before begin() returns.
#include <JNSwiperResult.h>
#include <SecureBuffer.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;
class QTimer;

class TcpSender : public QObject {
    Q_OBJECT
public:
    using Complete = std::function<void(JNSwiperResultPtr)>;

    // Time-outs in app seconds.
    static constexpr double kConnectTimeout = 45;
    static constexpr double kWriteTimeout = 30;
    static constexpr double kReadTimeout = 45;
    // Property of a failed outcome: the connection was made and the request
    // handed to it, so the peer may have acted on it without answering.
    static constexpr const char* kRequestLeftKey = "requestLeft";
    // Read-until-close bounds, far above any real reply (a few 394-byte
    // records).
    static constexpr qint64 kMaxGatherBytes = 1 << 20;
    static constexpr double kGatherDeadline = 90;

    // A copy of `data` is sent; the caller wipes its own when it holds a secret.
    TcpSender(const QByteArray& data, Complete complete, QObject* parent = nullptr);
    // The request is taken over, never copied.
    TcpSender(pos::SecureBuffer request, Complete complete, QObject* parent = nullptr);
    ~TcpSender() override;

    void setIp(const QString& ip) { m_ip = ip; }
    void setPort(const QString& port) { m_port = port; }
    void setNoLenth(bool v) { m_noLenth = v; }
    void setIsMoreThanOnce(bool v) { m_isMoreThanOnce = v; }
    void setComplete(Complete c) { m_complete = std::move(c); }
    void setReadNumber(int n) { m_readNumber = n; }
    void setTotalData(const QByteArray& d) { m_totalData = d; }
    void setMaxGatherBytes(qint64 n) { m_maxGatherBytes = n > 0 ? n : kMaxGatherBytes; }
    void setGatherDeadline(double seconds) { m_gatherDeadline = seconds > 0 ? seconds : kGatherDeadline; }

    const QString& ip() const { return m_ip; }
    const QString& port() const { return m_port; }
    bool noLenth() const { return m_noLenth; }
    bool isMoreThanOnce() const { return m_isMoreThanOnce; }
    // The request not yet written; empty once the connection has taken it.
    const pos::SecureBuffer& request() const { return m_request; }
    const Complete& complete() const { return m_complete; }
    int readNumber() const { return m_readNumber; }
    const QByteArray& totalData() const { return m_totalData; }
    qint64 maxGatherBytes() const { return m_maxGatherBytes; }
    double gatherDeadline() const { return m_gatherDeadline; }
    QTcpSocket* tcpSocket() const { return m_socket; }

    // Starts the exchange; returns at once. A sender serves one exchange.
    void begin();

    // A port text that names a TCP port (1-65535); 0 otherwise.
    static quint16 portNumber(const QString& port);

private:
    enum class Phase { Idle, Connecting, Writing, ReadingHeader, ReadingBody, ReadingAny, Gathering, Done };

    void onConnected();
    void onBytesWritten(qint64 n);
    // Each of these may end the exchange, and the completion may delete this
    // sender: a caller reads no member after one answered true.
    bool onReadable();
    void onSocketEnded();
    void onTimeout();
    void onGatherDeadline();
    void armTimer(double seconds);
    void succeed(const QByteArray& answer);
    void fail(const char* why);
    void deliver(JNSwiperResultPtr result);
    void releaseSocket();
    bool peerClosedInOrder() const;

    QString m_ip;
    QString m_port;
    bool m_noLenth = false;
    bool m_isMoreThanOnce = false;
    pos::SecureBuffer m_request;
    qint64 m_requestSize = 0;
    Complete m_complete;
    int m_readNumber = 0;
    QByteArray m_totalData;

    QTcpSocket* m_socket = nullptr;
    QPointer<QTimer> m_timer;
    QPointer<QTimer> m_deadlineTimer;
    qint64 m_maxGatherBytes = kMaxGatherBytes;
    double m_gatherDeadline = kGatherDeadline;
    Phase m_phase = Phase::Idle;
    qint64 m_written = 0;
    bool m_requestLeft = false;
    qint64 m_expected = 0;
    int m_watchFd = -1; // a second handle on the connection, to tell a reset from a close
};
