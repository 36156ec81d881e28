#pragma once
// The simulated acquiring host's balance book: what a balance inquiry (0200,
// processing code 310000) is answered with in field 54, one additional-amount
// block per card: account type "10", amount type "02" (available), currency,
// sign "C" (credit) or "D" (debit, a negative balance) and 12 digits of cents.
// Cards not in the book have 1234.56 yuan.
#include <QMap>
#include <QString>
#include <QtGlobal>

namespace sim {

class BalanceBook {
public:
    static constexpr qint64 kDefaultCents = 123456;

    // A card's balance in cents (negative for a debit balance).
    void setBalance(const QString& pan, qint64 cents, const QString& currency = QStringLiteral("156"));
    // A card whose field 54 is this text exactly (a short or malformed field).
    void setRawField(const QString& pan, const QString& field54) { m_raw.insert(pan, field54); }
    void clear()
    {
        m_raw.clear();
        m_blocks.clear();
    }

    // The field 54 text the host answers for the card.
    QString field54(const QString& pan) const;
    // One block, written by the host's own rule.
    static QString block(qint64 cents, const QString& currency);

private:
    QMap<QString, QString> m_raw;
    QMap<QString, QString> m_blocks;
};

} // namespace sim
