// The back end's amount texts over arbitrary text: a strict reading that
// succeeds agrees with the lenient and the exact ones and survives formatting; every amount
// formatted reads back to itself.
#include "Money.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <cstring>

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto strict = money::parseCents(text);
    const qint64 lenient = money::leadingCents(text);
    const money::LeadingNumber exact = money::leadingNumber(text);
    // A number that is 0 rounds to 0 as well. The exact reading takes an
    // exponent and the lenient one stops before it, so they are compared only
    // on texts without one.
    if (exact.zero)
        check(exact.floorCents == 0);
    if (exact.zero && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        check(lenient == 0);
    if (strict) {
        check(lenient == *strict);
        check(exact.floorCents == *strict && exact.zero == (*strict == 0));
        check(money::parseCents(money::formatCents(*strict)) == strict);
    }
    check(money::parseCents(money::formatCents(lenient)) == lenient);
    // The input's first bytes as an amount, whatever its value.
    if (size >= 8) {
        qint64 cents = 0;
        std::memcpy(&cents, data, sizeof cents);
        const QString formatted = money::formatCents(cents);
        const auto back = money::parseCents(formatted);
        // Amounts past 15 whole digits have no text the strict reading takes.
        const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
        if (back)
            check(*back == cents);
        else
            check(magnitude / 100 > 999999999999999ULL);
    }
    return 0;
}
