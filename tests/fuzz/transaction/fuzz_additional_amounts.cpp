// Field 54 of a host answer over arbitrary text: what reads holds one block per
// 20 characters, each amount being its 12 digits with the block's sign, and the
// balance is the last block.
#include "AdditionalAmounts.h"
#include "FuzzCheck.h"

#include <cstdint>
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString field = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto all = additional_amounts::parse(field);
    const auto last = additional_amounts::balance(field);
    check(bool(all) == bool(last));
    if (!all)
        return 0;
    check(all->size() == field.size() / additional_amounts::kBlockLength);
    for (const auto& a : *all) {
        check(a.accountType.size() == 2 && a.amountType.size() == 2);
        check(a.currency.size() == 3 && a.digits.size() == 12);
        bool ok = false;
        const qint64 value = a.digits.toLongLong(&ok);
        check(ok && (a.minorUnits == value || a.minorUnits == -value));
        check(!additional_amounts::display(a).isEmpty());
    }
    check(last->digits == all->last().digits && last->minorUnits == all->last().minorUnits);
    return 0;
}
