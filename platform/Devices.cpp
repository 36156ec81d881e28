/*
 * Simulates the phone's device services from the device/ settings: photo and location
 * authorization, camera availability and frames, a saved-picture album on disk, location fixes,
 * reverse geocoding, URL opening and the clipboard. Location answers arrive through dispatchMain
 * or Qt signals, never inside the call. Saved pictures are PNG files under the documents
 * directory's Album folder, and AssetsLibrary reads them back as albums. Opened URLs are only
 * recorded and announced on the current window, so tests can read them back.
 */
#include "Devices.h"
#include "Dispatch.h"
#include "Settings.h"
#include "Window.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace pos {

static QString deviceSetting(const QString& key, const QString& fallback)
{
    return Settings::shared().string(QStringLiteral("device/") + key, fallback);
}

PhotoAlbum::Authorization PhotoAlbum::authorizationStatus()
{
    // Any other value, including an absent setting, means authorized.
    const QString v = deviceSetting(QStringLiteral("photos"), QStringLiteral("authorized"));
    if (v == QLatin1String("denied"))
        return Authorization::Denied;
    if (v == QLatin1String("restricted"))
        return Authorization::Restricted;
    if (v == QLatin1String("notDetermined"))
        return Authorization::NotDetermined;
    return Authorization::Authorized;
}

QString PhotoAlbum::albumDir(const QString& album)
{
    // The album name is the app's own, but keep it a single path component.
    QString safe = album;
    // Separators become underscores, and an empty, "." or ".." name is replaced by a fixed name,
    // so the album name stays one path component under Album.
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("album");
    return Settings::shared().documentsDir() + QStringLiteral("/Album/") + safe;
}

bool PhotoAlbum::saveImage(const QImage& image, const QString& album)
{
    if (image.isNull())
        return false;
    const QString dir = albumDir(album);
    QDir().mkpath(dir);
    // A file name is the UTC time to the millisecond plus a per-process sequence number, so two
    // saves in the same millisecond still get different names, and the names sort by their
    // timestamps.
    static int seq = 0;
    const QString name = QStringLiteral("%1/%2-%3.png")
                             .arg(dir, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                             .arg(++seq);
    return image.save(name, "PNG");
}

QStringList PhotoAlbum::images(const QString& album)
{
    QDir d(albumDir(album));
    QStringList out;
    // Sorted by name in descending order, so the newest file comes first.
    for (const auto& fi : d.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name | QDir::Reversed))
        out << fi.absoluteFilePath();
    return out;
}

bool Camera::isAvailable()
{
    // Only the exact value "unavailable" disables the camera.
    return deviceSetting(QStringLiteral("camera"), QStringLiteral("available")) != QLatin1String("unavailable");
}

QImage Camera::capture(QSize size)
{
    // An invalid or empty size becomes 640x480. The frame is a fixed gradient with a rounded
    // rectangle inset by an eighth of the width and a quarter of the height, which is 80 and 120
    // px at 640x480.
    if (!size.isValid() || size.isEmpty())
        size = QSize(640, 480);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(200, 220, 240));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawRoundedRect(img.rect().adjusted(size.width() / 8, size.height() / 4, -size.width() / 8, -size.height() / 4), 12, 12);
    return img;
}

LocationSource& LocationSource::shared()
{
    static LocationSource s;
    return s;
}

LocationSource::Authorization LocationSource::authorization() const
{
    const QString v = deviceSetting(QStringLiteral("location/authorization"), QStringLiteral("authorized"));
    if (v == QLatin1String("denied"))
        return Authorization::Denied;
    if (v == QLatin1String("notDetermined"))
        return Authorization::NotDetermined;
    return Authorization::Authorized;
}

void LocationSource::requestFix(std::function<void(bool, GeoFix)> fn)
{
    // A denial is also reported asynchronously; NotDetermined goes on as if authorized.
    if (authorization() == Authorization::Denied) {
        dispatchMain([fn] { fn(false, {}); });
        return;
    }
    if (deviceSetting(QStringLiteral("location/backend"), QStringLiteral("sim")) == QLatin1String("qt")) {
        auto* src = QGeoPositionInfoSource::createDefaultSource(nullptr);
        if (!src) {
            dispatchMain([fn] { fn(false, {}); });
            return;
        }
        // The shared flag lets only the first of an update or an error answer, and either one
        // schedules the source's deletion. The source has no parent and lives until then.
        auto done = std::make_shared<bool>(false);
        QObject::connect(src, &QGeoPositionInfoSource::positionUpdated, src, [src, fn, done](const QGeoPositionInfo& info) {
            if (*done)
                return;
            *done = true;
            fn(true, {info.coordinate().latitude(), info.coordinate().longitude()});
            src->deleteLater();
        });
        QObject::connect(src, &QGeoPositionInfoSource::errorOccurred, src, [src, fn, done](QGeoPositionInfoSource::Error) {
            if (*done)
                return;
            *done = true;
            fn(false, {});
            src->deleteLater();
        });
        // Waits at most 30 s for one update; on a time-out the source reports an error, which
        // answers false.
        src->requestUpdate(30000);
        return;
    }
    if (deviceSetting(QStringLiteral("location/fix"), QStringLiteral("ok")) == QLatin1String("fail")) {
        dispatchMain([fn] { fn(false, {}); });
        return;
    }
    GeoFix fix;
    // Missing coordinate settings fall back to fixed default coordinates.
    fix.latitude = Settings::shared().value(QStringLiteral("device/location/latitude"), 31.2304).toDouble();
    fix.longitude = Settings::shared().value(QStringLiteral("device/location/longitude"), 121.4737).toDouble();
    dispatchMain([fn, fix] { fn(true, fix); });
}

// The fix is ignored; the address comes from the settings alone.
void LocationSource::reverseGeocode(GeoFix, std::function<void(QString)> fn)
{
    const QString address = deviceSetting(QStringLiteral("location/address"), QStringLiteral("上海市黄浦区人民大道200号"));
    dispatchMain([fn, address] { fn(address); });
}

void LocationSource::reverseGeocodeParts(GeoFix, std::function<void(bool, QVariantMap)> fn)
{
    const QString mode = deviceSetting(QStringLiteral("location/geocode"), QStringLiteral("ok"));
    // Both "fail" and "empty" answer false with no parts.
    if (mode == QLatin1String("fail") || mode == QLatin1String("empty")) {
        dispatchMain([fn] { fn(false, {}); });
        return;
    }
    QVariantMap parts;
    const struct { const char* key; const char* setting; const char* fallback; } table[] = {
        {"State", "location/state", "上海市"},
        {"SubLocality", "location/subLocality", "黄浦区"},
        {"Street", "location/street", "人民大道200号"},
    };
    for (const auto& row : table) {
        const QString v = deviceSetting(QString::fromLatin1(row.setting), QString::fromUtf8(row.fallback));
        // A part set to an empty string is left out of the map instead of being stored empty.
        if (!v.isEmpty())
            parts.insert(QString::fromLatin1(row.key), v);
    }
    dispatchMain([fn, parts] { fn(true, parts); });
}

namespace {
QStringList& opened()
{
    static QStringList l;
    return l;
}
} // namespace

bool SystemServices::openUrl(const QString& url)
{
    // Every URL is recorded and reported as opened, though nothing is launched; the notice appears
    // only when a current window exists.
    opened() << url;
    if (auto* w = Window::current())
        w->showNotice(QStringLiteral("已打开: ") + url);
    return true;
}

QStringList SystemServices::openedUrls() { return opened(); }
void SystemServices::clearOpenedUrls() { opened().clear(); }

void SystemServices::setClipboardText(const QString& text)
{
    // Without a clipboard, setting text does nothing and reading gives an empty string.
    if (auto* cb = QGuiApplication::clipboard())
        cb->setText(text);
}

QString SystemServices::clipboardText()
{
    auto* cb = QGuiApplication::clipboard();
    return cb ? cb->text() : QString();
}

} // namespace pos
