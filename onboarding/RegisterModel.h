#pragma once
// The record of a merchant's real-name registration, handed from the
// registration screen to the signature screen as one shared object, and one
// photograph slot of it. Plain data: nothing is checked or stored on the device.
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantList>

#define REGISTER_TEXT_FIELD(name, setter) \
public: \
    QString name() const { return m_##name; } \
    void setter(const QString& v) { m_##name = v; } \
private: \
    QString m_##name;

// One photograph slot: the slot number (its row in the photograph grid) and the
// photograph kept for it, already reduced.
struct ImageModel {
    int index = 0;
    QImage placeholderImage;
    QImage realityImage;

    void setIndex(int i) { index = i; }
    void setRealityImage(const QImage& image) { realityImage = image; }
    void setPlaceholderImage(const QImage& image) { placeholderImage = image; }
};

class RegisterModel {
    REGISTER_TEXT_FIELD(tel, setTel)
    REGISTER_TEXT_FIELD(cardProvince, setCardProvince)
    REGISTER_TEXT_FIELD(cardCity, setCardCity)
    REGISTER_TEXT_FIELD(billCity, setBillCity)
    REGISTER_TEXT_FIELD(shopperType, setShopperType)
    REGISTER_TEXT_FIELD(fee, setFee)
    REGISTER_TEXT_FIELD(licenseNo, setLicenseNo)
    REGISTER_TEXT_FIELD(eviceNumber, setEviceNumber)
    REGISTER_TEXT_FIELD(Name, setName)
    REGISTER_TEXT_FIELD(clientName, setClientName)
    REGISTER_TEXT_FIELD(identityId, setIdentityId)
    REGISTER_TEXT_FIELD(industryType, setIndustryType)
    REGISTER_TEXT_FIELD(address, setAddress)
    REGISTER_TEXT_FIELD(billName, setBillName)
    REGISTER_TEXT_FIELD(T0Fee, setT0Fee)
    REGISTER_TEXT_FIELD(shopperLimit, setShopperLimit)
    REGISTER_TEXT_FIELD(bankCard, setBankCard)
    REGISTER_TEXT_FIELD(branchBankName, setBranchBankName)
    REGISTER_TEXT_FIELD(shopperidp, setShopperidp)
    REGISTER_TEXT_FIELD(remark, setRemark)
    REGISTER_TEXT_FIELD(billProvince, setBillProvince)
    REGISTER_TEXT_FIELD(settlementtype, setSettlementtype)
    REGISTER_TEXT_FIELD(scompany, setScompany)
    REGISTER_TEXT_FIELD(t0type, setT0type)
    REGISTER_TEXT_FIELD(t1type, setT1type)
    REGISTER_TEXT_FIELD(t0fixedamount, setT0fixedamount)
    REGISTER_TEXT_FIELD(t0additionfee, setT0additionfee)
    REGISTER_TEXT_FIELD(t0topamount, setT0topamount)
    REGISTER_TEXT_FIELD(t0minamount, setT0minamount)
    REGISTER_TEXT_FIELD(t0maxamount, setT0maxamount)
    REGISTER_TEXT_FIELD(t1fee, setT1fee)
    REGISTER_TEXT_FIELD(t1topamount, setT1topamount)
    REGISTER_TEXT_FIELD(cardType, setCardType)
    REGISTER_TEXT_FIELD(subbranch, setSubbranch)
    REGISTER_TEXT_FIELD(City, setCity)
    REGISTER_TEXT_FIELD(Province, setProvince)
    REGISTER_TEXT_FIELD(longitude, setLongitude)
    REGISTER_TEXT_FIELD(latitude, setLatitude)
    REGISTER_TEXT_FIELD(currentLocation, setCurrentLocation)
    REGISTER_TEXT_FIELD(bankName, setBankName)
    REGISTER_TEXT_FIELD(topamount, setTopamount)

public:
    QImage signImage() const { return m_signImage; }
    void setSignImage(const QImage& image) { m_signImage = image; }
    // The photographs in the order they were taken; find a slot's by index.
    QList<ImageModel> imageArray() const { return m_imageArray; }
    void setImageArray(const QList<ImageModel>& images) { m_imageArray = images; }
    // Rows kept by the face-sign wizard.
    QVariantList bankListArray() const { return m_bankListArray; }
    void setBankListArray(const QVariantList& rows) { m_bankListArray = rows; }
    QVariantList provincialListArray() const { return m_provincialListArray; }
    void setProvincialListArray(const QVariantList& rows) { m_provincialListArray = rows; }
    QVariantList cityListArray() const { return m_cityListArray; }
    void setCityListArray(const QVariantList& rows) { m_cityListArray = rows; }

    // One line for the console; identity and card numbers masked.
    QString description() const;

private:
    QImage m_signImage;
    QList<ImageModel> m_imageArray;
    QVariantList m_bankListArray;
    QVariantList m_provincialListArray;
    QVariantList m_cityListArray;
};

#undef REGISTER_TEXT_FIELD
