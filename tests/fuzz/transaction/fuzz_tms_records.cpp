// Reads arbitrary bytes as a TMS reply: whole records are parsed, the rest ignored.
#include "ParseDataXiajiProcess.h"

#include <cstdint>
#include <cstdlib>

// Each whole record of kRecordSize bytes must give one non-null tariff, and a trailing partial
// record none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto tariffs = ParseDataXiajiProcess::parseReply(reply);
    if (tariffs.size() != reply.size() / ParseDataXiajiProcess::kRecordSize)
        std::abort();
    for (const auto& t : tariffs) {
        if (!t)
            std::abort();
        // The fee has no space, and the generic value text equals the fee.
        if (t->fee().contains(QLatin1Char(' ')) || t->valueString() != t->fee())
            std::abort();
        const QString id = t->merchantID();
        // A merchant ID of two or more characters comes back trimmed at both ends; a null or
        // one-character ID is exempt.
        if (!id.isNull() && id.size() > 1 && (id.startsWith(QLatin1Char(' ')) || id.endsWith(QLatin1Char(' '))))
            std::abort();
    }
    // Runs the trimming helper over at most 40 bytes read as Latin-1; only a crash counts.
    ParseDataXiajiProcess::deleteBlankSpace(QString::fromLatin1(reply.left(40)));
    return 0;
}
