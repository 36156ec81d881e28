#pragma once
// The driver of one card sale (or, started without an amount, one balance
// inquiry): the card read through the reader's step machine, the location fix,
// the ISO 8583 purchase request with the reader's MAC, the card photograph
// check and the signature upload, the exchange with the payment host, the
// back-end re-confirmation of a decline or of a lost answer, and the result
// screens. Main thread only. Screens are reached through SaleUi and
// TransactionUi; the driver never waits.
#include "ISO8583.h"
#include "SaleUi.h"
#include "SwipeInfo.h"

#include <JNSwiperResult.h>
#include <ViewController.h>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class JNSwiper;
class TcpSender;
class ViewController;
class PurchaseProcess;

// The card-read step machine as the driver sees it: started once, stopped
// when the sale is approved. It reports to the driver's process* operations.
class SaleCardRead {
public:
    virtual ~SaleCardRead() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class PurchaseProcess : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSaveImage READ isSaveImage)
public:
    // The step machine of a sale; the default (also after setting an empty
    // factory) runs the reader's step machine on the current reader.
    using CardReadFactory = std::function<std::unique_ptr<SaleCardRead>(PurchaseProcess& process)>;
    static void setCardReadFactory(CardReadFactory factory);
    static std::unique_ptr<SaleCardRead> readerCardRead(PurchaseProcess& process);

    // A MAC command of the reader carries at most this many message bytes.
    static constexpr int kMaxMacInputBytes = 251;
    // A signature JPEG must be smaller than this.
    static constexpr qsizetype kMaxSignatureBytes = 58943;
    // Refused uploads that end the sale.
    static constexpr int kMaxUploadAttempts = 3;

    explicit PurchaseProcess(QObject* parent = nullptr);
    ~PurchaseProcess() override;

    // The 12-digit zero-filled amount in cents; none for a balance inquiry.
    const QString& amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }
    void start();

    // The step machine's transaction delegate.
    bool processDidGetSwipeInfo(const SwipeInfoPtr& info);
    bool processWillBeginEncrypt(const SwipeInfoPtr& info);
    bool processWillCalMac(const SwipeInfoPtr&) { return false; }
    bool processWillGenXML(const SwipeInfoPtr&) { return false; }
    void processFinished(const JNSwiperResultPtr& result);

    // The signature screen hands the drawn signature over.
    void didGetSignature(const QImage& image, ViewController* screen);

    // Re-confirmation with the back end; the callback hears YES for "0000".
    void reconfirmIsSuccessOfTrandeComplete(std::function<void(bool)> complete);
    void reconfirmIsSuccessOfSavePicture(std::function<void(bool)> complete);
    // "&key=value", or empty text when either is empty.
    static QString gainStringWithValue(const QString& value, const QString& key);
    // The re-confirmation's parameters (raw values) in body order.
    QList<QPair<QString, QString>> reconfirmPairs() const;

    // Result lists and the transaction parameter dictionary.
    ResultRows createResultList(const FieldList& fields);
    ResultRows createResultListForFailedByList(const FieldList& fields, const QString& reasonCode,
                                               const QString& reasonDescr) const;
    TransParams transParamsFor(const FieldList& fields) const;
    // First 6, "*****", last 4; a short number never shows a digit twice.
    static QString maskCardNumber(const QString& pan);
    // "yyyy-MM-dd HH:mm:ss" of the host's MMdd and HHmmss in the year of the
    // request (the year after when the host's date is early January and the
    // request was late December, and the other way round); empty when invalid.
    static QString hostDateText(const QString& mmdd, const QString& hhmmss, const QDateTime& requestDate);

    // The signature as JPEG at the quality (the sender makes the image field of it).
    static QByteArray jpegData(const QImage& image, double quality);

    // Nothing calls it: marks the signature kept and saves it to the album.
    void saveImage();

    // State, for the application delegate and for tests.
    bool isSaveImage() const { return m_isSaveImage; }
    void setIsSaveImage(bool v) { m_isSaveImage = v; }
    int numberOfSavePicture() const { return m_numberOfSavePicture; }
    void setNumberOfSavePicture(int n) { m_numberOfSavePicture = n; }
    bool gpsIsSuccess() const { return m_gpsIsSuccess; }
    // The 12 amount digits of the answered balance (its sign and currency are
    // in what the balance screen shows); empty when none could be read.
    const QString& balance() const { return m_balance; }
    const SwipeInfoPtr& swipeInfo() const { return m_swipeInfo; }
    void setSwipeInfo(const SwipeInfoPtr& info) { m_swipeInfo = info; }
    const FieldList& fields() const { return m_fields; }
    const QString& bitMap() const { return m_bitMap; }
    const QString& f11() const { return m_f11; }
    const QString& batchNumber() const { return m_batchNumber; }
    const QString& traceNum() const { return m_traceNum; }
    const QString& dateStr() const { return m_dateStr; }
    const QDateTime& date() const { return m_date; }
    const QString& strAddress() const { return m_strAddress; }
    void setStrAddress(const QString& a) { m_strAddress = a; }
    const QString& longitude() const { return m_longitude; }
    const QString& latitude() const { return m_latitude; }
    // The request frame from its packing until the sender takes it over; empty after.
    const QByteArray& totalHex() const { return m_totalHex; }
    TcpSender* hostSender() const { return m_sender.get(); }
    const TransParams& params() const { return m_params; }
    const FieldList& dataArray() const { return m_dataArray; }
    const QImage& image() const { return m_image; }
    ViewController* navc() const { return m_navc; }
    ViewController* holdVC() const { return m_holdVC; }
    // Tests: the request's moment and numbers without a card read.
    void setRequestState(const QDateTime& date, const QString& batch, const QString& trace);

private:
    bool isBalanceInquiry() const { return m_amount.isEmpty(); }
    bool isChipRead() const { return m_swipeInfo && m_swipeInfo->isICMode(); }
    void getLocation();
    void locationUpdated(double latitude, double longitude);
    void locationFailed();
    void locationDenied();
    void genData();
    void genData2();
    void uploadSignData();
    void presentSignature();
    void netWorking();
    void uploadAnswered(const QByteArray& body);
    void sendData();
    void exchangeFailed(bool requestLeft);
    void receiveResponse(const QByteArray& answer);
    void declined(const FieldList& fields);
    void payOver(const FieldList& fields, bool success);
    void failWithReason(const QString& code);
    void pushFailureRows(const ResultRows& rows);
    void dismissSignature(std::function<void()> done = {});
    void stopChipRead();
    void postReconfirm(const QString& path, std::function<void(bool)> complete);

    JNSwiper* m_swiper = nullptr;
    std::unique_ptr<SaleCardRead> m_process;
    SwipeInfoPtr m_swipeInfo;
    FieldList m_fields;
    QString m_bitMap;
    std::unique_ptr<TcpSender> m_sender;
    QString m_f11;
    QString m_longitude, m_latitude;
    QString m_strAddress;
    QImage m_image;
    QString m_batchNumber, m_traceNum;
    FieldList m_dataArray;
    QString m_dateStr;
    QDateTime m_date;
    TransParams m_params;
    QByteArray m_totalHex;
    bool m_isSaveImage = false;
    bool m_gpsIsSuccess = false;
    bool m_locating = false;
    QString m_amount;
    QString m_balance;
    int m_numberOfSavePicture = 0;
    QPointer<ViewController> m_navc;
    QPointer<ViewController> m_holdVC;
    std::function<void(bool)> m_complete;
    quint64 m_fixGeneration = 0;
    bool m_signatureDismissed = false;
};
