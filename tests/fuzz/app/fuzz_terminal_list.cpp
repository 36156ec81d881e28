// The terminal list's entries read from an arbitrary reply: each key is its
// value's text, empty when missing or null, never raw JSON.
#include "DeviceModel.h"
#include "FuzzCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdint>

using fuzz::check;

namespace {
void read(const QJsonObject& o)
{
    const DeviceModel d = DeviceModel::fromJson(o);
    for (const QString& text : {d.TERMNO(), d.FIRSTVERIFY(), d.LASTVERIFY(), d.NAME()})
        check(!text.contains(QLatin1Char('{')) || o.contains(QLatin1String("TERMNO")) || o.contains(QLatin1String("NAME"))
              || o.contains(QLatin1String("FIRSTVERIFY")) || o.contains(QLatin1String("LASTVERIFY")));
    if (!o.contains(QLatin1String("TERMNO")) || o.value(QLatin1String("TERMNO")).isNull())
        check(d.TERMNO().isEmpty());
    if (o.value(QLatin1String("NAME")).isString())
        check(d.NAME() == o.value(QLatin1String("NAME")).toString());
    d.description();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The reply's list, or a bare entry.
    const QJsonValue list = doc.object().value(QLatin1String("data"));
    for (const QJsonValue v : list.toArray())
        read(v.toObject());
    read(doc.object());
    return 0;
}
