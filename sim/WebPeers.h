#pragma once
// The other web peers: picture host, re-confirmation host, card-BIN lookup and
// the web-site host (HTTPS, version file). Each area adds its routes.
#include "BackendTerminals.h"
#include "RoutedPeer.h"

#include <QJsonObject>

namespace sim {

class PicturePeer : public RoutedPeer {
    Q_OBJECT
public:
    explicit PicturePeer(QObject* parent = nullptr) : RoutedPeer(QStringLiteral("hosts/picture"), parent) {}
};

class ReconfirmPeer : public RoutedPeer {
    Q_OBJECT
public:
    explicit ReconfirmPeer(QObject* parent = nullptr) : RoutedPeer(QStringLiteral("hosts/reconfirm"), parent) {}
};

class CardBinPeer : public RoutedPeer {
    Q_OBJECT
public:
    explicit CardBinPeer(QObject* parent = nullptr) : RoutedPeer(QStringLiteral("hosts/cardbin"), parent) { addCardBinLookup(*this); }
};

class WebSitePeer : public RoutedPeer {
    Q_OBJECT
public:
    explicit WebSitePeer(QObject* parent = nullptr);
    // The version file's content: {"verName": ..., "url": ...}.
    void setVersion(const QString& verName, const QString& url);
    static inline const QString kVersionPath = QStringLiteral("/appdownload/zozedazevivar_ios_ver");

private:
    QJsonObject m_version;
};

} // namespace sim
