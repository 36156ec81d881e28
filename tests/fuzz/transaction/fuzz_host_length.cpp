// The host link's length texts over arbitrary bytes: a header of 1, 2, 4 or 8
// bytes reads big-endian, any other size reads as no length; an answer frame
// (length header and body) reads as the parser reads the body alone.
#include "ISO8583.h"
#include "FuzzCheck.h"

#include <cstdint>
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint64 len = ISO8583::lenWithData(bytes);
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        check(len == 0);
    } else {
        quint64 expected = 0;
        for (std::size_t i = 0; i < size; ++i)
            expected = (expected << 8) | data[i];
        check(len == expected);
    }
    // As the host link gathers an answer: its first two bytes say how long the
    // rest is, and whatever they promise beyond what came is not read.
    if (size >= 2) {
        const quint64 promised = ISO8583::lenWithData(bytes.left(2));
        check(promised <= 0xFFFF);
        const QByteArray body = bytes.mid(2, qsizetype(std::min<quint64>(promised, size - 2)));
        const IsoAnswer a = ISO8583::readAnswer(body);
        if (a.ok)
            check(body.size() >= ISO8583::kAnswerFieldsOffset);
    }
    return 0;
}
