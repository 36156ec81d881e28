#pragma once
// Stand-ins for the phone's devices, each with a simulated backend driven by
// settings (group "device/"), so that tests and the demo control what the
// camera sees, where the phone is, and whether the network is up.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace pos {

// The app's own photo album: a folder under the documents directory.
class PhotoAlbum {
public:
    enum class Authorization { NotDetermined, Restricted, Denied, Authorized };
    static Authorization authorizationStatus(); // "device/photos": authorized|denied|restricted|notDetermined
    // Saves into the album of that name (created when missing), newest first in images().
    static bool saveImage(const QImage& image, const QString& album);
    static QStringList images(const QString& album);
    static QString albumDir(const QString& album);
};

// The camera: yields an image of the requested size ("device/camera": available|unavailable).
class Camera {
public:
    static bool isAvailable();
    static QImage capture(QSize size);
};

// One location fix and reverse geocoding.
struct GeoFix {
    double latitude = 0;
    double longitude = 0;
};

class LocationSource : public QObject {
    Q_OBJECT
public:
    enum class Authorization { NotDetermined, Denied, Authorized };
    static LocationSource& shared();
    // Simulated unless "device/location/backend" is "qt" (QtPositioning's default source).
    virtual Authorization authorization() const;
    // fn(ok, fix) once, on the main thread.
    virtual void requestFix(std::function<void(bool ok, GeoFix fix)> fn);
    // fn(address) once on the main thread; empty on failure.
    virtual void reverseGeocode(GeoFix fix, std::function<void(QString address)> fn);
    // The first placemark's address parts ("State", "SubLocality", "Street", ...),
    // fn(ok, parts) once on the main thread; ok false for a geocoding error or no
    // placemark. Simulated by "device/location/geocode" (ok|fail|empty) and
    // "device/location/state", ".../subLocality", ".../street".
    virtual void reverseGeocodeParts(GeoFix fix, std::function<void(bool ok, QVariantMap parts)> fn);
};

// Reachability of the network: 0 not reachable, 1 reachable over any link
// but the cellular one (Wi-Fi, Ethernet), 2 over a cellular link.
// "device/network" chooses: "auto" (the default) asks Qt's network
// information (QNetworkInformation) of the machine; "wifi", "wwan" and "none"
// answer 1, 2 and 0 whatever the machine has (tests, the demo). Where no
// backend loads, or the loaded one cannot tell, the network counts as
// reachable, and the log says so once. The answer is the machine's: the
// platform has no probe of one host, so `host` only names what is asked about.
class Reachability {
public:
    static int statusFor(const QString& host);
};

// Dialler and settings URLs, and the clipboard. Opened URLs are recorded and
// shown as a notice on the key window.
class SystemServices {
public:
    static bool openUrl(const QString& url);
    static QStringList openedUrls();
    static void clearOpenedUrls();
    static void setClipboardText(const QString& text);
    static QString clipboardText();
};

} // namespace pos
