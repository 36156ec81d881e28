/*
 * Fetches a position fix every kUpdateSeconds through LocationManager, reverse-geocodes each fix
 * and passes latitude, longitude and the joined address to the stored ReturnBlock. The manager
 * schedules its next request only while m_updating holds. Each asynchronous callback holds a
 * QPointer, so a reply for a deleted object is dropped. A geocoding that gives an address, or a
 * Denied failure, stops the manager.
 */
#include "LocationUtil.h"
#include "Clock.h"

LocationManager::LocationManager(LocationUtil* delegate)
    : QObject(delegate)
    , m_delegate(delegate)
{
}

void LocationManager::startUpdatingLocation()
{
    // A second start while running would add a second chain of requests that schedules itself.
    if (m_updating)
        return;
    m_updating = true;
    requestNext();
}

void LocationManager::stopUpdatingLocation() { m_updating = false; }

void LocationManager::requestNext()
{
    QPointer<LocationManager> self(this);
    pos::LocationSource::shared().requestFix([self](bool ok, pos::GeoFix fix) {
        // A fix that arrives after a stop, or after the manager or its delegate is gone, is
        // dropped, and no further fix is requested.
        if (!self || !self->m_updating || !self->m_delegate)
            return;
        if (ok) {
            self->m_delegate->locationManagerDidUpdateToLocation(fix);
        } else {
            const bool denied = pos::LocationSource::shared().authorization() == pos::LocationSource::Authorization::Denied;
            self->m_delegate->locationManagerDidFailWithError(denied ? LocationUtil::Denied : LocationUtil::LocationUnknown);
        }
        // Checked again because the delegate's handler may just have stopped this manager.
        if (self && self->m_updating)
            pos::afterSeconds(kUpdateSeconds, self, [self] {
                if (self && self->m_updating)
                    self->requestNext();
            });
    });
}

LocationUtil::LocationUtil(QObject* parent)
    : QObject(parent)
{
}

LocationUtil::~LocationUtil() = default;

bool LocationUtil::isUpdating() const { return m_gps && m_gps->isUpdating(); }

void LocationUtil::startUpdateLocationWithReturnBlock(ReturnBlock block)
{
    m_onLocationUpdate = std::move(block);
    if (m_gps) {
        // Stopping first means a fix or timer the old manager still has pending ends its chain
        // instead of reporting.
        m_gps->stopUpdatingLocation();
        m_gps->deleteLater();
    }
    m_gps = new LocationManager(this);
    m_gps->startUpdatingLocation();
}

void LocationUtil::locationManagerDidUpdateToLocation(pos::GeoFix location)
{
    startedReverseGeoderWithLatitude(location.latitude, location.longitude);
}

void LocationUtil::locationManagerDidFailWithError(int code)
{
    // Nothing is called back; a denial ends the updates, anything else waits for a position.
    if (code == Denied && m_gps)
        m_gps->stopUpdatingLocation();
}

QString LocationUtil::addressFromParts(const QVariantMap& parts)
{
    return parts.value(QStringLiteral("State")).toString() + parts.value(QStringLiteral("SubLocality")).toString()
        + parts.value(QStringLiteral("Street")).toString();
}

void LocationUtil::startedReverseGeoderWithLatitude(double latitude, double longitude)
{
    QPointer<LocationUtil> self(this);
    pos::LocationSource::shared().reverseGeocodeParts({latitude, longitude},
                                                      [self, latitude, longitude](bool ok, QVariantMap parts) {
        if (!self)
            return;
        // A failed geocoding leaves the updates running, so the next fix is geocoded and the block
        // is called again.
        if (ok && self->m_gps)
            self->m_gps->stopUpdatingLocation();
        // A copy: the owner may drop this object from inside its callback.
        const ReturnBlock block = self->m_onLocationUpdate;
        if (block)
            block(latitude, longitude, ok ? addressFromParts(parts) : QString());
    });
}
