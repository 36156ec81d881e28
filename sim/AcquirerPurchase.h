#pragma once
// The simulated acquiring host's purchase desk: answers a purchase or balance
// inquiry (0200) after checking its MAC, decrypting its PIN block and track 2
// with the working keys the host issued at sign-in, and keeps what it approved.
//
// Response code by amount, as test hosts do: an amount ending in 51 is
// declined with "51"; one ending in 98 is approved but never answered (the
// connection stays open). A bad MAC answers "A0", a PIN block that does not
// decrypt for the card (or a wrong PIN for a card with a known PIN) "55", a
// track 2 whose card number differs from field 2 "14".
#include "AcquirerBalance.h"
#include "IsoFrame.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sim {

// A sale as the re-confirmation service is asked about it.
struct SaleQuery {
    QString orderId;    // the order time followed by "s"
    QString orderTime;  // "yyyyMMddHHmmss" of the terminal's moment
    QString batch, trace, terminalId, merchantId;
};

// What the host saw of one purchase (never the PIN or the track itself).
struct PurchaseRecord {
    QString type;             // "0200"
    QString processingCode;   // field 3
    QString pan;              // field 2
    QString amount;           // field 4, 12 digits
    QString trace;            // field 11
    QString batch;            // field 62 after the trace number
    QString terminalId, merchantId;
    QString orderTime;        // fields 13 and 12: "MMddHHmmss" of the terminal's moment
    QString entryMode;        // field 22
    QString responseCode;     // what the host decided
    QString reference, authCode;
    bool macOk = false;
    bool pinPresent = false;
    bool pinOk = false;       // the block decrypted to a well-formed PIN for this card
    bool track2Ok = false;    // track 2 decrypted and carries the card number of field 2
    bool answered = false;
};

class PurchaseDesk {
public:
    // The sign-in answer's field 48 (PIN, MAC and data key texts: 32 hex
    // digits of the key under the master key and 8 of its check value).
    void setIssuedKeys(const QString& field48) { m_issuedKeys = field48; }
    // The PIN the issuer knows for a card; cards without one accept any PIN.
    void setCardPin(const QString& pan, const QString& pin) { m_pins.insert(pan, pin); }

    struct Decision {
        bool silent = false; // never answer
        QByteArray body;     // the answer without its length header
    };
    // The answer to a 0200; nothing for other messages.
    std::optional<Decision> answer(const IsoMessage& request, const QByteArray& body);

    QList<PurchaseRecord> records() const { return m_records; }
    QList<PurchaseRecord> approved() const;
    // An approved sale matching the query on every key: batch, trace, terminal,
    // merchant and the order time (its month, day and time are what the
    // request's fields 13 and 12 carried), with the order id made of it.
    bool wasApproved(const SaleQuery& query) const;
    void clear() { m_records.clear(); }
    // What balance inquiries are answered with.
    BalanceBook& balances() { return m_balances; }

private:
    QString m_issuedKeys;
    QMap<QString, QString> m_pins;
    QList<PurchaseRecord> m_records;
    int m_reference = 0;
    BalanceBook m_balances;
};

} // namespace sim
