#include "Networking.h"
#include "Clock.h"
#include "Dispatch.h"
#include "Log.h"
#include "SendOnce.h"
#include "Settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>

namespace {

constexpr double kDefaultTimeout = 60.0;
constexpr double kGetTimeout = 45.0;
constexpr double kShortPostTimeout = 15.0;

// The CAs trusted for HTTPS: the system's, plus those of the file the setting
// tls/caFile names; a change of the setting takes effect at the next request.
void trustConfiguredCa()
{
    static const QList<QSslCertificate> systemCas = QSslConfiguration::defaultConfiguration().caCertificates();
    static QString loaded;
    const QString file = pos::Settings::shared().caFile();
    if (file == loaded)
        return;
    QList<QSslCertificate> cas = systemCas;
    if (!file.isEmpty()) {
        const auto certs = QSslCertificate::fromPath(file, QSsl::Pem);
        if (certs.isEmpty())
            qCWarning(lcNet).noquote() << QStringLiteral("tls/caFile: no PEM certificate can be read from %1; "
                                                         "HTTPS hosts signed by that CA will be refused").arg(file);
        cas += certs;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(conf);
    // Connections (and TLS sessions) made under the old trust must not be reused.
    Networking::manager()->clearConnectionCache();
    loaded = file;
}

// Sends one request and hands the body to the main queue exactly once.
void send(const QByteArray& verb, const QString& urlText, const QByteArray& body, const QByteArray& contentType,
          double timeoutSeconds, bool ignoreCache, Networking::BackData backData)
{
    auto deliver = [backData](const QByteArray& data) {
        pos::dispatchMain([backData, data] {
            if (backData)
                backData(data);
        });
    };
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        deliver(QByteArray());
        return;
    }
    trustConfiguredCa();
    QNetworkRequest req(url);
    if (ignoreCache)
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Bodies come uncompressed, so that their length can be checked against
    // the announced one.
    req.setRawHeader("Accept-Encoding", "identity");
    // Never twice: a connection that closes before the answer is no answer.
    QNetworkReply* reply = pos::sendOnce(Networking::manager(), req, verb, body);

    struct State {
        bool timedOut = false;
        bool tooLarge = false;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    QPointer<QTimer> timer = pos::afterSeconds(timeoutSeconds, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [url](const QList<QSslError>& errors) {
        // The request fails (verification stays on); the log says which host and which setting.
        QStringList what;
        for (const auto& e : errors)
            what << e.errorString();
        const QString ca = pos::Settings::shared().caFile();
        qCWarning(lcNet).noquote() << QStringLiteral("TLS: the certificate of %1 cannot be verified (%2); %3")
                                          .arg(url.authority(), what.join(QStringLiteral("; ")),
                                               ca.isEmpty() ? QStringLiteral("no CA file is configured (tls/caFile)")
                                                            : QStringLiteral("trusted CA file (tls/caFile): %1").arg(ca));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
        if (reply->bytesAvailable() > Networking::maxReplyBytes()) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, timer, deliver] {
        if (state->done)
            return;
        state->done = true;
        if (timer)
            timer->stop();
        // The HTTP status is not looked at: any answer with a body is handed
        // over. A transport failure (connection lost mid-body included) is no answer.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        const int error = int(reply->error());
        const bool transportFailed = error > 0 && error < 200;
        QByteArray data;
        if (answered && !transportFailed && !state->timedOut && !state->tooLarge)
            data = reply->readAll();
        // Qt may end a reply whose connection closed part-way through the body
        // as if the close had ended it, without an error: a body shorter (or
        // longer) than the length the server announced is no answer either.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() != data.size())
            data = QByteArray();
        if (data.isEmpty())
            data = QByteArray();
        reply->deleteLater();
        deliver(data);
    });
}

} // namespace

QNetworkAccessManager* Networking::manager()
{
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = pos::newNetworkManager();
        if (nam)
            nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return nam;
}

qint64 Networking::maxReplyBytes()
{
    return pos::Settings::shared().value(QStringLiteral("network/maxReplyBytes"), 8 * 1024 * 1024).toLongLong();
}

void Networking::networkingWithHTTPOfPostTo(const QString& url, const QString& body, BackData backData)
{
    const QString full = body + QString::fromLatin1(kVersionSuffix).arg(QString::fromLatin1(kVersion));
    send("POST", url, full.toUtf8(), "application/x-www-form-urlencoded", kDefaultTimeout, false, std::move(backData));
}

void Networking::networkingWithHTTPOfPostOnceTo(const QString& url, const QString& body, BackData backData)
{
    networkingWithHTTPOfPostTo(url, body, std::move(backData));
}

void Networking::networkingWithHttpOfGetTo(const QString& url, BackData backData)
{
    send("GET", url, QByteArray(), QByteArray(), kGetTimeout, true, std::move(backData));
}

void Networking::sendAsynchronousRequestWithPost(const QString& url, const QString& body, BackData backData)
{
    send("POST", url, body.toUtf8(), "application/x-www-form-urlencoded", kShortPostTimeout, true, std::move(backData));
}

void Networking::networkingWithHTTPOfPostToParameters(const QString& url, const QVariantMap& parameters, BackData backData)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(parameters)).toJson(QJsonDocument::Compact);
    send("POST", url, json, "application/json", kDefaultTimeout, false, std::move(backData));
}

void Networking::sendAsynchronousRequestWithGET(const QString& url, BackData backData)
{
    send("GET", url, QByteArray(), QByteArray(), kDefaultTimeout, false, std::move(backData));
}

Networking* Networking::defaultGXHttpHelper()
{
    static Networking* helper = new Networking;
    return helper;
}

void Networking::connection(QNetworkReply* reply)
{
    if (reply)
        (void)reply->rawHeader("Set-Cookie");
}
