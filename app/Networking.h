#pragma once
// The one HTTP client. Every request is a class operation that cannot be
// cancelled; its completion gets the reply body alone (a null QByteArray on any
// transport failure, time-out or bad URL), always on the main thread, exactly once.
// Every request is sent at most once: a connection that closes before the
// answer is no answer, and the client never sends the request again by itself
// (pos::sendOnce).
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class Networking {
public:
    using BackData = std::function<void(const QByteArray& body)>;

    // Form POST: the body plus "&version=2.0.0&type=I"; platform default time-out (60 s).
    static void networkingWithHTTPOfPostTo(const QString& url, const QString& body, BackData backData);
    // The same form POST, named for the callers that change money; like every
    // request here it is sent at most once.
    static void networkingWithHTTPOfPostOnceTo(const QString& url, const QString& body, BackData backData);
    // GET, ignoring cached data; 45 s.
    static void networkingWithHttpOfGetTo(const QString& url, BackData backData);
    // POST of the body unchanged, ignoring cached data; 15 s.
    static void sendAsynchronousRequestWithPost(const QString& url, const QString& body, BackData backData);
    // JSON POST of a dictionary (no suffix); nothing sends it.
    static void networkingWithHTTPOfPostToParameters(const QString& url, const QVariantMap& parameters, BackData backData);
    // Plain GET with default time-out; nothing sends it.
    static void sendAsynchronousRequestWithGET(const QString& url, BackData backData);

    static Networking* defaultGXHttpHelper();
    // Reads the reply's cookies and does nothing with them.
    void connection(QNetworkReply* reply);
    BackData backBlock() const { return m_backBlock; }
    void setBackBlock(BackData b) { m_backBlock = std::move(b); }

    static constexpr const char* kVersionSuffix = "&version=%1&type=I";
    static constexpr const char* kVersion = "2.0.0";
    // A reply larger than this is treated as no reply (setting "network/maxReplyBytes").
    static qint64 maxReplyBytes();

    static QNetworkAccessManager* manager();

private:
    BackData m_backBlock;
};
