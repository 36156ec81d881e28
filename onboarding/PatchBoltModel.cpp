/*
 * Holds a merchant record read from the record reply. fillFromRecordReply takes the first object
 * of the "shopper" array and writes each key of shopperKeys into its field through
 * fieldOfReplyKey. It then reads the fee and the top amount from "remotefee". description gives a
 * one-line summary with the identity and bank numbers masked.
 */
#include "PatchBoltModel.h"
#include "OnboardingText.h"
#include "PeerValue.h"

#include <QJsonArray>
#include <QJsonValue>


const QStringList& PatchBoltModel::shopperKeys()
{
    // Fields are filled in this order. Each of these 28 keys has an entry in fieldOfReplyKey's
    // table, and fillFromRecordReply dereferences the lookup without a check, so a key added here
    // needs an entry there too.
    static const QStringList keys = {
        QStringLiteral("OPENT0"), QStringLiteral("T0FIXEDAMOUNT"), QStringLiteral("SPROVINCE"),
        QStringLiteral("T0MINAMOUNT"), QStringLiteral("T0MAXAMOUNT"), QStringLiteral("ACCOUNT_BANK_PROV"),
        QStringLiteral("ACCOUNT_BANK_CITY"), QStringLiteral("STEL"), QStringLiteral("ACCOUNT_BANK_PROV_CODE"),
        QStringLiteral("ACCOUNT_BANK_DICTVAL"), QStringLiteral("BANKNAME"), QStringLiteral("T0FEE"),
        QStringLiteral("ACCOUNT_BANK_NAME"), QStringLiteral("ACCOUNT_BANK_CITY_CODE"), QStringLiteral("NAME"),
        QStringLiteral("SCITY"), QStringLiteral("SADDRESS"), QStringLiteral("INDUSTRY"), QStringLiteral("ID_NO"),
        QStringLiteral("ACCOUNT_BANK_NO"), QStringLiteral("PROVINCE"), QStringLiteral("SHOPPERID"),
        QStringLiteral("MERCHANT_TYPE"), QStringLiteral("CITY"), QStringLiteral("SHOPPERLIMIT"),
        QStringLiteral("PHOTOID"), QStringLiteral("SCOMPANY"), QStringLiteral("LICENSE_NO"),
    };
    return keys;
}

QString* PatchBoltModel::fieldOfReplyKey(const QString& key)
{
    // A table of pointers to members, built once and shared by all instances. "LICENSE_NO" is the
    // only key whose field is not named after it.
    static const QHash<QString, QString PatchBoltModel::*> fields = {
        {QStringLiteral("OPENT0"), &PatchBoltModel::m_OPENT0},
        {QStringLiteral("T0FIXEDAMOUNT"), &PatchBoltModel::m_T0FIXEDAMOUNT},
        {QStringLiteral("SPROVINCE"), &PatchBoltModel::m_SPROVINCE},
        {QStringLiteral("T0MINAMOUNT"), &PatchBoltModel::m_T0MINAMOUNT},
        {QStringLiteral("T0MAXAMOUNT"), &PatchBoltModel::m_T0MAXAMOUNT},
        {QStringLiteral("ACCOUNT_BANK_PROV"), &PatchBoltModel::m_ACCOUNT_BANK_PROV},
        {QStringLiteral("ACCOUNT_BANK_CITY"), &PatchBoltModel::m_ACCOUNT_BANK_CITY},
        {QStringLiteral("STEL"), &PatchBoltModel::m_STEL},
        {QStringLiteral("ACCOUNT_BANK_PROV_CODE"), &PatchBoltModel::m_ACCOUNT_BANK_PROV_CODE},
        {QStringLiteral("ACCOUNT_BANK_DICTVAL"), &PatchBoltModel::m_ACCOUNT_BANK_DICTVAL},
        {QStringLiteral("BANKNAME"), &PatchBoltModel::m_BANKNAME},
        {QStringLiteral("T0FEE"), &PatchBoltModel::m_T0FEE},
        {QStringLiteral("ACCOUNT_BANK_NAME"), &PatchBoltModel::m_ACCOUNT_BANK_NAME},
        {QStringLiteral("ACCOUNT_BANK_CITY_CODE"), &PatchBoltModel::m_ACCOUNT_BANK_CITY_CODE},
        {QStringLiteral("NAME"), &PatchBoltModel::m_NAME},
        {QStringLiteral("SCITY"), &PatchBoltModel::m_SCITY},
        {QStringLiteral("SADDRESS"), &PatchBoltModel::m_SADDRESS},
        {QStringLiteral("INDUSTRY"), &PatchBoltModel::m_INDUSTRY},
        {QStringLiteral("ID_NO"), &PatchBoltModel::m_ID_NO},
        {QStringLiteral("ACCOUNT_BANK_NO"), &PatchBoltModel::m_ACCOUNT_BANK_NO},
        {QStringLiteral("PROVINCE"), &PatchBoltModel::m_PROVINCE},
        {QStringLiteral("SHOPPERID"), &PatchBoltModel::m_SHOPPERID},
        {QStringLiteral("MERCHANT_TYPE"), &PatchBoltModel::m_MERCHANT_TYPE},
        {QStringLiteral("CITY"), &PatchBoltModel::m_CITY},
        {QStringLiteral("SHOPPERLIMIT"), &PatchBoltModel::m_SHOPPERLIMIT},
        {QStringLiteral("PHOTOID"), &PatchBoltModel::m_PHOTOID},
        {QStringLiteral("SCOMPANY"), &PatchBoltModel::m_SCOMPANY},
        {QStringLiteral("LICENSE_NO"), &PatchBoltModel::m_licenseNo},
    };
    const auto it = fields.constFind(key);
    // An unknown key gives nullptr. Otherwise the pointer to member is applied to this object,
    // giving the address of this instance's field.
    return it == fields.constEnd() ? nullptr : &(this->*(it.value()));
}

bool PatchBoltModel::fillFromRecordReply(const QJsonObject& reply)
{
    const QJsonValue shopper = reply.value(QStringLiteral("shopper"));
    // A reply without a non-empty "shopper" array whose first entry is an object returns false and
    // leaves every field as it was.
    if (!shopper.isArray() || shopper.toArray().isEmpty() || !shopper.toArray().first().isObject())
        return false;
    const QJsonObject record = shopper.toArray().first().toObject();
    // Only the first record is read. A key missing from it still overwrites its field with what
    // peer::value gives for an absent value, so no value from an earlier reply survives.
    for (const QString& key : shopperKeys())
        *fieldOfReplyKey(key) = peer::value(record.value(key));
    const QJsonValue remote = reply.value(QStringLiteral("remotefee"));
    if (remote.isObject()) {
        m_fee = peer::value(remote.toObject().value(QStringLiteral("fee")));
        m_topAmount = peer::value(remote.toObject().value(QStringLiteral("topAmount")));
    } else {
        m_fee = QStringLiteral("");
        m_topAmount = QStringLiteral("");
    }
    return true;
}

QString PatchBoltModel::description() const
{
    // The eight strings fill %1 to %8 in one call. The photograph count then fills %9, and %10
    // gets the signature's size, or nothing without an image. A bank number "123456789012" shows
    // as "123456**9012".
    return QStringLiteral("SHOPPERID = %1,MERCHANT_TYPE = %2,OPENT0 = %3,NAME = %4,ID_NO = %5,ACCOUNT_BANK_NO = %6,"
                          "ACCOUNT_BANK_NAME = %7,PHOTOID = %8,photographs = %9,signimage = %10")
        .arg(m_SHOPPERID, m_MERCHANT_TYPE, m_OPENT0, m_NAME, onboarding::maskNumber(m_ID_NO),
             onboarding::maskNumber(m_ACCOUNT_BANK_NO), m_ACCOUNT_BANK_NAME, m_PHOTOID)
        .arg(m_imageArray.size())
        .arg(m_signImage.isNull() ? QString() : QStringLiteral("<image %1x%2>").arg(m_signImage.width()).arg(m_signImage.height()));
}
