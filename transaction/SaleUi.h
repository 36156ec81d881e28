#pragma once
// What the sale driver asks of the sale screens and of the app: the sale's
// dialog delegate, the signature screen, the card photograph, the result
// screens, the image service, the busy indicator, alerts and form requests.
// The sale screens and the app (app::wireSaleUi) set these hooks at start-up;
// tests record them. An empty hook does nothing; an empty request hook answers
// at once as a request that got no reply.
//
// The busy indicator, the plain alert and the reader dialog's hiding are
// TransactionUi's hooks, shared with the rest of the engine.
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class PurchaseProcess;
class ViewController;

// The rows of a result screen: each row is exactly two texts, label and value.
using ResultRows = QList<QStringList>;
// The transaction parameter dictionary (keys "tran_id", "tran_num", ...).
using TransParams = QMap<QString, QString>;

// The key under which a sale's card photograph is stored.
struct SaleImageKey {
    QString batchNumber, posTraceNo, merchantNo, terminalNo;
};

// What the electronic receipt shows.
struct SaleReceipt {
    ResultRows dataList;
    bool success = true;
    QImage imgSign;          // null when the signature download failed
    TransParams dicParams;
    QString batchNumber;
    QString amount;          // "12.34元"
};

// A form request: pairs in body order, values raw (the sender encodes them),
// then image fields given as JPEG bytes (the sender makes the field text).
// A signed form gets "mac" appended: over the raw pairs and the key.
struct SaleForm {
    QString url;
    QList<QPair<QString, QString>> pairs;
    QList<QPair<QString, QByteArray>> jpegPairs;
    bool isSigned = false;
    QString signKey;
};

struct SaleUi {
    static SaleUi& shared();
    void reset() { *this = SaleUi(); }

    // Merchant data of the session.
    std::function<QString()> merchantName;        // DefaultMessage scompany
    std::function<QString()> fixAmount;           // DefaultMessage fixamount (whole yuan)

    // The waiting alert; without it the dialog delegate's (SaleScreenHooks).
    std::function<void(const QString& text)> showWaiting;

    // Busy indicator with a text (hidden through TransactionUi::dismissHUD).
    std::function<void(const QString& text)> showDarkHUD;
    // An alert with the one button "确定" that closes itself after the seconds.
    std::function<void(const QString& title, const QString& message, double seconds)> showTimedAlert;
    // A two-button alert hosted by a screen (null: the top screen).
    std::function<void(const QString& title, const QString& message, const QString& cancel, const QString& ok,
                       std::function<void()> cancelBack, std::function<void()> okBack, ViewController* host)>
        showHostedAlert;
    // The standard message box with one button, hosted by a screen (null: the top screen).
    std::function<void(const QString& title, const QString& message, const QString& button, ViewController* host)>
        popupOn;

    // Screens. presentSignature answers the signature screen (its delegate is
    // the driver, which hears of a signature through didGetSignature).
    std::function<ViewController*(const QString& amount, const QString& cardNo, PurchaseProcess* delegate)>
        presentSignature;
    // Dismisses the modal signature screen (animated), then runs done.
    std::function<void(ViewController* screen, std::function<void()> done)> dismissSignature;
    std::function<void(const SaleImageKey& key, const QString& cardNo, std::function<void(bool uploaded)> done)>
        pushCardImage;
    std::function<void(const SaleReceipt& receipt)> pushReceipt;
    std::function<void(const ResultRows& rows)> pushFailure;
    std::function<void(const QString& cardNo, const QString& amount)> pushBalance;
    std::function<void()> goToMainTab;            // the main stack back to the home, animated
    std::function<void()> resumeTouches;          // undo the signature screen's touch suspension
    // The driver holds the signature from now on (an unsent one is kept at termination).
    std::function<void(PurchaseProcess* process)> registerSaveImageProcess;
    std::function<void(const QImage& image)> saveToAlbum;

    // The image service (status 0 success; on failure the error has been shown).
    std::function<void(const QString& fixAmountCents, const QString& merchantNo, const QString& termNo,
                       const QString& cardNo, std::function<void(int status, bool required, const QString& msg)>)>
        shouldUploadCardImage;
    std::function<void(const QString& batch, const QString& trace, const QString& merchantNo, const QString& termNo,
                       std::function<void(int status, const QImage& image, const QString& msg)>)>
        getSignImage;
    // Form POST through the one HTTP client; the reply body, null when none.
    std::function<void(const SaleForm& form, std::function<void(const QByteArray& body)> reply)> postForm;
};
