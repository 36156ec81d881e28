// Reads arbitrary bytes as a host answer; whatever reads is packed again and
// must read back to the same values.
#include "ISO8583.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const IsoAnswer a = ISO8583::readAnswer(answer);
    if (answer.size() >= ISO8583::kAnswerFieldsOffset) {
        const auto split = ISO8583::fieldsFromBitMap(ISO8583::hexEncode(answer.mid(7, 8)), answer.mid(15));
        if (bool(split) != a.ok)
            std::abort();
    }
    if (!a.ok)
        return 0;
    FieldList again;
    for (const auto& f : a.fields) {
        auto g = FieldVal::createWithIndex(f.index(), f.value());
        if (!g)
            return 0; // a value this codec would not send (non-ASCII text, empty)
        again.push_back(std::move(*g));
    }
    const QByteArray frame = ISO8583::frameWithFields(a.messageType, again);
    if (frame.isEmpty())
        return 0; // a message type that is not four digits
    const IsoAnswer b = ISO8583::readAnswer(frame.mid(2));
    if (!b.ok || b.fields.size() != a.fields.size())
        std::abort();
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        const QString& va = a.fields[i].value();
        const QString& vb = b.fields[i].value();
        // Binary values come back upper-case and padded to whole bytes: compare as read.
        if (va.compare(vb, Qt::CaseInsensitive) != 0)
            std::abort();
    }
    return 0;
}
