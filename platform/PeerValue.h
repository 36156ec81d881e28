#pragma once
// The one reading of the values a peer sends in its JSON replies, and of the
// "integer value" of a text the way the phone platform takes it. Every screen
// and service reads reply values through these, so a value of the wrong JSON
// type never reaches a box as raw JSON, "(null)" or a bare separator.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

namespace peer {

// A JSON string as it is; a number as its decimal text (an integer that fits
// in 64 bits exactly, any other number in plain positional digits, never in
// exponent form); true and false as "1" and "0". A null, an array, an object
// or a missing value is no value: a null QString.
QString value(const QJsonValue& v);
QString value(const QJsonObject& o, const QString& key);

// The object under `key`; an empty object when the value is missing or of
// another type.
QJsonObject object(const QJsonObject& o, const QString& key);

// Whether the text holds a value: a null or empty text, or one of blanks
// only, does not.
bool has(const QString& text);

// The integer value of a text: leading blanks skipped, an optional sign, then
// the leading decimal digits ("5000.00" is 5000, " -7x" is -7); 0 when no
// digit follows. A value beyond 64 bits stays at the largest (smallest) one.
qint64 integerValue(const QString& text);
// The integer value of the reply value under `key` (no value gives 0).
qint64 integerValue(const QJsonObject& o, const QString& key);

// "code|message" from the values that are there: both joined by the
// separator, either alone without it, and `fallback` when neither is.
QString codeAndMessage(const QString& code, const QString& message, const QString& fallback,
                       QChar separator = QLatin1Char('|'));

} // namespace peer
