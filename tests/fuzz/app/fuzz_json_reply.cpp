// Reads arbitrary bytes as a back-end reply body, then every value in it, at any
// depth, in each of its text forms.
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void readValue(const QJsonValue& v, int depth);

void readObject(const QJsonObject& o, int depth)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        check(json::textForm(o, it.key()) == json::textForm(v));
        const QString unchanged = json::unchangedText(o, it.key());
        if (v.isString())
            check(unchanged == v.toString());
        else if (v.isNull())
            check(unchanged.isNull());
        else
            check(unchanged == json::textForm(v));
        readValue(v, depth + 1);
    }
}

void readValue(const QJsonValue& v, int depth)
{
    const QString text = json::textForm(v);
    switch (v.type()) {
    case QJsonValue::Double: {
        // A number's text reads back as the same number.
        bool ok = false;
        const double back = text.toDouble(&ok);
        check(ok && back == v.toDouble());
        break;
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        // A nested value has no text: it never reaches a screen as raw JSON.
        check(text.isEmpty());
        break;
    default:
        break;
    }
    if (depth > 16)
        return;
    if (v.isObject())
        readObject(v.toObject(), depth);
    else if (v.isArray())
        for (const QJsonValue& e : v.toArray())
            readValue(e, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const json::Reply r = json::parseReply(body);
    check(r.empty == body.isEmpty());
    if (!r.ok) {
        check(!r.succeeded() && r.object.isEmpty());
        return 0;
    }
    check(r.succeeded() == (r.object.value(QStringLiteral("rspCode")).toString() == QLatin1String("0000")));
    check(r.text(QStringLiteral("rspCode")) == json::textForm(r.object, QStringLiteral("rspCode")));
    readObject(r.object, 0);
    return 0;
}
