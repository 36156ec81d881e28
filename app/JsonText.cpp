/*
 * Turns values of a reply object into display text and parses a reply body into a Reply, keeping
 * apart an empty body and one that is not a JSON object.
 */
#include "JsonText.h"
#include "PeerValue.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace json {

QString textForm(const QJsonValue& v)
{
    // A JSON null reads "<null>", while an undefined value reads "(null)", the same as an absent
    // key.
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.isUndefined())
        return QStringLiteral("(null)");
    return peer::value(v);
}

QString textForm(const QJsonObject& o, const QString& key)
{
    if (!o.contains(key))
        return QStringLiteral("(null)");
    return textForm(o.value(key));
}

QString unchangedText(const QJsonObject& o, const QString& key)
{
    return peer::value(o, key);
}

bool Reply::succeeded(const QString& codeKey) const
{
    if (!ok)
        return false;
    const QJsonValue v = object.value(codeKey);
    // Only the string "0000" counts; the number 0 or a missing code fails.
    return v.isString() && v.toString() == QLatin1String("0000");
}

Reply parseReply(const QByteArray& body)
{
    Reply r;
    // An empty body returns here, and a body that fails to parse returns below; both leave ok
    // false, and only empty tells them apart.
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
