#pragma once
// A rejected merchant's stored registration record under the back end's own
// field names: filled from the record reply (queryshopper) and the merchant's
// corrections on the resubmission screen, then shown as the fee summary and
// sent as the corrected record by the signature screen. Plain data; a value
// the reply did not carry is empty text, never "(null)".
#include "RegisterModel.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <TextProperty.h>

class PatchBoltModel {
    POS_TEXT_PROPERTY(OPENT0, setOPENT0)
    POS_TEXT_PROPERTY(NAME, setNAME)
    POS_TEXT_PROPERTY(SPROVINCE, setSPROVINCE)
    POS_TEXT_PROPERTY(SCITY, setSCITY)
    POS_TEXT_PROPERTY(SADDRESS, setSADDRESS)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_PROV, setACCOUNT_BANK_PROV)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_CITY, setACCOUNT_BANK_CITY)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_NO, setACCOUNT_BANK_NO)
    POS_TEXT_PROPERTY(SCOMPANY, setSCOMPANY)
    POS_TEXT_PROPERTY(BANKNAME, setBANKNAME)
    POS_TEXT_PROPERTY(MERCHANT_TYPE, setMERCHANT_TYPE)
    POS_TEXT_PROPERTY(ID_NO, setID_NO)
    POS_TEXT_PROPERTY(STEL, setSTEL)
    POS_TEXT_PROPERTY(SHOPPERID, setSHOPPERID)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_NAME, setACCOUNT_BANK_NAME)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_DICTVAL, setACCOUNT_BANK_DICTVAL)
    POS_TEXT_PROPERTY(CITY, setCITY)
    POS_TEXT_PROPERTY(PROVINCE, setPROVINCE)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_CITY_CODE, setACCOUNT_BANK_CITY_CODE)
    POS_TEXT_PROPERTY(ACCOUNT_BANK_PROV_CODE, setACCOUNT_BANK_PROV_CODE)
    POS_TEXT_PROPERTY(INDUSTRY, setINDUSTRY)
    POS_TEXT_PROPERTY(PHOTOID, setPHOTOID)
    POS_TEXT_PROPERTY(T0FIXEDAMOUNT, setT0FIXEDAMOUNT)
    POS_TEXT_PROPERTY(T0MINAMOUNT, setT0MINAMOUNT)
    POS_TEXT_PROPERTY(T0MAXAMOUNT, setT0MAXAMOUNT)
    POS_TEXT_PROPERTY(fee, setFee)
    POS_TEXT_PROPERTY(topAmount, setTopAmount)
    POS_TEXT_PROPERTY(T0FEE, setT0FEE)
    POS_TEXT_PROPERTY(SHOPPERLIMIT, setSHOPPERLIMIT)
    POS_TEXT_PROPERTY(latitude, setLatitude)
    POS_TEXT_PROPERTY(longitude, setLongitude)
    POS_TEXT_PROPERTY(currentLocation, setCurrentLocation)
    POS_TEXT_PROPERTY(licenseNo, setLicenseNo)

public:
    // The photographs retaken on the resubmission screen, each with its slot index.
    QList<ImageModel> imageArray() const { return m_imageArray; }
    void setImageArray(const QList<ImageModel>& images) { m_imageArray = images; }
    QImage signImage() const { return m_signImage; }
    void setSignImage(const QImage& image) { m_signImage = image; }

    // Fills the record from a queryshopper reply whose "rspCode" is "0000": the
    // 28 fields from the first element of "shopper" (`licenseNo` from
    // "LICENSE_NO"), `fee` and `topAmount` from "remotefee" when that is an
    // object (else both empty). A text is kept as it is, a number becomes its
    // decimal text, anything absent or null empty text. Returns false, and
    // leaves the record untouched, when "shopper" is missing, not an array,
    // empty, or its first element is not an object.
    bool fillFromRecordReply(const QJsonObject& reply);

    // The reply keys of the 28 fields filled from "shopper", in the order they are read.
    static const QStringList& shopperKeys();

    // One line for the console; identity and card numbers masked.
    QString description() const;

private:
    QString* fieldOfReplyKey(const QString& key);
    QList<ImageModel> m_imageArray;
    QImage m_signImage;
};
