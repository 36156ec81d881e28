#pragma once
// Reading reply values as texts: a string unchanged, a number as its decimal
// digits, an absent key as "(null)", a JSON null as "<null>"; an array or an
// object has no text (peer::value reads every value).
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace json {

QString textForm(const QJsonValue& v);
QString textForm(const QJsonObject& o, const QString& key);
// The value unchanged: a string as it is; absent, null, an array or an object
// leaves no value (a null QString); a number, held in a text field, reads as
// its digits.
QString unchangedText(const QJsonObject& o, const QString& key);

// A reply body read as the back end's JSON object. ok is false for an empty
// body, a body that is not JSON, or JSON that is not an object.
struct Reply {
    bool empty = true;
    bool ok = false;
    QJsonObject object;
    // The operation's code equals "0000" (a code that is not a text never does).
    bool succeeded(const QString& codeKey = QStringLiteral("rspCode")) const;
    QString text(const QString& key) const { return textForm(object, key); }
};
Reply parseReply(const QByteArray& body);

} // namespace json
