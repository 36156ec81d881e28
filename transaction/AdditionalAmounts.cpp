/*
 * Reads field 54 as a run of fixed-length blocks, checks each one, turns it into an Amount, and
 * formats an amount for display. parse walks whole blocks only and gives up on the first bad one;
 * balance takes the last of them; display prints the signed amount with two decimals.
 */
#include "AdditionalAmounts.h"

namespace additional_amounts {

namespace {

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Example: "1002156C000000123456" gives currency "156", sign C and 123456 minor units, which
// display shows as "￥1234.56"; the same block with D gives -123456.
std::optional<Amount> readBlock(QStringView block)
{
    // Layout: account type 0-1, amount type 2-3, currency 4-6, sign 7, amount 8-19.
    const QStringView currency = block.mid(4, 3);
    const QChar sign = block.at(7);
    const QStringView digits = block.mid(8, 12);
    if (!allDigits(currency) || !allDigits(digits))
        return std::nullopt;
    if (sign != QLatin1Char('C') && sign != QLatin1Char('D'))
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - '0'); // 12 digits: far inside qint64
    Amount a;
    a.accountType = block.mid(0, 2).toString();
    a.amountType = block.mid(2, 2).toString();
    a.currency = currency.toString();
    a.digits = digits.toString();
    a.minorUnits = sign == QLatin1Char('D') ? -value : value;
    return a;
}

} // namespace

std::optional<QList<Amount>> parse(const QString& field54)
{
    // 45 characters make 2 blocks, and the 5 left over are never read; fewer than 20 characters
    // give nothing.
    const qsizetype blocks = field54.size() / kBlockLength;
    if (blocks == 0)
        return std::nullopt;
    QList<Amount> out;
    for (qsizetype i = 0; i < blocks; ++i) {
        const auto a = readBlock(QStringView(field54).mid(i * kBlockLength, kBlockLength));
        if (!a)
            return std::nullopt;
        out << *a;
    }
    return out;
}

std::optional<Amount> balance(const QString& field54)
{
    const auto all = parse(field54);
    if (!all)
        return std::nullopt;
    return all->last();
}

QString display(const Amount& amount)
{
    const qint64 v = amount.minorUnits < 0 ? -amount.minorUnits : amount.minorUnits;
    const QString number =
        QStringLiteral("%1.%2").arg(v / 100).arg(v % 100, 2, 10, QLatin1Char('0'));
    const QString minus = amount.minorUnits < 0 ? QStringLiteral("-") : QString();
    if (amount.currency == QLatin1String("156"))
        return minus + QStringLiteral("￥") + number;
    return QStringLiteral("%1%2 (%3)").arg(minus, number, amount.currency);
}

} // namespace additional_amounts
