/*
 * Draws the result screens' named pictures with QPainter into a pixmap twice the requested size at
 * device pixel ratio 2, so each shape is laid out in point coordinates. It also builds push
 * buttons whose colours come from a style sheet.
 */
#include "ResultArtwork.h"
#include "ImageUtil.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace ResultArtwork {

QPixmap image(const QString& name, QSize size)
{
    // An empty size returns a null pixmap before anything is allocated. An unknown name also
    // returns a null pixmap, but only after the canvas has been made.
    if (size.isEmpty())
        return QPixmap();
    QPixmap pm(size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    if (name == QLatin1String("img_line")) {
        // The torn bottom edge of a paper slip: a row of white half-circles.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const double d = 10;
        p.drawRect(QRectF(0, 0, r.width(), r.height() / 3));
        // Circles of diameter 10 are centred on the lower edge of the band, one every 10 points.
        // For width 35 they start at x 0, 10, 20 and 30, and the last one runs past the right
        // edge.
        for (double x = 0; x < r.width(); x += d)
            p.drawEllipse(QRectF(x, r.height() / 3 - d / 2, d, d));
    } else if (name == QLatin1String("xuxian")) {
        QPen pen(QColor(200, 200, 200), 1, Qt::DashLine);
        p.setPen(pen);
        p.drawLine(QPointF(0, r.height() / 2), QPointF(r.width(), r.height() / 2));
    } else if (name == QLatin1String("img_swippedCard")) {
        // A bank card seen from the front, with a camera mark.
        QRectF card = r.adjusted(8, 8, -8, -8);
        p.setPen(QPen(QColor(0, 92, 162), 2));
        p.setBrush(QColor(230, 241, 250));
        p.drawRoundedRect(card, 12, 12);
        p.setBrush(QColor(214, 178, 90));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(card.left() + 20, card.top() + 30, 36, 26), 4, 4);
        p.setBrush(QColor(0, 92, 162, 60));
        p.drawRect(QRectF(card.left() + 20, card.bottom() - 44, card.width() - 40, 14));
        p.setPen(QPen(QColor(0, 92, 162), 2));
        p.setBrush(Qt::NoBrush);
        const QPointF c = card.center();
        p.drawRoundedRect(QRectF(c.x() - 22, c.y() - 14, 44, 30), 5, 5);
        p.drawEllipse(c + QPointF(0, 1), 8, 8);
    } else if (name == QLatin1String("payfail")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(r);
        // For a 40-point image the stroke is 5 wide and m is 12, so the two strokes run from
        // (12,12) to (28,28) and from (28,12) to (12,28).
        p.setPen(QPen(Qt::white, std::max(1.5, r.width() / 8)));
        const double m = r.width() * 0.3;
        p.drawLine(QPointF(m, m), QPointF(r.width() - m, r.height() - m));
        p.drawLine(QPointF(r.width() - m, m), QPointF(m, r.height() - m));
    } else {
        return QPixmap();
    }
    return pm;
}

QPushButton* solidButton(const QString& title, const QColor& background, const QColor& text, int fontPx,
                         QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    const QImage bg = ImageUtil::buttonImageFromColor(background, QRectF(0, 0, 10, 10));
    // The colour is read back from the centre pixel of the helper's 10×10 image. The given colour
    // is used instead when that image is null.
    const QColor c = bg.isNull() ? background : bg.pixelColor(5, 5);
    // The three-argument arg fills %1 to %3, then arg(fontPx) fills the one left, %4. The pressed
    // and disabled states use the colour darkened by 115.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:4px;font-size:%4px}"
                                    "QPushButton:pressed{background:%3}"
                                    "QPushButton:disabled{background:%3;color:rgb(220,220,220)}")
                         .arg(c.name(), text.name(), c.darker(115).name())
                         .arg(fontPx));
    return b;
}

} // namespace ResultArtwork
