/*
 * Holds the look helpers the earlier sale screens share. Amounts travel as strings of cents:
 * centsOf reads such a string into an integer, and yuanText passes that integer to
 * money::formatCents, so no floating point is involved. fitText and frame work through style
 * sheets. imageButton returns a PictureButton, which repaints its OldSaleArtwork background at its
 * current size on every paint.
 */
#include "OldSaleLook.h"
#include "OldSaleArtwork.h"

#include <Money.h>

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace oldsale {

namespace {
// A push button drawing one of two background pictures under its title.
class PictureButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A pressed or checked button shows the darker "buttonHignlight" picture.
        const QString name = isDown() || isChecked() ? QStringLiteral("buttonHignlight") : QStringLiteral("buttonNormal");
        p.drawPixmap(rect(), OldSaleArtwork::image(name, size()));
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};
} // namespace

qint64 centsOf(const QString& text)
{
    qint64 cents = 0;
    int taken = 0;
    for (QChar c : text) {
        // Reading stops at the first non-digit or after 15 digits. "12a9" gives 12, and a 20-digit
        // text keeps only its first 15. Fifteen digits stay well below the qint64 limit.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || taken == 15)
            break;
        cents = cents * 10 + (c.unicode() - '0');
        ++taken;
    }
    return cents;
}

QString yuanText(const QString& centsText)
{
    return money::formatCents(centsOf(centsText));
}

void fitText(QLabel* label, const QString& text, int px, int minPx, const QString& css)
{
    label->setText(text);
    int size = px;
    // Sizes are tried from px downward. When nothing fits, the loop ends at minPx without testing
    // it: with 16 and 11, sizes 16 to 12 are tried and 11 is used.
    for (; size > minPx; --size) {
        QFont f = label->font();
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= label->width())
            break;
    }
    // The font-size comes after the caller's css, so it overrides any font-size given there.
    label->setStyleSheet(QStringLiteral("%1;background:transparent;font-size:%2px").arg(css).arg(size));
}

QPushButton* imageButton(const QString& title, int fontPx, QWidget* parent)
{
    auto* b = new PictureButton(title, parent);
    QFont f = b->font();
    f.setPixelSize(fontPx);
    b->setFont(f);
    return b;
}

void frame(QWidget* w, const QString& colour, int width, int radius)
{
    // The rule targets the widget by its object name, so it does not reach child widgets. An
    // unnamed widget is given "framed". WA_StyledBackground lets a plain QWidget draw the border.
    const QString name = w->objectName().isEmpty() ? QStringLiteral("framed") : w->objectName();
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground, true);
    // The rule is appended, so any earlier style on the widget is kept.
    w->setStyleSheet(w->styleSheet()
                     + QStringLiteral("#%1{border:%2px solid %3;border-radius:%4px}").arg(name).arg(width).arg(colour).arg(radius));
}

} // namespace oldsale
