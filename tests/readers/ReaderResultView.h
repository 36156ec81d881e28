#pragma once
// The command set's results as key/value maps, so that tests compare them
// with one table row (keys as the reader documentation names them; a value
// the reader did not send is left out).
#include "QDMDeviceAPI.h"

#include <QVariantMap>

inline void putText(QVariantMap& m, const char* key, const QString& v)
{
    if (!v.isNull())
        m.insert(QLatin1String(key), v);
}
inline void putText(QVariantMap& m, const char* key, const pos::SecretText& v)
{
    if (!v.isNull())
        m.insert(QLatin1String(key), v.copyToString());
}

inline QVariantMap asMap(const CardReadResult& r)
{
    QVariantMap m;
    putText(m, "errorCode", r.errorCode);
    putText(m, "errorDescription", r.errorDescription);
    putText(m, "cardType", r.cardType);
    putText(m, "cardSeqNum", r.cardSeqNum);
    putText(m, "validDate", r.validDate);
    putText(m, "serviceCode", r.serviceCode);
    putText(m, "cardNumber", r.cardNumber);
    putText(m, "encTrack2", r.encTrack2);
    putText(m, "encTrack3", r.encTrack3);
    putText(m, "encTrack2Ex", r.encTrack2Ex);
    putText(m, "icData", r.icData);
    putText(m, "encriptedPin", r.encriptedPin);
    putText(m, "pin", r.pin);
    return m;
}

inline QVariantMap asMap(const PinBlockResult& r)
{
    QVariantMap m;
    putText(m, "errorCode", r.errorCode);
    putText(m, "errorDescription", r.errorDescription);
    putText(m, "pin", r.pin);
    return m;
}
