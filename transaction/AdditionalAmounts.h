#pragma once
// Field 54 of an answer, the additional amounts: blocks of 20 characters, each
// account type (2), amount type (2), currency code (3 digits), sign ("C" credit,
// positive; "D" debit, negative) and the amount in the currency's minor unit
// (12 digits). A balance inquiry's balance is the last complete block.
//
// The reading never goes past the end of the field: a field shorter than one
// block, or a block whose currency, sign or amount is not well formed, gives no
// balance rather than a number read from the wrong place.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace additional_amounts {

constexpr int kBlockLength = 20;

struct Amount {
    QString accountType;  // "10" savings, "30" credit...
    QString amountType;   // "01" ledger balance, "02" available balance
    QString currency;     // ISO 4217 numeric, "156" for yuan
    qint64 minorUnits = 0; // signed: a "D" block is negative
    QString digits;        // the block's 12 amount digits, unsigned, as sent
};

// Every complete block, in order; nothing (not an empty list) when the field
// holds no complete block or one of its blocks is malformed. Characters after
// the last complete block are ignored.
std::optional<QList<Amount>> parse(const QString& field54);

// The balance an inquiry shows: the last complete block.
std::optional<Amount> balance(const QString& field54);

// "￥1234.56" and "-￥12.30" for yuan; another currency shows its code after the
// amount ("-12.30 (840)"). Two decimals in either case.
QString display(const Amount& amount);

} // namespace additional_amounts
