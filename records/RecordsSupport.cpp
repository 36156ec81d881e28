/*
 * Reads the peer addresses from the settings, each with a built-in fallback, and holds the small
 * helpers the back-office screens share: reply values as text, the one-button box, the bar
 * colours, background painting and the logout sequence.
 */
#include "RecordsSupport.h"
#include "DefaultMessage.h"
#include "JNSwiperService.h"
#include "PopupAction.h"
#include "PeerValue.h"
#include "Settings.h"
#include "ViewController.h"

#include <QJsonValue>
#include <QWidget>

namespace records {

namespace {
QString setting(const QString& key, const QString& fallback)
{
    const QString v = pos::Settings::shared().string(key);
    // An empty setting gives the fallback.
    return v.isEmpty() ? fallback : v;
}

QString hostName(const QString& hostAndPort)
{
    // Everything from the last colon on is cut, so "host:9000" gives "host", and text without a
    // colon is kept whole.
    const int colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? hostAndPort : hostAndPort.left(colon);
}
} // namespace

QString appHost() { return pos::Settings::shared().hostAndPort(pos::HostRole::App); }
QString eReceiptHost() { return setting(QStringLiteral("hosts/ereceipt"), QStringLiteral("127.0.0.1:8080")); }
QString helpHost() { return setting(QStringLiteral("hosts/help"), QStringLiteral("127.0.0.1:28081")); }
QString webSitePageHost()
{
    // With no setting, the page host is the app host's name on port 28082, e.g. "host:9000"
    // becomes "host:28082".
    return setting(QStringLiteral("hosts/websitePage"), hostName(appHost()) + QStringLiteral(":28082"));
}
QString storeHost() { return setting(QStringLiteral("hosts/store"), QStringLiteral("127.0.0.1:28443")); }
QString storeAppId() { return setting(QStringLiteral("service/storeAppId"), QStringLiteral("1000000000")); }
QString serviceQQ() { return setting(QStringLiteral("service/qq"), QStringLiteral("4008888888")); }
QString webSiteAddress() { return setting(QStringLiteral("service/webSite"), QStringLiteral("www.vitapos.cn")); }

QString text(const QJsonObject& o, const QString& key)
{
    return peer::value(o, key);
}

void box(ViewController* host, const QString& message, std::function<void()> ok, const QString& title)
{
    // The second button label and its action are empty, so ok runs from the single button.
    PopupAction::popupWithTitle(title, message, QStringLiteral("确定"), QString(), std::move(ok), {}, host);
}

void blueBar(ViewController* vc)
{
    NavigationItem& item = vc->navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    // The colours set on the item take effect once the bar is updated.
    vc->updateNavigationBar();
}

void paint(QWidget* w, int r, int g, int b)
{
    // Without autoFillBackground the palette's Window colour would not be painted.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(r, g, b));
    w->setPalette(p);
}

void logOut(ViewController* from)
{
    // The reader disconnect and the data reset run in the completion, after the dismissal has
    // finished.
    from->dismissViewControllerAnimated(true, [] {
        JNSwiperService::sharedInstance()->disConnectSwiper();
        resetValueOfDefaultMessage();
    });
}

} // namespace records
