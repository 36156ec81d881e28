/*
 * Draws the sale screens' images in code instead of loading files. image() matches a name to one
 * drawing function and hands it to render(), which makes a transparent pixmap at twice the point
 * size and lets the function paint in point coordinates. swiping and insert build their pictures
 * from smaller pieces (reader, bankCard, arrow). The painter keeps its pen and brush from one call
 * to the next, so each piece sets the ones it needs, and insert saves and restores them around the
 * card.
 */
#include "SaleArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QRectF&)>;

QPixmap render(QSize size, const Draw& draw)
{
    // The pixmap is twice as many pixels each way. With the ratio set on the next line, the
    // painter still works in points: a 40×30 request gives an 80×60 pixmap that is drawn at 40×30.
    QPixmap pm(size * 2);
    pm.setDevicePixelRatio(2.0);
    // A new QPixmap's contents are undefined, so the fill is what makes the space around the
    // artwork transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

// The delete key: a left-pointing key cap with a cross.
void deleteKey(QPainter& p, const QRectF& r)
{
    // Fits a 1.4:1 key cap into r and leaves a 20% margin. For r of 70×40: min(40, 70/1.4 = 50) =
    // 40, so h = 32 and w = 44.8.
    const qreal h = std::min(r.height(), r.width() / 1.4) * 0.8;
    const qreal w = h * 1.4;
    const QRectF b(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
    QPainterPath path;
    // Starts at the point on the left at mid-height. The slanted edges reach full height 0.45·h in
    // from the left, and the body is then a rectangle out to the right edge.
    path.moveTo(b.left(), b.center().y());
    path.lineTo(b.left() + h * 0.45, b.top());
    path.lineTo(b.right(), b.top());
    path.lineTo(b.right(), b.bottom());
    path.lineTo(b.left() + h * 0.45, b.bottom());
    path.closeSubpath();
    QPen pen(Qt::white, h * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The cross is centred in the rectangular body, not in the whole cap. With h 32 and w 44.8:
    // 14.4 + (44.8 − 14.4)/2 = 29.6 from the left, with arms of s = 5.76.
    const QPointF c(b.left() + h * 0.45 + (w - h * 0.45) / 2, b.center().y());
    const qreal s = h * 0.18;
    p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
    p.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
}

// A bank card seen from the front.
void bankCard(QPainter& p, const QRectF& c, bool chip)
{
    QLinearGradient g(c.topLeft(), c.bottomRight());
    g.setColorAt(0, QColor(0, 122, 204));
    g.setColorAt(1, QColor(0, 82, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The corner radius scales with the card at 6% of its width.
    p.drawRoundedRect(c, c.width() * 0.06, c.width() * 0.06);
    // A chip card gets a gold chip split into four by two lines. Any other card gets a dark
    // magnetic stripe across its full width, 16% down and 20% tall.
    if (chip) {
        const QRectF chipRect(c.left() + c.width() * 0.12, c.top() + c.height() * 0.32, c.width() * 0.18, c.height() * 0.24);
        p.setBrush(QColor(236, 200, 96));
        p.drawRoundedRect(chipRect, 3, 3);
        p.setPen(QPen(QColor(170, 130, 40), 1));
        p.drawLine(QPointF(chipRect.left(), chipRect.center().y()), QPointF(chipRect.right(), chipRect.center().y()));
        p.drawLine(QPointF(chipRect.center().x(), chipRect.top()), QPointF(chipRect.center().x(), chipRect.bottom()));
        // Clears the pen so the number blocks below are drawn without outlines.
        p.setPen(Qt::NoPen);
    } else {
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(c.left(), c.top() + c.height() * 0.16, c.width(), c.height() * 0.2));
    }
    p.setBrush(QColor(255, 255, 255, 200));
    // Four blocks start at 12%, 32%, 52% and 72% of the width, each 15% wide, so the last ends at
    // 87%.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(c.left() + c.width() * (0.12 + i * 0.2), c.top() + c.height() * 0.7,
                                 c.width() * 0.15, c.height() * 0.08), 2, 2);
}

// The reader as a rounded block.
void reader(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 66, 74));
    p.drawRoundedRect(r, r.width() * 0.12, r.width() * 0.12);
    p.setBrush(QColor(120, 200, 255));
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.12, r.width() * 0.7, r.height() * 0.28), 3, 3);
    p.setBrush(QColor(200, 204, 210));
    // A 3×3 keypad. Columns start at 20%, 42% and 64% of the width, rows at 50%, 64% and 78% of
    // the height, and each key is 13% of the width wide and 70% of that tall.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QRectF(r.left() + r.width() * (0.2 + col * 0.22), r.top() + r.height() * (0.5 + row * 0.14),
                                 r.width() * 0.13, r.width() * 0.13 * 0.7));
}

void arrow(QPainter& p, QPointF from, QPointF to)
{
    QPen pen(QColor(0, 122, 255), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(from, to);
    // l runs back from the tip. Its angle points along the shaft away from the tip, so rotating a
    // copy by ±30° gives the two barbs, each 10 points long.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(10);
    a.setAngle(l.angle() + 30);
    p.drawLine(a);
    a.setAngle(l.angle() - 30);
    p.drawLine(a);
}

void swiping(QPainter& p, const QRectF& r)
{
    // A card travelling left to right through the reader's slot.
    const QRectF rd(r.left() + r.width() * 0.58, r.top() + r.height() * 0.22, r.width() * 0.3, r.height() * 0.72);
    // The reader goes down first so that the slot strip and the card are painted over it.
    reader(p, rd);
    p.setBrush(QColor(40, 44, 50));
    p.setPen(Qt::NoPen);
    // A dark strip across 92% of the width, from 20% to 24% of the height, is the slot the card
    // runs through.
    p.drawRect(QRectF(r.left() + r.width() * 0.04, r.top() + r.height() * 0.2, r.width() * 0.92, r.height() * 0.04));
    bankCard(p, QRectF(r.left() + r.width() * 0.06, r.top() + r.height() * 0.02, r.width() * 0.46, r.height() * 0.42), false);
    arrow(p, QPointF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.6),
          QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.6));
}

void insert(QPainter& p, const QRectF& r)
{
    // A chip card going down into the reader's slot, chip first.
    const QRectF rd(r.left() + r.width() * 0.12, r.top() + r.height() * 0.5, r.width() * 0.76, r.height() * 0.48);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 66, 74));
    // Draws its own reader body here instead of calling reader(): a body with a slot near its top
    // edge and a screen band, but no keypad.
    p.drawRoundedRect(rd, 10, 10);
    p.setBrush(QColor(30, 32, 36));
    p.drawRoundedRect(QRectF(rd.left() + rd.width() * 0.1, rd.top() + 4, rd.width() * 0.8, 6), 3, 3);
    p.setBrush(QColor(120, 200, 255));
    p.drawRoundedRect(QRectF(rd.left() + rd.width() * 0.2, rd.top() + rd.height() * 0.3, rd.width() * 0.6, rd.height() * 0.25), 3, 3);
    // bankCard leaves its own pen and brush on the painter; save/restore keeps them from leaking
    // past the card.
    p.save();
    const QRectF card(r.left() + r.width() * 0.2, r.top() + r.height() * 0.02, r.width() * 0.6, r.height() * 0.5);
    bankCard(p, card, true);
    p.restore();
    arrow(p, QPointF(r.right() - r.width() * 0.06, r.top() + r.height() * 0.05),
          QPointF(r.right() - r.width() * 0.06, r.top() + r.height() * 0.42));
}

void groupLine(QPainter& p, const QRectF& r)
{
    // The dashed line is as thick as the rect is tall, but never thinner than 0.5 point.
    QPen pen(QColor(189, 189, 189), std::max<qreal>(0.5, r.height()), Qt::DashLine);
    p.setPen(pen);
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

void infoButton(QPainter& p, const QRectF& r)
{
    // A one-point inset keeps the antialiased edge of the circle inside the pixmap.
    const QRectF c = r.adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 92, 162));
    p.drawEllipse(c);
    p.setBrush(Qt::white);
    const qreal s = c.width();
    // An "i" in white: a dot 14% of the width across, 20% down, over a bar 12% wide from 42% to
    // 80% of the height.
    p.drawEllipse(QRectF(c.center().x() - s * 0.07, c.top() + s * 0.2, s * 0.14, s * 0.14));
    p.drawRoundedRect(QRectF(c.center().x() - s * 0.06, c.top() + s * 0.42, s * 0.12, s * 0.38), 2, 2);
}

} // namespace

namespace SaleArtwork {

QPixmap image(const QString& name, QSize size)
{
    // The names are compared exactly and case-sensitively. Any other name, an empty one included,
    // falls through to a null pixmap.
    if (name == QLatin1String("btn_del"))
        return render(size, deleteKey);
    if (name == QLatin1String("img_swiping"))
        return render(size, swiping);
    if (name == QLatin1String("img_insert"))
        return render(size, insert);
    if (name == QLatin1String("img_groupLine"))
        return render(size, groupLine);
    if (name == QLatin1String("img_sign"))
        return render(size, infoButton);
    return {};
}

} // namespace SaleArtwork
