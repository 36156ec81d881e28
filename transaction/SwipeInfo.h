#pragma once
// The card side of a sale: the card-read record, the card-BIN record and the
// current-sale cache. All values are text; a null text and an empty text are
// different values (an empty `encPin` means the cardholder entered no PIN, a
// null one that no PIN step has run).
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

#define POS_SWIPE_TEXT(name, setter)                                                                              \
public:                                                                                                          \
    const QString& name() const { return m_##name; }                                                             \
    void setter(const QString& v) { m_##name = v; }                                                              \
                                                                                                                 \
private:                                                                                                         \
    QString m_##name;

// One card read. Shared by the reader driver, the step machine and the sale
// driver (SwipeInfoPtr): the sale driver's `mac` is seen by every holder.
class SwipeInfo {
    POS_SWIPE_TEXT(time, setTime)
    POS_SWIPE_TEXT(csn, setCsn)
    POS_SWIPE_TEXT(cardType, setCardType)
    POS_SWIPE_TEXT(dynamicKey, setDynamicKey)
    POS_SWIPE_TEXT(dcData, setDcData)
    POS_SWIPE_TEXT(icNumber, setIcNumber)
    POS_SWIPE_TEXT(encTrack2, setEncTrack2)
    POS_SWIPE_TEXT(encAccount, setEncAccount)
    POS_SWIPE_TEXT(encPin, setEncPin)
    POS_SWIPE_TEXT(plainAccount, setPlainAccount)
    POS_SWIPE_TEXT(serviceCode, setServiceCode)
    POS_SWIPE_TEXT(plainTrack2, setPlainTrack2)
    POS_SWIPE_TEXT(plainExpireDate, setPlainExpireDate)
    POS_SWIPE_TEXT(plainPin, setPlainPin)
    POS_SWIPE_TEXT(plainMerchantID, setPlainMerchantID)
    POS_SWIPE_TEXT(plainTerminalID, setPlainTerminalID)
    POS_SWIPE_TEXT(plainOrderID, setPlainOrderID)
    POS_SWIPE_TEXT(plainAmount, setPlainAmount)
    POS_SWIPE_TEXT(plainCurrency, setPlainCurrency)
    POS_SWIPE_TEXT(plainAccount2, setPlainAccount2)
    POS_SWIPE_TEXT(encExpireDate, setEncExpireDate)
    POS_SWIPE_TEXT(encMerchantID, setEncMerchantID)
    POS_SWIPE_TEXT(encTerminalID, setEncTerminalID)
    POS_SWIPE_TEXT(encOrderID, setEncOrderID)
    POS_SWIPE_TEXT(encAmount, setEncAmount)
    POS_SWIPE_TEXT(encCurrency, setEncCurrency)
    POS_SWIPE_TEXT(encAccount2, setEncAccount2)
    POS_SWIPE_TEXT(mac, setMac)
    POS_SWIPE_TEXT(spID, setSpID)
    POS_SWIPE_TEXT(securityChipTp, setSecurityChipTp)
    POS_SWIPE_TEXT(sysProvide, setSysProvide)
    POS_SWIPE_TEXT(merchantName, setMerchantName)
    POS_SWIPE_TEXT(merchantCountry, setMerchantCountry)
    POS_SWIPE_TEXT(serviceInfo, setServiceInfo)
    POS_SWIPE_TEXT(upXML, setUpXML)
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
    // dcData joined by single blanks (the clear text a MAC step covers).
    QString joinMac() const;
    // Appends one blank and the value when the value is not empty.
    static void appendMacValue(const QString& value, QString& target);

    // Access by field name, so that the plain/encrypted twins can be found by
    // their names ("plainAccount" <-> "encAccount"). Unknown names read as a
    // null text and are not written (setValue answers false).
    QString valueForKey(const QString& name) const;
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
    POS_SWIPE_TEXT(infoId, setInfoId)
    POS_SWIPE_TEXT(cardBin, setCardBin)
    POS_SWIPE_TEXT(cardBinLen, setCardBinLen)
    POS_SWIPE_TEXT(cardLen, setCardLen)
    POS_SWIPE_TEXT(cardName, setCardName)
    POS_SWIPE_TEXT(cardType, setCardType)
    POS_SWIPE_TEXT(cardTypeName, setCardTypeName)
    POS_SWIPE_TEXT(issCode, setIssCode)
    POS_SWIPE_TEXT(issName, setIssName)
    POS_SWIPE_TEXT(issuerCode, setIssuerCode)
};
#undef POS_SWIPE_TEXT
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
