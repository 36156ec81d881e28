#pragma once
// The tests' own reading of the image fields of an upload, from the body as it
// was sent: each value is Base64 without line breaks whose "+", "/" and "="
// travel as %2B, %2F and %3D (nothing else escaped, no raw specials), and it
// decodes to a JPEG the image reader accepts.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace testsupport {

// The value of `key` in a form body, as it stands (not decoded); null when absent.
inline QByteArray rawFormValue(const QByteArray& body, const QString& key)
{
    const QByteArray prefix = key.toUtf8() + '=';
    for (const QByteArray& part : body.split('&'))
        if (part.startsWith(prefix))
            return part.mid(prefix.size());
    return QByteArray();
}

// Empty when the raw value is a well-formed image field carrying a JPEG, else
// what is wrong with it. A photograph of any size holds both "+" and "/" in
// its Base64, so both escapes must be there; "=" padding exactly when the
// JPEG's length asks for it.
inline QString imageFieldProblem(const QByteArray& raw)
{
    if (raw.isEmpty())
        return QStringLiteral("empty");
    QByteArray base64;
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            base64 += c;
            continue;
        }
        const QByteArray escape = raw.mid(i, 3);
        if (escape == "%2B")
            base64 += '+';
        else if (escape == "%2F")
            base64 += '/';
        else if (escape == "%3D")
            base64 += '=';
        else
            return QStringLiteral("unexpected \"%1\" at %2").arg(QString::fromLatin1(raw.mid(i, 3))).arg(i);
        i += 2;
    }
    if (!raw.contains("%2B") || !raw.contains("%2F"))
        return QStringLiteral("no escaped \"+\" or \"/\"");
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QStringLiteral("not Base64");
    const QByteArray jpeg = decoded.decoded;
    if ((jpeg.size() % 3 != 0) != raw.endsWith("%3D"))
        return QStringLiteral("padding not as %3D");
    QImage image;
    if (!jpeg.startsWith("\xFF\xD8") || !image.loadFromData(jpeg, "JPG") || image.isNull())
        return QStringLiteral("not a JPEG");
    return QString();
}

// "key: problem" for each named field of the body that is not a good image field.
inline QStringList imageFieldProblems(const QByteArray& body, const QStringList& keys)
{
    QStringList problems;
    for (const QString& key : keys) {
        const QString p = imageFieldProblem(rawFormValue(body, key));
        if (!p.isEmpty())
            problems << key + QStringLiteral(": ") + p;
    }
    return problems;
}

} // namespace testsupport
