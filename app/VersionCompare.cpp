/*
 * Compares dotted versions part by part on their digit strings, so no part is ever converted to a
 * number.
 */
#include "VersionCompare.h"

#include <QCoreApplication>
#include <QStringList>

namespace version {

namespace {
// The leading digits of a part without leading zeros ("" for zero).
QString numberOf(const QString& part)
{
    // For example "010b" gives "10", and "0" or "b" gives the empty string, which ranks as zero.
    int end = 0;
    while (end < part.size() && part[end] >= QLatin1Char('0') && part[end] <= QLatin1Char('9'))
        ++end;
    int start = 0;
    while (start < end && part[start] == QLatin1Char('0'))
        ++start;
    return part.mid(start, end - start);
}

int compareNumbers(const QString& a, const QString& b)
{
    // Without leading zeros, a longer digit string is the larger number; equal lengths compare by
    // characters. For example, "2.1.10" beats "2.1.9" because "10" is longer than "9".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = QString::compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

int compareDotted(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? numberOf(pa[i]) : QString();
        const QString y = i < pb.size() ? numberOf(pb[i]) : QString();
        if (const int c = compareNumbers(x, y))
            return c;
    }
    return 0;
}

QString bundleShortVersion()
{
    const QString v = QCoreApplication::applicationVersion();
    // An unset application version falls back to "2.0.0".
    return v.isEmpty() ? QStringLiteral("2.0.0") : v;
}

} // namespace version
