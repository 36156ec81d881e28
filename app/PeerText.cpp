/*
 * Prepares peer-supplied text for display: a missing value gives a fallback, long text is cut by
 * character count, and a label's text is elided to its width.
 */
#include "PeerText.h"

#include <QFontMetrics>
#include <QLabel>

namespace peertext {

QString cut(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Counts UTF-16 units, and the ellipsis comes on top, so a 501-unit text cut at 500 returns
    // 501 units, or 500 when unit 499 is a high surrogate.
    int end = maxChars;
    // A surrogate pair stays whole.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("…");
}

bool holdsNoValue(const QString& text)
{
    return text.trimmed().isEmpty() || text == QLatin1String("(null)") || text == QLatin1String("<null>");
}

QString shown(const QString& text, const QString& fallback)
{
    return holdsNoValue(text) ? fallback : cut(text);
}

void setElidedText(QLabel* label, const QString& text)
{
    if (!label)
        return;
    const QString bounded = cut(text);
    label->ensurePolished(); // the style sheet's font decides the width
    const QString elided = label->fontMetrics().elidedText(bounded, Qt::ElideRight, label->contentsRect().width());
    label->setText(elided);
    // The tooltip carries the cut text only when eliding shortened it.
    label->setToolTip(elided == bounded ? QString() : bounded);
}

} // namespace peertext
