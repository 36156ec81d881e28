/*
 * Serves the web-site host's version file: setVersion stores a two-field JSON object, and the
 * route added in the constructor writes that object out compactly on each request.
 */
#include "WebPeers.h"

#include <QJsonDocument>

namespace sim {

WebSitePeer::WebSitePeer(QObject* parent)
    : RoutedPeer(QStringLiteral("hosts/website"), parent)
{
    setVersion(QStringLiteral("2.0.0"), QStringLiteral("https://localhost/appdownload/pos.ipa"));
    addRoute(kVersionPath, [this](const HttpRequest&) {
        return HttpReply::json(QJsonDocument(m_version).toJson(QJsonDocument::Compact));
    });
}

void WebSitePeer::setVersion(const QString& verName, const QString& url)
{
    m_version = QJsonObject{{QStringLiteral("verName"), verName}, {QStringLiteral("url"), url}};
}

} // namespace sim
