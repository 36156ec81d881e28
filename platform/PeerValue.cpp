/*
 * Reads JSON reply values as text and parses leading integers from text. value() turns strings,
 * numbers and booleans into text, and integerValue() reads an optional sign and leading digits,
 * saturating at the 64-bit limits.
 */
#include "PeerValue.h"

#include <QLocale>
#include <QVariant>
#include <limits>

namespace peer {

QString value(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        // The parser keeps an integer that fits in 64 bits as one; only other
        // numbers arrive as binary floating point.
        if (v.toVariant().metaType().id() == QMetaType::LongLong)
            return QString::number(v.toInteger());
        // Shortest round-trip digits in positional form, so 0.1 stays "0.1".
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Null:
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

QString value(const QJsonObject& o, const QString& key)
{
    return value(o.value(key));
}

QJsonObject object(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

bool has(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

qint64 integerValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a negative number, whose range reaches the smallest value.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    qint64 acc = 0;
    bool saturated = false;
    for (; i < n; ++i) {
        // Parsing stops at the first non-digit, so "5000.00" gives 5000.
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        // Once saturated, the remaining digits are still consumed but no longer change acc.
        if (saturated)
            continue;
        // This tests whether acc * 10 - digit would go below kMin; division truncating toward zero
        // makes the bound exact. With acc at kMin / 10, digit 8 still fits and digit 9 saturates.
        if (acc < (kMin + digit) / 10) {
            saturated = true;
            continue;
        }
        acc = acc * 10 - digit;
    }
    if (saturated)
        return negative ? kMin : std::numeric_limits<qint64>::max();
    if (negative)
        return acc;
    // Positive "9223372036854775808" reaches kMin exactly, and negating it would overflow, so it
    // becomes the largest value.
    return acc == kMin ? std::numeric_limits<qint64>::max() : -acc;
}

qint64 integerValue(const QJsonObject& o, const QString& key)
{
    return integerValue(value(o, key));
}

QString codeAndMessage(const QString& code, const QString& message, const QString& fallback, QChar separator)
{
    const bool hasCode = has(code);
    const bool hasMessage = has(message);
    if (hasCode && hasMessage)
        return code + separator + message;
    if (hasCode)
        return code;
    if (hasMessage)
        return message;
    return fallback;
}

} // namespace peer
