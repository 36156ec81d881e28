/*
 * Wraps Qt string and font calls for the forms, turning a missing or blank value into a plain
 * empty text and measuring wrapped text.
 */
#include "StringExtension.h"

#include <QFontMetricsF>
#include <limits>

namespace StringExtension {

QString trim(const QString& text) { return text.trimmed(); }

bool isEmpty(const QString& text) { return text.size() == 0; }

QString filterString(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("");
    const QString text = value.toString();
    // Only the check is trimmed; " a " comes back unchanged.
    if (trim(text).isEmpty())
        return QStringLiteral("");
    return text;
}

QSizeF sizeWithFont(const QString& text, const QFont& font, double maxW)
{
    const QFontMetricsF fm(font);
    // Caps the wrap width so that the unlimited overload, which passes the largest double, still
    // gives a finite rectangle; 1e7 also serves as the unlimited height.
    const double w = std::min(maxW, 1e7);
    const QRectF br = fm.boundingRect(QRectF(0, 0, w, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return br.size();
}

QSizeF sizeWithFont(const QString& text, const QFont& font)
{
    return sizeWithFont(text, font, std::numeric_limits<double>::max());
}

} // namespace StringExtension
