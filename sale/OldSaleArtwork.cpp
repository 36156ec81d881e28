/*
 * Draws the earlier sale screens' images in code rather than loading files. image() checks the
 * size, matches the name against a fixed set and passes a drawing lambda to pos::renderArtwork,
 * which returns the pixmap. The anonymous helpers share the painting. roundedFill lays a vertical
 * two-colour gradient in a rounded rectangle, keyBackground and functionIcon draw the keyboard
 * keys and their icons, and promptFrame draws one card-prompt frame. Each lambda captures only the
 * flags it needs (pressed, top edge, frame number, middle key), so a picture depends only on its
 * name and the rectangle it is given.
 */
#include "OldSaleArtwork.h"

#include <Artwork.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace OldSaleArtwork {

namespace {

// The gradient runs from top-left to bottom-left, so the colour changes only vertically. The pen
// is cleared so the fill has no outline, and the gradient brush stays set, which is why callers
// set their own brush before drawing again.
void roundedFill(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, qreal radius)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

// One frame of the card prompt: the reader stands still, the card moves down
// through its slot and back up again over the five frames.
void promptFrame(QPainter& p, const QRectF& r, int frame)
{
    const qreal w = r.width(), h = r.height();
    // The reader never moves: it covers the middle 44% of the width and the height from 0.42h to
    // 0.96h.
    const QRectF reader(w * 0.28, h * 0.42, w * 0.44, h * 0.54);
    // The card: x-offset by frame, then drawn behind the reader's top.
    static const qreal drop[] = {0.0, 0.10, 0.20, 0.10, 0.0};
    // Frames 1 to 5 index drop[0] to drop[4]. Frame 3 puts the card's top at h*(0.04+0.20)=0.24h
    // and its bottom at 0.64h, well below the reader's top at 0.42h. Frames 1 and 5 both sit at
    // 0.04h, so the motion loops without a jump.
    const QRectF card(w * 0.18, h * (0.04 + drop[(frame - 1) % 5]), w * 0.64, h * 0.40);
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, QColor(0, 122, 204));
    g.setColorAt(1, QColor(0, 82, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(card, 8, 8);
    p.setBrush(QColor(236, 200, 96));
    // A gold chip 14 points in from the card's left edge and 35% of the way down.
    p.drawRoundedRect(QRectF(card.left() + 14, card.top() + card.height() * 0.35, 22, 16), 3, 3);
    p.setBrush(QColor(255, 255, 255, 200));
    // Four light stripes along the card's bottom, each 16 wide and 22 apart.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(card.left() + 14 + i * 22, card.bottom() - 14, 16, 5), 2, 2);
    // The reader is painted after the card, so it covers whatever part of the card has gone below
    // 0.42h.
    roundedFill(p, reader, QColor(80, 86, 94), QColor(48, 52, 58), 10);
    p.setBrush(QColor(20, 20, 20));
    // A dark strip 4 high across the reader's top forms the slot.
    p.drawRect(QRectF(reader.left() + 8, reader.top() + 4, reader.width() - 16, 4));
    p.setBrush(QColor(120, 200, 255));
    p.drawRoundedRect(QRectF(reader.left() + 10, reader.top() + 16, reader.width() - 20, reader.height() * 0.22), 3, 3);
    p.setBrush(QColor(200, 200, 200));
    // A 3x3 grid of key dots: columns step by (reader width - 24)/3, rows by 11.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QRectF(reader.left() + 12 + col * (reader.width() - 24) / 3.0,
                                 reader.top() + reader.height() * 0.48 + row * 11, 8, 8));
    // Motion marks beside the card.
    p.setPen(QPen(QColor(0, 92, 162, 140), 2, Qt::SolidLine, Qt::RoundCap));
    // The marks are centred on the card's centre, so they move up and down with the card from
    // frame to frame.
    const qreal y = card.center().y();
    p.drawLine(QPointF(w * 0.08, y - 10), QPointF(w * 0.08, y + 10));
    p.drawLine(QPointF(w * 0.92, y - 10), QPointF(w * 0.92, y + 10));
}

void keyBackground(QPainter& p, const QRectF& r, bool middle)
{
    // Insetting by half a pixel puts the 1-pixel outline drawn below on pixel centres inside the
    // image. The middle key ("number_5_bg.png") gets a whiter, bluish gradient.
    roundedFill(p, r.adjusted(0.5, 0.5, -0.5, -0.5), middle ? QColor(255, 255, 255) : QColor(252, 252, 252),
                middle ? QColor(226, 232, 240) : QColor(232, 232, 232), 6);
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void functionIcon(QPainter& p, const QRectF& r, const QString& name)
{
    const QPointF c = r.center();
    // s is 32% of the shorter side and scales every icon. A 60x40 rectangle gives s=12.8 and a pen
    // width of max(1.5, 3.2)=3.2.
    const qreal s = std::min(r.width(), r.height()) * 0.32;
    QPen pen(QColor(60, 60, 60), std::max(1.5, s / 4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Any name that matches none of the three branches gets the tick. image() sends only
    // "function_confirm.png" down that path.
    if (name == QLatin1String("function_cancel.png")) {
        // Clear: a circled cross.
        p.drawEllipse(c, s, s);
        p.drawLine(c + QPointF(-s / 2, -s / 2), c + QPointF(s / 2, s / 2));
        p.drawLine(c + QPointF(-s / 2, s / 2), c + QPointF(s / 2, -s / 2));
    } else if (name == QLatin1String("function_correct.png")) {
        // Back one character: a left-pointing key cap.
        QPainterPath path;
        // The cap has a point 1.3s left of centre, a body reaching 1.3s right and a height of
        // 1.6s.
        path.moveTo(c.x() - s * 1.3, c.y());
        path.lineTo(c.x() - s * 0.6, c.y() - s * 0.8);
        path.lineTo(c.x() + s * 1.3, c.y() - s * 0.8);
        path.lineTo(c.x() + s * 1.3, c.y() + s * 0.8);
        path.lineTo(c.x() - s * 0.6, c.y() + s * 0.8);
        path.closeSubpath();
        p.drawPath(path);
        // A small cross inside the cap, just right of centre.
        p.drawLine(c + QPointF(0, -s / 3), c + QPointF(s * 0.66, s / 3));
        p.drawLine(c + QPointF(0, s / 3), c + QPointF(s * 0.66, -s / 3));
    } else if (name == QLatin1String("closetext")) {
        // Close the keyboard: a keyboard with a down arrow.
        p.drawRoundedRect(QRectF(c.x() - s * 1.2, c.y() - s, s * 2.4, s * 1.3), 3, 3);
        // Three key dots 0.6s apart across the top of the keyboard outline.
        for (int i = 0; i < 3; ++i)
            p.drawPoint(QPointF(c.x() - s * 0.6 + i * s * 0.6, c.y() - s * 0.45));
        p.drawLine(QPointF(c.x() - s * 0.4, c.y() + s * 0.6), QPointF(c.x(), c.y() + s));
        p.drawLine(QPointF(c.x() + s * 0.4, c.y() + s * 0.6), QPointF(c.x(), c.y() + s));
    } else {
        // Confirm: a tick.
        pen.setColor(QColor(0, 140, 70));
        p.setPen(pen);
        p.drawLine(c + QPointF(-s, 0), c + QPointF(-s / 3, s * 0.7));
        p.drawLine(c + QPointF(-s / 3, s * 0.7), c + QPointF(s, -s * 0.7));
    }
}

} // namespace

QPixmap image(const QString& name, QSize size)
{
    // An empty size returns a null pixmap before any drawing, as an unknown name does at the end.
    if (size.isEmpty())
        return QPixmap();
    // The names must match exactly, spelling included.
    if (name == QLatin1String("buttonNormal") || name == QLatin1String("buttonHignlight")) {
        const bool down = name == QLatin1String("buttonHignlight");
        return pos::renderArtwork(size, [down](QPainter& p, const QRectF& r) {
            roundedFill(p, r, down ? QColor(0, 72, 130) : QColor(20, 120, 200), down ? QColor(0, 60, 110) : QColor(0, 92, 162),
                        6);
        });
    }
    // "s0" plus one character. digitValue() gives -1 for a non-digit, so the range test rejects
    // "s0x" as well as "s00" and "s06".
    if (name.size() == 3 && name.startsWith(QLatin1String("s0"))) {
        const int frame = name.at(2).digitValue();
        if (frame < 1 || frame > 5)
            return QPixmap();
        return pos::renderArtwork(size, [frame](QPainter& p, const QRectF& r) { promptFrame(p, r, frame); });
    }
    if (name == QLatin1String("backArrow")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The chevron is 60% of the image height and points left about the centre.
            const qreal h = r.height() * 0.6;
            const QPointF c = r.center();
            p.drawLine(QPointF(c.x() + h / 4, c.y() - h / 2), QPointF(c.x() - h / 4, c.y()));
            p.drawLine(QPointF(c.x() - h / 4, c.y()), QPointF(c.x() + h / 4, c.y() + h / 2));
        });
    }
    if (name == QLatin1String("shanghuabian") || name == QLatin1String("xiahuabian")) {
        // The panel's scalloped edges, in the panel's blue.
        const bool top = name == QLatin1String("shanghuabian");
        return pos::renderArtwork(size, [top](QPainter& p, const QRectF& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(46, 165, 218));
            // Each scallop is 2h wide with radius h. A 100x10 image gives five scallops. Arcs go
            // on while x < width, so the last one may run past the right edge and be clipped.
            const qreal d = r.height() * 2;
            QPainterPath path;
            // The top edge starts at the bottom-left and arcs up to y=0 and back down. The bottom
            // edge centres its arcs on y=0, so they hang down to y=h.
            if (top) {
                path.moveTo(0, r.height());
                for (qreal x = 0; x < r.width(); x += d)
                    path.arcTo(QRectF(x, 0, d, d), 180, -180);
                path.lineTo(r.width(), r.height());
            } else {
                path.moveTo(0, 0);
                for (qreal x = 0; x < r.width(); x += d)
                    path.arcTo(QRectF(x, -d / 2, d, d), 180, 180);
                path.lineTo(r.width(), 0);
            }
            path.closeSubpath();
            p.drawPath(path);
        });
    }
    if (name == QLatin1String("cardicon")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            // The card outline is inset 15% top and bottom. Its stripe starts 25% down and is 20%
            // tall.
            const QRectF c = r.adjusted(1, r.height() * 0.15, -1, -r.height() * 0.15);
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(c, 3, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(c.left(), c.top() + c.height() * 0.25, c.width(), c.height() * 0.2));
        });
    }
    if (name == QLatin1String("tishi")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(Qt::NoBrush);
            const QRectF c = r.adjusted(1.5, 1.5, -1.5, -1.5);
            p.drawEllipse(c);
            QFont f = p.font();
            // The "!" is sized at 70% of the image height and centred in the circle.
            f.setPixelSize(int(r.height() * 0.7));
            f.setBold(true);
            p.setFont(f);
            p.drawText(c, Qt::AlignCenter, QStringLiteral("!"));
        });
    }
    if (name == QLatin1String("number_normal_bg.png") || name == QLatin1String("number_5_bg.png")
        || name == QLatin1String("function_normal_bg.png")) {
        // The three key backgrounds share one lambda. The function key gets a greyer gradient and
        // its own outline, and the digit keys go to keyBackground.
        const bool middle = name == QLatin1String("number_5_bg.png");
        const bool function = name == QLatin1String("function_normal_bg.png");
        return pos::renderArtwork(size, [middle, function](QPainter& p, const QRectF& r) {
            if (function) {
                roundedFill(p, r.adjusted(0.5, 0.5, -0.5, -0.5), QColor(214, 219, 226), QColor(190, 196, 204), 6);
                p.setPen(QPen(QColor(160, 160, 160), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            } else {
                keyBackground(p, r, middle);
            }
        });
    }
    if (name == QLatin1String("function_cancel.png") || name == QLatin1String("function_correct.png")
        || name == QLatin1String("closetext") || name == QLatin1String("function_confirm.png")) {
        // name is captured by value, so the lambda keeps its own copy for functionIcon.
        return pos::renderArtwork(size, [name](QPainter& p, const QRectF& r) { functionIcon(p, r, name); });
    }
    if (name == QLatin1String("keyboard_bg.png")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            // A radius of 0 makes a plain gradient rectangle.
            roundedFill(p, r, QColor(206, 212, 218), QColor(186, 192, 200), 0);
        });
    }
    if (name == QLatin1String("pwd_hold") || name == QLatin1String("pwd_hold_on")) {
        const bool on = name == QLatin1String("pwd_hold_on");
        return pos::renderArtwork(size, [on](QPainter& p, const QRectF& r) {
            p.setPen(QPen(QColor(150, 150, 150), 1));
            p.setBrush(Qt::white);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                // The dot's diameter is 30% of the shorter side. A 40x40 box gives a 12-point dot,
                // radius 6.
                const qreal d = std::min(r.width(), r.height()) * 0.3;
                p.drawEllipse(r.center(), d / 2, d / 2);
            }
        });
    }
    // Names outside the set give a null pixmap.
    return QPixmap();
}

} // namespace OldSaleArtwork
