/*
 * Runs a small HTTP/1.1 server over TCP or TLS for a simulated peer: each connection is read until
 * one full request has arrived, answered once, and closed. answer() passes a request through three
 * layers: /__sim/ control paths that script the peer from another process, per-path or "*" scripts
 * kept in m_scripts, and the handle() override. A script can withhold, reset, delay, truncate or
 * chunk the reply. Every non-control request is kept in m_requests for requestsTo and the control
 * listing. The HttpRequest helpers read the query or url-encoded body as ordered form pairs and
 * pull Base64 JPEG fields out of it.
 */
#include "HttpPeer.h"

#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace sim {

namespace {
// "+" becomes a space and a valid %XX becomes its byte, so "a%2Bb+c" gives "a+b c". A bad escape
// such as "%zz" keeps the "%" and the following characters as they are.
QByteArray percentDecode(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size()) {
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(v);
                i += 2;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Unlisted codes get the generic text, but their number is still written on the status line.
const char* reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Held by a shared_ptr that the readyRead lambda owns, so the buffer lives as long as that
// connection.
struct ConnState {
    QByteArray buffer;
};
} // namespace

// Order and duplicates are kept. "a=1&&b&c=" gives (a,"1"), (b,""), (c,""), with the empty part
// skipped.
QList<QPair<QString, QString>> parseForm(const QByteArray& text)
{
    QList<QPair<QString, QString>> out;
    if (text.isEmpty())
        return out;
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.append({QString::fromUtf8(percentDecode(name)), QString::fromUtf8(percentDecode(value))});
    }
    return out;
}

QList<QPair<QString, QString>> HttpRequest::formPairs() const
{
    // GET reads the URL query; every other method reads the body.
    return parseForm(method == "GET" ? query.toUtf8() : body);
}

QMap<QString, QString> HttpRequest::form() const
{
    // For a repeated name, the first occurrence wins.
    QMap<QString, QString> out;
    for (const auto& p : formPairs())
        if (!out.contains(p.first))
            out.insert(p.first, p.second);
    return out;
}

QByteArray HttpRequest::rawFormValue(const QString& name) const
{
    // The name is compared decoded, but the value is returned still encoded, so imageFieldJpeg can
    // see the %2B, %2F and %3D escapes. Parts without "=" are ignored, and an absent name gives an
    // empty array.
    const QByteArray text = method == "GET" ? query.toUtf8() : body;
    for (const QByteArray& part : text.split('&')) {
        const int eq = part.indexOf('=');
        if (eq >= 0 && QString::fromUtf8(percentDecode(part.left(eq))) == name)
            return part.mid(eq + 1);
    }
    return {};
}

QByteArray HttpRequest::imageField(const QString& name) const
{
    return imageFieldJpeg(rawFormValue(name));
}

// Only letters, digits and the escapes %2B, %2F and %3D are accepted, so "ab%3D%3D" becomes
// "ab==". Any other byte, including a literal "+", gives an empty result.
QByteArray imageFieldJpeg(const QByteArray& raw)
{
    QByteArray base64;
    base64.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            base64 += c;
            continue;
        }
        const QByteArray escape = raw.mid(i, 3);
        if (escape == "%2B")
            base64 += '+';
        else if (escape == "%2F")
            base64 += '/';
        else if (escape == "%3D")
            base64 += '=';
        else
            return {};
        i += 2;
    }
    // Decoding is strict. The result must be at least four bytes long and begin with the bytes FF
    // D8, otherwise it is empty.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 4 || !decoded.decoded.startsWith("\xFF\xD8"))
        return {};
    return decoded.decoded;
}

// Reads only the URL query, even for a POST. The first match wins.
QString HttpRequest::queryValue(const QString& name) const
{
    for (const auto& p : parseForm(query.toUtf8()))
        if (p.first == name)
            return p.second;
    return {};
}

HttpReply HttpReply::json(const QByteArray& body, int status)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    return r;
}

HttpPeer::HttpPeer(QString role, QObject* parent)
    : SimPeer(parent)
    , m_role(std::move(role))
{
}

HttpPeer::~HttpPeer() = default;

void HttpPeer::setTls(const QSslCertificate& cert, const QSslKey& key)
{
    m_cert = cert;
    m_key = key;
}

// A certificate and key set through setTls make this a TLS server. Peer verification is off, so
// clients are not asked for certificates.
bool HttpPeer::listen(const QHostAddress& address, quint16 port)
{
    if (isTls()) {
        auto* ssl = new QSslServer(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(m_cert);
        conf.setPrivateKey(m_key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(conf);
        m_server = ssl;
    } else {
        m_server = new QTcpServer(this);
    }
    // QSslServer queues a socket only after its handshake, so both kinds of server hand
    // onConnection a socket that is ready to read.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection())
            onConnection(s);
    });
    return m_server->listen(address, port);
}

quint16 HttpPeer::serverPort() const
{
    // Returns 0 until listen has been called.
    return m_server ? m_server->serverPort() : 0;
}

void HttpPeer::script(const QString& path, const HttpScript& script)
{
    // One script per path: a later call for the same path replaces the earlier script. "*" covers
    // any path that has no script of its own.
    m_scripts.insert(path, script);
}

void HttpPeer::clearScripts()
{
    m_scripts.clear();
}

// Requests are returned in arrival order.
QList<HttpRequest> HttpPeer::requestsTo(const QString& path) const
{
    QList<HttpRequest> out;
    for (const auto& r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

void HttpPeer::onConnection(QTcpSocket* socket)
{
    auto state = std::make_shared<ConnState>();
    socket->setProperty("simState", QVariant::fromValue<void*>(state.get()));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, state] {
        // Data is appended until the blank line after the headers has arrived. More than 64 KiB
        // without that line aborts the connection.
        state->buffer += socket->readAll();
        for (;;) {
            const int headerEnd = state->buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                if (state->buffer.size() > 64 * 1024)
                    socket->abort();
                return;
            }
            HttpRequest req;
            const QList<QByteArray> lines = state->buffer.left(headerEnd).split('\n');
            // The request line needs at least a method and a target; the version is optional.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            if (first.size() < 2) {
                socket->abort();
                return;
            }
            req.method = first[0];
            const QByteArray target = first[1];
            const int q = target.indexOf('?');
            req.path = QString::fromUtf8(q < 0 ? target : target.left(q));
            // The query is kept undecoded, and the form helpers decode it later.
            req.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
            qint64 length = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const int colon = line.indexOf(':');
                // Lines without a name before the colon are skipped.
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                req.headers.insert(name, value);
                // Only Content-Length sizes a body; without it the body is empty.
                if (name == "content-length")
                    length = value.toLongLong();
            }
            // A negative length or one above kMaxBody aborts the connection before any body is
            // buffered.
            if (length < 0 || length > kMaxBody) {
                socket->abort();
                return;
            }
            // Waits for more data until the whole body is present.
            if (state->buffer.size() < headerEnd + 4 + length)
                return;
            req.body = state->buffer.mid(headerEnd + 4, length);
            state->buffer.remove(0, headerEnd + 4 + int(length));
            answer(socket, req);
            // Anything after the first request is ignored, since the reply closes the connection.
            return; // one request per connection
        }
    });
    // The socket deletes itself on disconnect, so answer() keeps only QPointer copies for later
    // writes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void HttpPeer::write(QTcpSocket* socket, const HttpReply& reply)
{
    // Always sends Connection: close. disconnectFromHost lets the queued bytes go out before the
    // socket closes.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}

bool HttpPeer::controlRequest(QTcpSocket* socket, const HttpRequest& req)
{
    // Scripting for a peer that runs as its own process.
    if (!req.path.startsWith(QLatin1String("/__sim/")))
        return false;
    // Invalid JSON gives an empty object, so every field takes its default.
    const QJsonObject o = QJsonDocument::fromJson(req.body).object();
    if (req.path == QLatin1String("/__sim/script")) {
        HttpScript s;
        s.delayMs = o.value(QStringLiteral("delayMs")).toInt();
        s.noReply = o.value(QStringLiteral("noReply")).toBool();
        s.reset = o.value(QStringLiteral("reset")).toBool();
        s.handleThenClose = o.value(QStringLiteral("handleThenClose")).toBool();
        s.resetAfterHandling = o.value(QStringLiteral("resetAfterHandling")).toBool();
        // A value of -1 means no limit on uses for times, and no cut for truncateAt.
        s.times = o.value(QStringLiteral("times")).toInt(-1);
        s.truncateAt = o.value(QStringLiteral("truncateAt")).toInt(-1);
        s.chunked = o.value(QStringLiteral("chunked")).toBool();
        // A fixed reply is set only when "body" or "status" is present, with status defaulting to
        // 200. Otherwise handle() still produces the reply.
        if (o.contains(QStringLiteral("body")) || o.contains(QStringLiteral("status"))) {
            HttpReply r;
            r.status = o.value(QStringLiteral("status")).toInt(200);
            r.body = o.value(QStringLiteral("body")).toString().toUtf8();
            s.reply = r;
        }
        // Without a "path", the script applies to every path.
        script(o.value(QStringLiteral("path")).toString(QStringLiteral("*")), s);
        write(socket, HttpReply::json("{\"ok\":true}"));
    } else if (req.path == QLatin1String("/__sim/clear")) {
        clearScripts();
        clearRequests();
        write(socket, HttpReply::json("{\"ok\":true}"));
    } else if (req.path == QLatin1String("/__sim/requests")) {
        QJsonArray list;
        // Headers are left out of the listing.
        for (const auto& r : m_requests)
            list.append(QJsonObject{{QStringLiteral("method"), QString::fromLatin1(r.method)},
                                    {QStringLiteral("path"), r.path},
                                    {QStringLiteral("query"), r.query},
                                    {QStringLiteral("body"), QString::fromUtf8(r.body)}});
        write(socket, HttpReply::json(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    } else {
        // An unknown control path gets 404 with "{}". Control requests are never logged or
        // scripted.
        write(socket, HttpReply::json("{}", 404));
    }
    return true;
}

void HttpPeer::answer(QTcpSocket* socket, const HttpRequest& req)
{
    if (controlRequest(socket, req))
        return;
    // The request is logged before any script runs, so requests that get no reply or a reset are
    // still recorded.
    m_requests << req;
    emit requestReceived(req);
    HttpScript s;
    bool scripted = false;
    // The exact path is tried first, then "*".
    for (const QString& key : {req.path, QStringLiteral("*")}) {
        auto it = m_scripts.find(key);
        if (it != m_scripts.end()) {
            s = *it;
            scripted = true;
            // times counts down and erases the script on its last use. With times 2, the second
            // request still gets the script and removes it. Values of 0 or below never expire.
            if (it->times > 0 && --it->times == 0)
                m_scripts.erase(it);
            break;
        }
    }
    if (scripted && s.noReply)
        return;
    if (scripted && s.reset) {
        socket->abort();
        return;
    }
    // A fixed scripted reply replaces handle() entirely. Otherwise handle() runs with all its side
    // effects, even when nothing will be sent.
    HttpReply reply = scripted && s.reply ? *s.reply : handle(req);
    // The handler has run and applied its changes, but the client sees only a close or a reset.
    if (scripted && s.handleThenClose) {
        if (s.resetAfterHandling)
            socket->abort();
        else
            socket->disconnectFromHost();
        return;
    }
    // A handler can ask for the connection to be dropped, as BackendWithdrawal's applyThenDrop
    // does.
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    // A script's own positive delay wins. Otherwise the reply's delay is used, and a positive one
    // makes the request count as scripted so that the delay branch below runs.
    if (!scripted || s.delayMs <= 0) {
        s.delayMs = reply.delayMs;
        scripted = scripted || reply.delayMs > 0;
    }
    if (scripted && (s.truncateAt >= 0 || s.chunked)) {
        const bool cut = s.truncateAt >= 0;
        const int sent = cut ? std::min<int>(s.truncateAt, reply.body.size()) : reply.body.size();
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status)
            + "\r\nContent-Type: " + reply.contentType + "\r\n";
        if (s.chunked) {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            // Chunks of 8 bytes: a cut falls between two of them or inside one
            // (its size announced, part of its bytes sent).
            for (int i = 0; i < sent; i += 8) {
                const QByteArray piece = reply.body.mid(i, 8);
                // Worked example with a 25-byte body cut at 10: i=0 sends "8", its eight bytes and
                // CRLF. i=8 announces "8" but sends only two bytes and no CRLF, and the loop ends
                // there.
                out += QByteArray::number(piece.size(), 16) + "\r\n" + piece.left(sent - i);
                if (i + piece.size() <= sent)
                    out += "\r\n";
            }
            // The closing zero-size chunk is sent only when the body is not cut.
            if (!cut)
                out += "0\r\n\r\n";
        } else {
            // The header announces the full length while only the first sent bytes follow.
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body.left(sent);
        }
        socket->write(out);
        if (!cut) {
            socket->disconnectFromHost();
            return;
        }
        // Flushes, then aborts 20 ms later so the partial data leaves before the reset. The
        // QPointer covers a socket that is deleted in the meantime.
        socket->flush();
        QPointer<QTcpSocket> p(socket);
        QTimer::singleShot(20, this, [p] { if (p) p->abort(); });
        return;
    }
    if (scripted && s.delayMs > 0) {
        QPointer<QTcpSocket> p(socket);
        // The reply is copied into the timer and written only if the client is still connected
        // when the delay ends.
        QTimer::singleShot(s.delayMs, this, [p, reply] {
            if (p && p->state() == QAbstractSocket::ConnectedState)
                write(p, reply);
        });
        return;
    }
    write(socket, reply);
}

} // namespace sim
