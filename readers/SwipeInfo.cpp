#include "SwipeInfo.h"

#include <SecureBuffer.h>

#include <array>
#include <utility>

namespace {
struct NamedField {
    const char* name;
    QString SwipeInfo::*member;
};
} // namespace

// One table names every text field; the MAC join, the wipe and the by-name
// access all read it.
#define POS_F(n) NamedField{#n, &SwipeInfo::m_##n}
struct SwipeInfoFields {
    static const std::array<NamedField, 35>& all()
    {
        static const std::array<NamedField, 35> t = {{
            POS_F(time), POS_F(csn), POS_F(cardType), POS_F(dynamicKey), POS_F(dcData), POS_F(icNumber),
            POS_F(encTrack2), POS_F(encAccount), POS_F(encPin), POS_F(plainAccount), POS_F(serviceCode),
            POS_F(plainTrack2), POS_F(plainExpireDate), POS_F(plainPin), POS_F(plainMerchantID),
            POS_F(plainTerminalID), POS_F(plainOrderID), POS_F(plainAmount), POS_F(plainCurrency),
            POS_F(plainAccount2), POS_F(encExpireDate), POS_F(encMerchantID), POS_F(encTerminalID),
            POS_F(encOrderID), POS_F(encAmount), POS_F(encCurrency), POS_F(encAccount2), POS_F(mac), POS_F(spID),
            POS_F(securityChipTp), POS_F(sysProvide), POS_F(merchantName), POS_F(merchantCountry),
            POS_F(serviceInfo), POS_F(upXML),
        }};
        return t;
    }
};
#undef POS_F

SwipeInfo::SwipeInfo()
    : m_spID(QStringLiteral("0001"))
    , m_securityChipTp(QStringLiteral("51"))
{
}

SwipeInfo::~SwipeInfo()
{
    // Only buffers no one else holds are wiped; a shared text belongs to its
    // other holder too.
    for (const auto& f : SwipeInfoFields::all()) {
        QString& v = this->*f.member;
        if (!v.isEmpty() && v.isDetached())
            pos::secureWipe(v);
    }
}

void SwipeInfo::appendMacValue(const QString& value, QString& target)
{
    if (value.size() != 0) {
        target += QLatin1Char(' ');
        target += value;
    }
}

QString SwipeInfo::joinMac() const
{
    const QString* parts[] = {&m_time,      &m_encMerchantID, &m_encTerminalID, &m_encOrderID, &m_encAmount,
                              &m_encCurrency, &m_encAccount,  &m_encTrack2,     &m_csn,        &m_encAccount2,
                              &m_encExpireDate, &m_icNumber,  &m_dcData};
    QString out;
    for (const QString* p : parts)
        appendMacValue(*p, out);
    return out.isEmpty() ? QLatin1String("") : out.mid(1);
}

QString SwipeInfo::valueForKey(const QString& name) const
{
    for (const auto& f : SwipeInfoFields::all())
        if (name == QLatin1String(f.name))
            return this->*f.member;
    return {};
}

bool SwipeInfo::setValueForKey(const QString& name, const QString& value)
{
    for (const auto& f : SwipeInfoFields::all())
        if (name == QLatin1String(f.name)) {
            this->*f.member = value;
            return true;
        }
    return false;
}

QStringList SwipeInfo::textFieldNames()
{
    QStringList out;
    for (const auto& f : SwipeInfoFields::all())
        out << QLatin1String(f.name);
    return out;
}

QString SwipeInfo::twinName(const QString& plainName)
{
    if (!plainName.startsWith(QLatin1String("plain")))
        return {};
    const QString twin = QStringLiteral("enc") + plainName.mid(5);
    return textFieldNames().contains(twin) ? twin : QString();
}

SwipDataCache* SwipDataCache::sharedSwipData()
{
    static SwipDataCache* instance = new SwipDataCache;
    return instance;
}

void SwipDataCache::setStrCurCardNo(const QString& v)
{
    if (!m_strCurCardNo.isEmpty() && m_strCurCardNo.isDetached())
        pos::secureWipe(m_strCurCardNo);
    m_strCurCardNo = v;
}
