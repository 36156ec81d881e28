#pragma once
// A small HTTP/1.1 server for the simulated web peers (plain or TLS), with
// replies that tests can script per path and a log of what was received.
// It reads requests with its own parser: never with the app's code.
#include "SimPeer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace sim {

struct HttpRequest {
    QByteArray method;
    QString path;  // without the query
    QString query; // raw, after "?"
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    // The body (or the query for a GET) read as a form: name -> value, percent-decoded.
    QMap<QString, QString> form() const;
    QList<QPair<QString, QString>> formPairs() const;
    QString queryValue(const QString& name) const;
    // The first value of that name as it stands in the body, not decoded.
    QByteArray rawFormValue(const QString& name) const;
    // That value read as an image field: the JPEG it carries, or empty when
    // it is not one (see imageFieldJpeg).
    QByteArray imageField(const QString& name) const;
};

// The image services' reading of an image field: Base64 whose "+", "/" and
// "=" travel as %2B, %2F and %3D (nothing else escaped, no raw specials, no
// line breaks), decoding to bytes that begin with the JPEG marker. Anything
// else is no image: empty.
QByteArray imageFieldJpeg(const QByteArray& raw);

struct HttpReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json;charset=UTF-8";
    int delayMs = 0;             // the peer's own answer, sent late
    bool dropConnection = false; // the request was handled, but the connection closes without an answer
    static HttpReply json(const QByteArray& body, int status = 200);
};

// What a script does to the next requests of a path.
struct HttpScript {
    int delayMs = 0;          // answer late
    bool noReply = false;     // keep the connection open, never answer
    bool reset = false;       // close the connection without an answer
    // The peer handles the request as usual (what it stores stays stored),
    // then closes the connection without answering: orderly, or with a reset
    // when resetAfterHandling is set too.
    bool handleThenClose = false;
    bool resetAfterHandling = false;
    std::optional<HttpReply> reply; // answer this instead of the peer's own reply
    int times = -1;           // how many requests it applies to (-1: all)
    int truncateAt = -1;      // send the headers and this many body bytes, then cut the connection
    bool chunked = false;     // send the body in chunks (cut with truncateAt: before the last, empty chunk)
};

// Reads a form text: pairs split at "&", name and value at the first "=",
// "+" is a space, %XX a byte; values are UTF-8.
QList<QPair<QString, QString>> parseForm(const QByteArray& text);

class HttpPeer : public SimPeer {
    Q_OBJECT
public:
    explicit HttpPeer(QString role, QObject* parent = nullptr);
    ~HttpPeer() override;

    QString role() const override { return m_role; }
    bool listen(const QHostAddress& address, quint16 port) override;
    quint16 serverPort() const override;
    // Serve HTTPS with this certificate and key.
    void setTls(const QSslCertificate& cert, const QSslKey& key);
    bool isTls() const { return !m_cert.isNull(); }

    // path: the request path (without query); "*" matches every path.
    void script(const QString& path, const HttpScript& script);
    void clearScripts();
    QList<HttpRequest> requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }
    static constexpr int kMaxBody = 16 * 1024 * 1024;

signals:
    void requestReceived(const sim::HttpRequest& request);

protected:
    // The peer's own answer.
    virtual HttpReply handle(const HttpRequest& request) = 0;

private:
    void onConnection(QTcpSocket* socket);
    void onData(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);
    static void write(QTcpSocket* socket, const HttpReply& reply);
    bool controlRequest(QTcpSocket* socket, const HttpRequest& request);

    QString m_role;
    QTcpServer* m_server = nullptr;
    QSslCertificate m_cert;
    QSslKey m_key;
    QMap<QString, HttpScript> m_scripts;
    QList<HttpRequest> m_requests;
};

} // namespace sim
