#pragma once
// What the sale screens drive of the sale driver and of the card-read step
// machine. Those live in the engine and the reader layer, which do not depend
// on the screens; each is joined to these small interfaces by a thin adapter.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class ZSignatureController;

// The driver of one sale, as the amount screen starts it.
class SaleDriver {
public:
    virtual ~SaleDriver() = default;
    // The 12-digit, zero-filled amount in cents ("000000002058" for 20.58).
    virtual void setAmount(const QString& cents) = 0;
    virtual void start() = 0;
};
// Makes a new driver for each sale; the amount screen keeps the last one.
using SaleDriverFactory = std::function<std::shared_ptr<SaleDriver>()>;

// The card-read step machine of the running sale, as the dialog delegate
// drives it. The delegate holds it weakly: the object that implements this
// must be a QObject.
class CardReadSteps {
public:
    virtual ~CardReadSteps() = default;
    // Drops the card record and reads a card again; shows nothing itself.
    virtual void reswipe() = 0;
    // Ends the step machine with a cancelled result (code 7).
    virtual void cancel() = 0;
    // A PIN typed in the application; an empty text is no PIN.
    virtual void appDidInputPin(const QString& pin) = 0;
    // The 12-digit cents amount of the sale.
    virtual QString amount() const = 0;
    // The card record comes from a chip card.
    virtual bool isICMode() const = 0;
};

// Receives the cardholder's signature. The signature screen holds its
// delegate weakly: the object that implements this must be a QObject.
class SignatureDelegate {
public:
    virtual ~SignatureDelegate() = default;
    virtual void didGetSignature(const QImage& image, ZSignatureController* screen) = 0;
};
