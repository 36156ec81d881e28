#pragma once
// A builder of URL requests for data, upload and download transfers, with
// percent-escaped query texts and cookie headers. Nothing in the app makes
// one (every request goes through Networking); it is kept complete and
// reachable from tests.
#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QPair>
#include <QString>
#include <QStringConverter>
#include <QUrl>
#include <QVariant>
#include <memory>

// A URL request as the builder holds it: address, method, body and headers.
struct MutableURLRequest {
    QUrl url;
    QString httpMethod = QStringLiteral("GET");
    QByteArray httpBody;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order set, one entry per name

    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
};

// The request's parameters, in the order given (the order of the query text).
using RequestParams = QList<QPair<QString, QVariant>>;

class ZRequest {
public:
    virtual ~ZRequest() = default;
    virtual QString requestType() const = 0;
};

class ZHTTPRequest : public ZRequest {
public:
    using Ptr = std::shared_ptr<ZHTTPRequest>;

    // Each returns null when its inputs are refused.
    static Ptr dataRequest(const MutableURLRequest* request);
    // method as asked for ("GET", "POST", "PUT", "DELETE" ...); for GET and
    // DELETE the query goes into the address, for others into the body.
    static Ptr dataRequestWithURL(const QString& url, const RequestParams& params, const QString& method,
                                  QStringConverter::Encoding encoding = QStringConverter::Utf8);
    static Ptr uploadRequest(const MutableURLRequest* request, const QString& fromFile);
    static Ptr uploadRequest(const MutableURLRequest* request, const QByteArray& formData);
    static Ptr uploadRequestWithStreamedRequest(const MutableURLRequest* request);
    static Ptr downloadRequestWithURL(const QString& url, const QString& downloadPath);
    static Ptr downloadRequest(const MutableURLRequest* request, const QString& downloadPath);

    // true when the directory exists or could be made (with its parents).
    static bool createPath(const QString& path);
    // "k=v&k2=v2", keys and values percent-escaped; a null value gives "k=";
    // null for no parameters.
    static QString queryString(const RequestParams& params,
                               QStringConverter::Encoding encoding = QStringConverter::Utf8);

    ZHTTPRequest(const MutableURLRequest& request);
    ZHTTPRequest(const MutableURLRequest& request, const QString& filepath, const QByteArray& formData);
    ZHTTPRequest(const MutableURLRequest& request, const QString& downloadPath, int /*download*/);

    // The "Cookie" header of the cookies: appended to an earlier value, or replacing it.
    void addCookies(const QList<QNetworkCookie>& cookies);
    void setCookies(const QList<QNetworkCookie>& cookies);

    QString requestType() const override { return m_requestType; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const MutableURLRequest& urlRequest() const { return m_urlRequest; }
    QString uploadFilepath() const { return m_uploadFilepath; }
    QByteArray uploadBodyData() const { return m_uploadBodyData; }
    QString downloadPath() const { return m_downloadPath; }
    bool resumeTransfer() const { return m_resumeTransfer; }
    void setResumeTransfer(bool v) { m_resumeTransfer = v; }
    bool backgroudTransfer() const { return m_backgroudTransfer; }
    void setBackgroudTransfer(bool v) { m_backgroudTransfer = v; }

    static QByteArray cookieHeader(const QList<QNetworkCookie>& cookies);

private:
    QString m_name;
    QString m_requestType; // nothing assigns it
    MutableURLRequest m_urlRequest;
    QString m_uploadFilepath;
    QByteArray m_uploadBodyData;
    QString m_downloadPath;
    bool m_resumeTransfer = false;
    bool m_backgroudTransfer = false;
};
