/*
 * Builds data, upload and download requests from a MutableURLRequest, whose headers are found and
 * replaced by name in any case. The factories return null on a bad address, a missing file, empty
 * form data or a download folder that cannot be made. Query strings are percent-encoded in the
 * chosen encoding, and cookies are joined into the Cookie header.
 */
#include "ZHTTPRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

QByteArray MutableURLRequest::header(const QByteArray& name) const
{
    // The first header matching the name in any case wins; none gives an empty array.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

void MutableURLRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Replaces the first match in place, keeping its position and the stored name's spelling;
    // otherwise the header is appended.
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

namespace {

// An address the builder accepts: absolute, with a scheme.
QUrl urlFrom(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Relative or scheme-less text such as "host/path" is rejected as an empty QUrl.
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

QString escaped(const QString& text, QStringConverter::Encoding encoding, const QByteArray& keep)
{
    QStringEncoder encoder(encoding);
    // Text is first encoded to bytes in the chosen encoding, so non-ASCII characters become
    // percent escapes of those bytes.
    const QByteArray bytes = encoder.encode(text);
    // Only letters, digits and "-._~" (and `keep`) stand unescaped: every
    // reserved character (":/?&=;+!@#$()',*" among them) is escaped.
    return QString::fromLatin1(bytes.toPercentEncoding(keep));
}

} // namespace

ZHTTPRequest::ZHTTPRequest(const MutableURLRequest& request)
    : m_urlRequest(request)
{
}

ZHTTPRequest::ZHTTPRequest(const MutableURLRequest& request, const QString& filepath, const QByteArray& formData)
    : m_urlRequest(request)
    , m_uploadFilepath(filepath)
    , m_uploadBodyData(formData)
{
}

ZHTTPRequest::ZHTTPRequest(const MutableURLRequest& request, const QString& downloadPath, int)
    : m_urlRequest(request)
    , m_downloadPath(downloadPath)
{
}

ZHTTPRequest::Ptr ZHTTPRequest::dataRequest(const MutableURLRequest* request)
{
    if (!request)
        return nullptr;
    return std::make_shared<ZHTTPRequest>(*request);
}

ZHTTPRequest::Ptr ZHTTPRequest::dataRequestWithURL(const QString& url, const RequestParams& params,
                                                   const QString& method, QStringConverter::Encoding encoding)
{
    if (urlFrom(url).isEmpty())
        return nullptr;
    // The method asked for is kept, with or without parameters: a POST or
    // DELETE without parameters must not turn into a GET.
    const QString verb = method.trimmed().isEmpty() ? QStringLiteral("GET") : method.trimmed().toUpper();
    const QString query = queryString(params, encoding);
    MutableURLRequest r;
    r.httpMethod = verb;
    // Only GET and DELETE carry the parameters in the address; any other verb sends them as the
    // body in the same encoding and leaves the address as given.
    if (verb != QLatin1String("GET") && verb != QLatin1String("DELETE")) {
        r.url = urlFrom(url);
        if (!query.isNull()) {
            QStringEncoder encoder(encoding);
            r.httpBody = encoder.encode(query);
        }
    } else {
        QString full = url;
        if (!query.isNull())
            full = url.contains(QLatin1Char('?')) ? url + QLatin1Char('&') + query : url + QLatin1Char('?') + query;
        r.url = urlFrom(full);
        // The joined address goes through urlFrom again and is refused if it fails.
        if (r.url.isEmpty())
            return nullptr;
    }
    return std::make_shared<ZHTTPRequest>(r);
}

ZHTTPRequest::Ptr ZHTTPRequest::uploadRequest(const MutableURLRequest* request, const QString& fromFile)
{
    if (!request || fromFile.isEmpty() || !QFileInfo(fromFile).isFile())
        return nullptr;
    return std::make_shared<ZHTTPRequest>(*request, fromFile, QByteArray());
}

ZHTTPRequest::Ptr ZHTTPRequest::uploadRequest(const MutableURLRequest* request, const QByteArray& formData)
{
    if (!request || formData.isEmpty())
        return nullptr;
    return std::make_shared<ZHTTPRequest>(*request, QString(), formData);
}

ZHTTPRequest::Ptr ZHTTPRequest::uploadRequestWithStreamedRequest(const MutableURLRequest* request)
{
    if (!request)
        return nullptr;
    return std::make_shared<ZHTTPRequest>(*request, QString(), QByteArray());
}

ZHTTPRequest::Ptr ZHTTPRequest::downloadRequestWithURL(const QString& url, const QString& downloadPath)
{
    const QUrl u = urlFrom(url);
    if (u.isEmpty())
        return nullptr;
    // An empty download path skips folder creation.
    if (!downloadPath.isEmpty() && !createPath(downloadPath))
        return nullptr;
    MutableURLRequest r;
    r.url = u;
    return downloadRequest(&r, downloadPath);
}

ZHTTPRequest::Ptr ZHTTPRequest::downloadRequest(const MutableURLRequest* request, const QString& downloadPath)
{
    if (!request)
        return nullptr;
    if (!downloadPath.isEmpty() && !createPath(downloadPath))
        return nullptr;
    // The int argument only selects the download constructor over the upload one.
    return std::make_shared<ZHTTPRequest>(*request, downloadPath, 1);
}

bool ZHTTPRequest::createPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // An existing path counts only if it is a folder; a missing one is made along with any missing
    // parents.
    if (info.exists())
        return info.isDir();
    return QDir().mkpath(path);
}

QString ZHTTPRequest::queryString(const RequestParams& params, QStringConverter::Encoding encoding)
{
    if (params.isEmpty())
        return QString();
    QString out;
    // Pairs come in params' own order. Keys keep [ ] and . unescaped, so "items[0].id" stays
    // readable.
    for (const auto& [key, value] : params) {
        const QString text = value.isNull() ? QString() : value.toString();
        out += QLatin1Char('&') + escaped(key, encoding, QByteArrayLiteral("[]."));
        out += QLatin1Char('=');
        // A null or empty value still writes "key=". For example, q = "a&b" then an empty n give
        // "q=a%26b&n=".
        if (!text.isEmpty())
            out += escaped(text, encoding, QByteArray());
    }
    // Drops the & written before the first pair.
    return out.mid(1);
}

QByteArray ZHTTPRequest::cookieHeader(const QList<QNetworkCookie>& cookies)
{
    QList<QByteArray> parts;
    for (const auto& c : cookies)
        parts << c.toRawForm(QNetworkCookie::NameAndValueOnly);
    // Only name=value pairs are kept, joined as "a=1; b=2"; attributes such as path or expiry are
    // left out.
    return parts.join("; ");
}

void ZHTTPRequest::addCookies(const QList<QNetworkCookie>& cookies)
{
    if (cookies.isEmpty())
        return;
    const QByteArray add = cookieHeader(cookies);
    const QByteArray before = m_urlRequest.header("Cookie");
    // New cookies follow any existing Cookie header after "; "; an empty list changes nothing.
    m_urlRequest.setHeader("Cookie", before.isEmpty() ? add : before + "; " + add);
}

void ZHTTPRequest::setCookies(const QList<QNetworkCookie>& cookies)
{
    if (cookies.isEmpty())
        return;
    // Replaces the whole Cookie header, unlike addCookies.
    m_urlRequest.setHeader("Cookie", cookieHeader(cookies));
}
