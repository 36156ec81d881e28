#pragma once
// Amounts in yuan as integer cents. The back end writes amounts as decimal
// texts (or JSON numbers, read back as their shortest decimal text) and the
// merchant types them; both are read here digit by digit, so no amount ever
// passes through binary floating point.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace money {

// A plain decimal "123", "123.4", "123.45" (optional leading "-"), at most two
// decimals and 15 whole digits; nothing else (no blanks, no sign "+", no
// exponent, no trailing "."). Empty optional when the text is not one.
std::optional<qint64> parseCents(const QString& text);

// The lenient reading of a text that should hold an amount: leading blanks
// skipped, then the longest leading decimal number (optional sign, digits,
// optional "." and digits); further decimals are rounded half away from zero
// to the cent. 0 when the text does not begin with a number or is too large.
qint64 leadingCents(const QString& text);

// The leading number read as a floating-point reading would, exponent
// included ("5e-1" is 0.5, "1.5E2" is 150), but without rounding, for
// comparing against a limit: its value cut down to the cent (toward minus
// infinity: "100.005" is 10000, "-0.001" is -1), and whether it is 0 itself
// ("0.004" is not). No number, or one past 15 whole digits ("1e16"), counts
// as 0.
struct LeadingNumber {
    qint64 floorCents = 0;
    bool zero = true;
};
LeadingNumber leadingNumber(const QString& text);

// "1234.50", "-1.00", "0.05": yuan with two decimals.
QString formatCents(qint64 cents);

} // namespace money
