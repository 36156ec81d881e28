#pragma once
// The card side of a sale: the card-read record, the card-BIN record and the
// current-sale cache. All values are text; a null text and an empty text are
// different values (an empty `encPin` means the cardholder entered no PIN, a
// null one that no PIN step has run).
#include <QImage>
#include <QString>
#include <QStringList>
#include <SecretText.h>
#include <TextProperty.h>
#include <memory>

// A secret field: the card number, PIN, PIN block, track and chip data and
// the dynamic key live in secret texts, handed over by move and wiped with
// the record. Reading one gives the holder's text, never a copy.
#define POS_SECRET_PROPERTY(name, setter)                                                                        \
public:                                                                                                          \
    const pos::SecretText& name() const { return m_##name; }                                                     \
    void setter(pos::SecretText v) { m_##name = std::move(v); }                                                  \
                                                                                                                 \
private:                                                                                                         \
    pos::SecretText m_##name;

// One card read. Shared by the reader driver, the step machine and the sale
// driver (SwipeInfoPtr): the sale driver's `mac` is seen by every holder.
class SwipeInfo {
    POS_TEXT_PROPERTY(time, setTime)
    POS_TEXT_PROPERTY(csn, setCsn)
    POS_TEXT_PROPERTY(cardType, setCardType)
    POS_SECRET_PROPERTY(dynamicKey, setDynamicKey)
    POS_SECRET_PROPERTY(dcData, setDcData)
    POS_TEXT_PROPERTY(icNumber, setIcNumber)
    POS_SECRET_PROPERTY(encTrack2, setEncTrack2)
    POS_SECRET_PROPERTY(encAccount, setEncAccount)
    POS_SECRET_PROPERTY(encPin, setEncPin)
    POS_SECRET_PROPERTY(plainAccount, setPlainAccount)
    POS_TEXT_PROPERTY(serviceCode, setServiceCode)
    POS_SECRET_PROPERTY(plainTrack2, setPlainTrack2)
    POS_TEXT_PROPERTY(plainExpireDate, setPlainExpireDate)
    POS_SECRET_PROPERTY(plainPin, setPlainPin)
    POS_TEXT_PROPERTY(plainMerchantID, setPlainMerchantID)
    POS_TEXT_PROPERTY(plainTerminalID, setPlainTerminalID)
    POS_TEXT_PROPERTY(plainOrderID, setPlainOrderID)
    POS_TEXT_PROPERTY(plainAmount, setPlainAmount)
    POS_TEXT_PROPERTY(plainCurrency, setPlainCurrency)
    POS_TEXT_PROPERTY(plainAccount2, setPlainAccount2)
    POS_TEXT_PROPERTY(encExpireDate, setEncExpireDate)
    POS_TEXT_PROPERTY(encMerchantID, setEncMerchantID)
    POS_TEXT_PROPERTY(encTerminalID, setEncTerminalID)
    POS_TEXT_PROPERTY(encOrderID, setEncOrderID)
    POS_TEXT_PROPERTY(encAmount, setEncAmount)
    POS_TEXT_PROPERTY(encCurrency, setEncCurrency)
    POS_TEXT_PROPERTY(encAccount2, setEncAccount2)
    POS_TEXT_PROPERTY(mac, setMac)
    POS_TEXT_PROPERTY(spID, setSpID)
    POS_TEXT_PROPERTY(securityChipTp, setSecurityChipTp)
    POS_TEXT_PROPERTY(sysProvide, setSysProvide)
    POS_TEXT_PROPERTY(merchantName, setMerchantName)
    POS_TEXT_PROPERTY(merchantCountry, setMerchantCountry)
    POS_TEXT_PROPERTY(serviceInfo, setServiceInfo)
    POS_TEXT_PROPERTY(upXML, setUpXML)
public:
    // spID "0001", securityChipTp "51", not a chip read, every other field null.
    SwipeInfo();
    // Card data, PIN and track texts are wiped when the record goes.
    ~SwipeInfo();
    SwipeInfo(const SwipeInfo&) = delete;
    SwipeInfo& operator=(const SwipeInfo&) = delete;

    bool isICMode() const { return m_icMode; }
    void setIcMode(bool v) { m_icMode = v; }

    // The non-empty values of time, the encrypted twins, csn, icNumber and
    // dcData joined by single blanks (the clear text a MAC step covers). It
    // carries track data: the caller wipes it once it has served.
    QString joinMac() const;
    // Appends one blank and the value when the value is not empty.
    static void appendMacValue(const QString& value, QString& target);

    // Access by field name, so that the plain/encrypted twins can be found by
    // their names ("plainAccount" <-> "encAccount"). Unknown names read as a
    // null text and are not written (setValue answers false). A secret field
    // reads as a copy its caller wipes (secretForKey reads it in place).
    QString valueForKey(const QString& name) const;
    // The secret field of that name; null for any other name.
    const pos::SecretText* secretForKey(const QString& name) const;
    static bool isSecretField(const QString& name);
    bool setValueForKey(const QString& name, const QString& value);
    static QStringList textFieldNames();
    // The twin of a field whose name begins with "plain"; null otherwise.
    static QString twinName(const QString& plainName);

private:
    friend struct SwipeInfoFields;
    bool m_icMode = false;
};
using SwipeInfoPtr = std::shared_ptr<SwipeInfo>;

// The card-BIN lookup's description of the card being read (all fields start
// null; the lookup fills them key for key).
class CardInfo {
    POS_TEXT_PROPERTY(infoId, setInfoId)
    POS_TEXT_PROPERTY(cardBin, setCardBin)
    POS_TEXT_PROPERTY(cardBinLen, setCardBinLen)
    POS_TEXT_PROPERTY(cardLen, setCardLen)
    POS_TEXT_PROPERTY(cardName, setCardName)
    POS_TEXT_PROPERTY(cardType, setCardType)
    POS_TEXT_PROPERTY(cardTypeName, setCardTypeName)
    POS_TEXT_PROPERTY(issCode, setIssCode)
    POS_TEXT_PROPERTY(issName, setIssName)
    POS_TEXT_PROPERTY(issuerCode, setIssuerCode)
};
using CardInfoPtr = std::shared_ptr<CardInfo>;

// The current sale's card data: one instance for the process, main thread only.
class SwipDataCache {
public:
    static SwipDataCache* sharedSwipData();

    const QString& strCurCardNo() const { return m_strCurCardNo; }
    void setStrCurCardNo(const QString& v);
    const QString& strCurAmount() const { return m_strCurAmount; }
    void setStrCurAmount(const QString& v) { m_strCurAmount = v; }
    const QString& strCurMerchantName() const { return m_strCurMerchantName; }
    void setStrCurMerchantName(const QString& v) { m_strCurMerchantName = v; }
    const QString& strCurMerchantNo() const { return m_strCurMerchantNo; }
    void setStrCurMerchantNo(const QString& v) { m_strCurMerchantNo = v; }
    const QString& strCurAddr() const { return m_strCurAddr; }
    void setStrCurAddr(const QString& v) { m_strCurAddr = v; }
    CardInfoPtr cardInfo() const { return m_cardInfo; }
    void setCardInfo(CardInfoPtr info) { m_cardInfo = std::move(info); }
    const QImage& imgSign() const { return m_imgSign; }
    void setImgSign(const QImage& img) { m_imgSign = img; }

    // The previous card's BIN record must never show for a new card: a card
    // read starting and a failed lookup both drop it.
    void cardReadStarted() { m_cardInfo.reset(); }
    void cardBinLookupFailed() { m_cardInfo.reset(); }

private:
    SwipDataCache() = default;
    QString m_strCurCardNo, m_strCurAmount, m_strCurMerchantName, m_strCurMerchantNo, m_strCurAddr;
    CardInfoPtr m_cardInfo;
    QImage m_imgSign;
};
