#pragma once
// One position of the phone and its address: location updates run until a
// reverse geocoding gives an address or the use of location is denied. Every
// geocoding that ends calls back, so the callback may run more than once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "Devices.h"

class LocationManager;

class LocationUtil : public QObject {
    Q_OBJECT
public:
    // latitude, longitude in degrees; the address, or a null text when geocoding failed.
    using ReturnBlock = std::function<void(double latitude, double longitude, const QString& address)>;
    // The location manager's failure codes.
    enum ErrorCode { LocationUnknown = 0, Denied = 1 };

    explicit LocationUtil(QObject* parent = nullptr);
    ~LocationUtil() override;

    void startUpdateLocationWithReturnBlock(ReturnBlock block);
    bool isUpdating() const;

    // The location manager's reports.
    void locationManagerDidUpdateToLocation(pos::GeoFix location);
    void locationManagerDidFailWithError(int code);
    void startedReverseGeoderWithLatitude(double latitude, double longitude);

    // The placemark's parts joined as the address text: State, SubLocality, Street.
    static QString addressFromParts(const QVariantMap& parts);

private:
    QPointer<LocationManager> m_gps;
    ReturnBlock m_onLocationUpdate;
};

// Location updates over the platform's location source: a fix, then another
// after kUpdateSeconds, until stopped.
class LocationManager : public QObject {
    Q_OBJECT
public:
    static constexpr double kUpdateSeconds = 1.0;
    explicit LocationManager(LocationUtil* delegate);
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

private:
    void requestNext();
    QPointer<LocationUtil> m_delegate;
    bool m_updating = false;
};
