#include "Money.h"

namespace money {

namespace {
constexpr int kMaxWholeDigits = 15;
constexpr qint64 kMaxWholeCents = 999999999999999LL * 100 + 99;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

std::optional<qint64> parseCents(const QString& text)
{
    int i = 0;
    const int n = text.size();
    bool negative = false;
    if (i < n && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    while (i < n && isDigit(text[i])) {
        if (++wholeDigits > kMaxWholeDigits)
            return std::nullopt;
        whole = whole * 10 + (text[i].unicode() - '0');
        ++i;
    }
    if (wholeDigits == 0)
        return std::nullopt;
    qint64 fraction = 0;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        int decimals = 0;
        while (i < n && isDigit(text[i])) {
            if (++decimals > 2)
                return std::nullopt;
            fraction = fraction * 10 + (text[i].unicode() - '0');
            ++i;
        }
        if (decimals == 0)
            return std::nullopt;
        if (decimals == 1)
            fraction *= 10;
    }
    if (i != n)
        return std::nullopt;
    const qint64 cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

namespace {
// The longest leading decimal number of a text, digit by digit: the cents it
// names to the second decimal, the third decimal and whether any decimal past
// the second is not 0. With `exponent`, a following "e" or "E" with an
// optional sign and digits scales it, as a floating-point reading would.
struct Scan {
    bool any = false;      // a digit was read
    bool tooLarge = false; // more than 15 whole digits
    bool negative = false;
    qint64 cents = 0; // magnitude, cut at the second decimal
    int third = 0;    // the third decimal
    bool beyond = false; // a decimal past the second is not 0
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// An exponent beyond this moves every digit out of reach either way.
constexpr qint64 kExponentLimit = 100000;

Scan scan(const QString& text, bool exponent = false)
{
    Scan s;
    int i = 0;
    const int n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        s.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // The significant digits, without leading zeros, and how many of them
    // stand before the decimal point (negative: zeros between point and digits).
    QByteArray digits;
    qint64 point = 0;
    while (i < n && isDigit(text[i])) {
        s.any = true;
        if (!digits.isEmpty() || text[i] != QLatin1Char('0')) {
            digits.append(char(text[i].unicode()));
            ++point;
        }
        ++i;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            s.any = true;
            if (digits.isEmpty() && text[i] == QLatin1Char('0'))
                --point;
            else
                digits.append(char(text[i].unicode()));
            ++i;
        }
    }
    if (!s.any)
        return s;
    if (exponent && i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        bool down = false;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) {
            down = text[j] == QLatin1Char('-');
            ++j;
        }
        // Without a digit after it the "e" is not part of the number.
        if (j < n && isDigit(text[j])) {
            qint64 e = 0;
            for (; j < n && isDigit(text[j]); ++j)
                e = qMin(kExponentLimit, e * 10 + (text[j].unicode() - '0'));
            point += down ? -e : e;
        }
    }
    if (digits.isEmpty())
        return s; // zero, however written
    if (point > kMaxWholeDigits) {
        s.tooLarge = true;
        return s;
    }
    auto digitAt = [&](qint64 k) { return k >= 0 && k < digits.size() ? digits[k] - '0' : 0; };
    // Digits 0 .. point+1 are the cents; below the hundredths begins at point+2.
    for (qint64 k = 0; k < point + 2; ++k)
        s.cents = s.cents * 10 + digitAt(k);
    s.third = digitAt(point + 2);
    for (qint64 k = qMax<qint64>(0, point + 2); k < digits.size() && !s.beyond; ++k)
        s.beyond = digits[k] != '0';
    return s;
}
} // namespace

qint64 leadingCents(const QString& text)
{
    const Scan s = scan(text);
    if (!s.any || s.tooLarge)
        return 0;
    const qint64 cents = s.cents + (s.third >= 5 ? 1 : 0);
    // Rounding may carry into a sixteenth whole digit: too large as well.
    if (cents > kMaxWholeCents)
        return 0;
    return s.negative ? -cents : cents;
}

LeadingNumber leadingNumber(const QString& text)
{
    const Scan s = scan(text, true);
    LeadingNumber n;
    if (!s.any || s.tooLarge)
        return n;
    n.zero = s.cents == 0 && !s.beyond;
    // Down to the cent below: a negative number with more decimals moves away from zero.
    n.floorCents = s.negative ? -(s.cents + (s.beyond ? 1 : 0)) : s.cents;
    return n;
}

QString formatCents(qint64 cents)
{
    const bool negative = cents < 0;
    // Magnitude as unsigned, so that the smallest value has one too.
    const quint64 m = negative ? quint64(0) - quint64(cents) : quint64(cents);
    QString out = QString::number(m / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(m % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace money
