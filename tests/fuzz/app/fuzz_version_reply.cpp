// The version file's reply as the log-in screens read it, and the dotted
// version texts it compares, over arbitrary bytes. The first byte chooses:
// 0 the rest is the reply body, whose "verName" is compared with the app's
// version; 1 the rest is up to three version texts, one a line, compared with
// each other (an order: reflexive, antisymmetric, transitive).
#include "JsonText.h"
#include "VersionCompare.h"
#include "FuzzCheck.h"
#include "FuzzSelect.h"

#include <QJsonDocument>
#include <QList>
#include <cstdint>
using fuzz::check;

namespace {

int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

void checkPair(const QString& a, const QString& b)
{
    const int ab = version::compareDotted(a, b);
    check(ab >= -1 && ab <= 1);
    check(ab == -version::compareDotted(b, a));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto in = fuzz::select(data, size, 2, 16 * 1024);
    if (!in)
        return 0;
    const QByteArray& rest = in->rest;
    if (in->choice == 0) {
        const QJsonDocument doc = QJsonDocument::fromJson(rest);
        if (!doc.isObject())
            return 0;
        const QJsonObject o = doc.object();
        for (const QString& verName : {json::unchangedText(o, QStringLiteral("verName")),
                                       json::textForm(o, QStringLiteral("verName"))}) {
            check(version::compareDotted(verName, verName) == 0);
            checkPair(verName, QStringLiteral("2.0.0"));
        }
        json::unchangedText(o, QStringLiteral("url"));
        return 0;
    }
    QList<QString> v;
    for (const QByteArray& line : rest.split('\n'))
        v << QString::fromUtf8(line);
    while (v.size() < 3)
        v << QString();
    for (const QString& x : v.mid(0, 3))
        check(version::compareDotted(x, x) == 0);
    checkPair(v[0], v[1]);
    checkPair(v[1], v[2]);
    checkPair(v[0], v[2]);
    const int ab = sign(version::compareDotted(v[0], v[1]));
    const int bc = sign(version::compareDotted(v[1], v[2]));
    if (ab == bc)
        check(sign(version::compareDotted(v[0], v[2])) == ab);
    return 0;
}
