#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace json {

QString textForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Null: return QStringLiteral("<null>");
    case QJsonValue::Undefined: return QStringLiteral("(null)");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QString textForm(const QJsonObject& o, const QString& key)
{
    if (!o.contains(key))
        return QStringLiteral("(null)");
    return textForm(o.value(key));
}

QString unchangedText(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return QString();
    return textForm(v); // a number kept as a text field reads as its digits

}

bool Reply::succeeded(const QString& codeKey) const
{
    if (!ok)
        return false;
    const QJsonValue v = object.value(codeKey);
    return v.isString() && v.toString() == QLatin1String("0000");
}

Reply parseReply(const QByteArray& body)
{
    Reply r;
    r.empty = body.isEmpty();
    if (r.empty)
        return r;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return r;
    r.ok = true;
    r.object = doc.object();
    return r;
}

} // namespace json
