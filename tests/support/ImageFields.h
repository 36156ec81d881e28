#pragma once
// The image fields of an upload, read from the body as it was sent: each value
// is Base64 without line breaks whose "+", "/" and "=" travel as %2B, %2F and
// %3D (nothing else escaped, no raw specials; the image services' reading),
// and it decodes to a JPEG the image reader accepts.
#include "HttpPeer.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace testsupport {

// Empty when the raw value is a well-formed image field carrying a JPEG, else
// what is wrong with it. A photograph of any size holds both "+" and "/" in
// its Base64, so both escapes must be there; "=" padding exactly when the
// JPEG's length asks for it.
inline QString imageFieldProblem(const QByteArray& raw)
{
    if (raw.isEmpty())
        return QStringLiteral("empty");
    const QByteArray jpeg = sim::imageFieldJpeg(raw);
    if (jpeg.isEmpty())
        return QStringLiteral("not Base64 with only %2B, %2F and %3D escaped, or not a JPEG");
    if (!raw.contains("%2B") || !raw.contains("%2F"))
        return QStringLiteral("no escaped \"+\" or \"/\"");
    if ((jpeg.size() % 3 != 0) != raw.endsWith("%3D"))
        return QStringLiteral("padding not as %3D");
    QImage image;
    if (!image.loadFromData(jpeg, "JPG") || image.isNull())
        return QStringLiteral("not a readable JPEG");
    return QString();
}

// "key: problem" for each named field of the request that is not a good image field.
inline QStringList imageFieldProblems(const sim::HttpRequest& request, const QStringList& keys)
{
    QStringList problems;
    for (const QString& key : keys) {
        const QString p = imageFieldProblem(request.rawFormValue(key));
        if (!p.isEmpty())
            problems << key + QStringLiteral(": ") + p;
    }
    return problems;
}

} // namespace testsupport
