/*
 * Draws the app's named images with QPainter instead of loading them from files. image() first
 * looks the name up in a table of nine coloured tiles, then tries a few fixed names, and passes a
 * drawing lambda to pos::renderArtwork at the requested size. A tile is a gradient disc from
 * badge() with a white glyph drawn on top by one of the glyph functions; the logo reuses badge()
 * and card(). Glyph coordinates are fractions of the rectangle's width, or of its smaller side for
 * handset and bell, so one function serves any size. An empty size or an unknown name gives a null
 * pixmap.
 */
#include "AppArtwork.h"
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

// kBlue outlines and fills the login check box; kDeepBlue is the lower colour of the logo disc and
// the colour of the logo title.
const QColor kBlue(0, 131, 210);
const QColor kDeepBlue(0, 92, 162);

// A round badge in the tile's colour; the glyph is drawn in white inside `inner`.
void badge(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    // The gradient runs from the top edge of r to its bottom edge, so `top` shows at the upper rim
    // of the disc and `bottom` at the lower rim.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // No pen, so the disc has no outline. The pen and brush set here stay on the painter after it
    // returns, which is why every glyph sets its own before drawing.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
}

// Round caps and joins give rounded ends and corners to the stroked glyphs (tick, arrow, calendar
// pegs). Callers pass `w` as a fraction of the tile width.
QPen whitePen(qreal w)
{
    QPen pen(Qt::white, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void card(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    // The card body is centred across the tile. At s = 100 it is (22, 32, 56, 38), with 22 units
    // of margin on each side.
    QRectF c(r.left() + s * 0.22, r.top() + s * 0.32, s * 0.56, s * 0.38);
    p.setPen(whitePen(s * 0.045));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(c, s * 0.05, s * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A filled stripe that starts 22% down the card and is 18% of its height tall.
    p.drawRect(QRectF(c.left(), c.top() + c.height() * 0.22, c.width(), c.height() * 0.18));
    // A small bar in the lower left of the card. Its corner radius is a fixed 1 unit and does not
    // scale with the tile.
    p.drawRoundedRect(QRectF(c.left() + c.width() * 0.12, c.top() + c.height() * 0.62, c.width() * 0.3, c.height() * 0.14), 1, 1);
}

void coins(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    p.setPen(whitePen(s * 0.045));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.left() + s * 0.5, r.top() + s * 0.5), s * 0.24, s * 0.24);
    QFont f = p.font();
    // The pixel size is truncated by int(): at s = 40 the size is 12 px. The font change stays on
    // the painter for the rest of this drawing.
    f.setPixelSize(int(s * 0.3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text is centred in the whole tile, so it shares its centre with the ring drawn above.
    p.drawText(r, Qt::AlignCenter, QStringLiteral("¥"));
}

void clipboard(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    QRectF b(r.left() + s * 0.3, r.top() + s * 0.24, s * 0.4, s * 0.52);
    p.setPen(whitePen(s * 0.045));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(b, s * 0.04, s * 0.04);
    // A second stroke along the top edge, inset 0.1 s from each corner.
    p.drawLine(QPointF(b.left() + s * 0.1, b.top()), QPointF(b.right() - s * 0.1, b.top()));
    QPainterPath tick;
    // Qt's y axis points down, so +0.09 puts the tick's middle point below the start and -0.09
    // puts its end above it.
    tick.moveTo(b.left() + s * 0.08, b.center().y());
    tick.lineTo(b.left() + s * 0.17, b.center().y() + s * 0.09);
    tick.lineTo(b.right() - s * 0.07, b.center().y() - s * 0.09);
    p.drawPath(tick);
}

void person(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The head is a filled circle centred 38% down the tile, with a radius of 12% of the width.
    p.drawEllipse(QPointF(r.center().x(), r.top() + s * 0.38), s * 0.12, s * 0.12);
    QPainterPath body;
    body.moveTo(r.left() + s * 0.27, r.top() + s * 0.76);
    // Both control points sit at 52% height, so the curve arches up between the two lower corners.
    // closeSubpath then adds a flat base to form the shoulders.
    body.cubicTo(r.left() + s * 0.27, r.top() + s * 0.52, r.right() - s * 0.27, r.top() + s * 0.52, r.right() - s * 0.27,
                 r.top() + s * 0.76);
    body.closeSubpath();
    p.drawPath(body);
}

void magnifier(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    p.setPen(whitePen(s * 0.05));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.left() + s * 0.45, r.top() + s * 0.45), s * 0.16, s * 0.16);
    // Along the diagonal, the ring reaches 0.45 + 0.16/√2 ≈ 0.563 of s. The handle starting at
    // 0.57 therefore begins just outside the ring.
    p.drawLine(QPointF(r.left() + s * 0.57, r.top() + s * 0.57), QPointF(r.left() + s * 0.72, r.top() + s * 0.72));
}

void listArrow(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    p.setPen(whitePen(s * 0.045));
    // Three bars at 34%, 47% and 60% of the tile height.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(r.left() + s * 0.27, r.top() + s * (0.34 + i * 0.13)),
                   QPointF(r.left() + s * 0.55, r.top() + s * (0.34 + i * 0.13)));
    QPainterPath arrow;
    arrow.moveTo(r.left() + s * 0.66, r.top() + s * 0.3);
    arrow.lineTo(r.left() + s * 0.66, r.top() + s * 0.7);
    // moveTo starts a new subpath, so the arrow head is not joined to the top of the shaft. Its
    // tip meets the shaft's lower end at (0.66, 0.7).
    arrow.moveTo(r.left() + s * 0.58, r.top() + s * 0.6);
    arrow.lineTo(r.left() + s * 0.66, r.top() + s * 0.7);
    arrow.lineTo(r.left() + s * 0.74, r.top() + s * 0.6);
    p.drawPath(arrow);
}

void calendar(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    QRectF c(r.left() + s * 0.25, r.top() + s * 0.28, s * 0.5, s * 0.46);
    p.setPen(whitePen(s * 0.045));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(c, s * 0.04, s * 0.04);
    p.drawLine(QPointF(c.left(), c.top() + s * 0.12), QPointF(c.right(), c.top() + s * 0.12));
    // The two pegs straddle the calendar's top edge, from 0.05 s above it to 0.04 s below it.
    p.drawLine(QPointF(c.left() + s * 0.13, c.top() - s * 0.05), QPointF(c.left() + s * 0.13, c.top() + s * 0.04));
    p.drawLine(QPointF(c.right() - s * 0.13, c.top() - s * 0.05), QPointF(c.right() - s * 0.13, c.top() + s * 0.04));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A 2 × 3 grid of day squares. The columns start at 0.08, 0.21 and 0.34 s, so the last one
    // ends at 0.41 s, inside the 0.5 s width. The rows start at 0.19 and 0.31 s, so the lower row
    // ends at 0.37 s, inside the 0.46 s height.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(c.left() + s * (0.08 + col * 0.13), c.top() + s * (0.19 + row * 0.12), s * 0.07, s * 0.06));
}

void question(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    QFont f = p.font();
    f.setPixelSize(int(s * 0.5));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
}

void gear(QPainter& p, const QRectF& r)
{
    const qreal s = r.width();
    const QPointF c = r.center();
    QPainterPath path;
    const int teeth = 8;
    // Sixteen points placed every π/8 (22.5°) alternate between radius 0.27 s and 0.21 s. Joined,
    // they give an outline with eight points.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = i * M_PI / teeth;
        const qreal rad = (i % 2 == 0) ? s * 0.27 : s * 0.21;
        const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    // The centre circle lies inside the outline. With OddEvenFill, the overlap is counted twice,
    // so the hole is left unfilled.
    path.addEllipse(c, s * 0.09, s * 0.09);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void handset(QPainter& p, const QRectF& r, const QColor& color)
{
    // A square with side equal to the smaller side of r is centred in r, so a non-square rectangle
    // does not stretch the handset.
    const qreal s = qMin(r.width(), r.height());
    QPainterPath path;
    const qreal x = r.center().x() - s / 2, y = r.center().y() - s / 2;
    path.moveTo(x + s * 0.22, y + s * 0.12);
    path.lineTo(x + s * 0.38, y + s * 0.3);
    path.lineTo(x + s * 0.3, y + s * 0.42);
    path.cubicTo(x + s * 0.38, y + s * 0.56, x + s * 0.46, y + s * 0.64, x + s * 0.58, y + s * 0.7);
    path.lineTo(x + s * 0.7, y + s * 0.62);
    path.lineTo(x + s * 0.88, y + s * 0.78);
    path.cubicTo(x + s * 0.8, y + s * 0.92, x + s * 0.68, y + s * 0.94, x + s * 0.56, y + s * 0.88);
    path.cubicTo(x + s * 0.36, y + s * 0.78, x + s * 0.22, y + s * 0.64, x + s * 0.12, y + s * 0.44);
    path.cubicTo(x + s * 0.06, y + s * 0.32, x + s * 0.08, y + s * 0.2, x + s * 0.22, y + s * 0.12);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void bell(QPainter& p, const QRectF& r, bool dot)
{
    const qreal s = qMin(r.width(), r.height());
    const qreal x = r.center().x() - s / 2, y = r.center().y() - s / 2;
    QPainterPath path;
    // Three cubics run from the lower left, over the dome, to the lower right; closeSubpath adds
    // the straight rim.
    path.moveTo(x + s * 0.2, y + s * 0.72);
    path.cubicTo(x + s * 0.28, y + s * 0.62, x + s * 0.26, y + s * 0.5, x + s * 0.27, y + s * 0.42);
    path.cubicTo(x + s * 0.28, y + s * 0.24, x + s * 0.72, y + s * 0.24, x + s * 0.73, y + s * 0.42);
    path.cubicTo(x + s * 0.74, y + s * 0.5, x + s * 0.72, y + s * 0.62, x + s * 0.8, y + s * 0.72);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
    // The clapper hangs below the rim, and the knob sits on top of the dome.
    p.drawEllipse(QPointF(x + s * 0.5, y + s * 0.79), s * 0.07, s * 0.07);
    p.drawRoundedRect(QRectF(x + s * 0.46, y + s * 0.16, s * 0.08, s * 0.1), 1, 1);
    // The red dot is drawn last, so it covers the bell's upper right. Its white 0.04 s outline
    // separates it from the white bell.
    if (dot) {
        p.setBrush(QColor(240, 60, 50));
        p.setPen(QPen(Qt::white, s * 0.04));
        p.drawEllipse(QPointF(x + s * 0.76, y + s * 0.26), s * 0.13, s * 0.13);
    }
}

// One table entry: the UTF-8 name matched against the requested name, the two gradient colours for
// badge(), and the glyph drawn over the disc. Only two-argument glyphs fit this signature, so
// handset and bell are reached by name in image() instead.
struct Tile {
    const char* name;
    QColor top, bottom;
    void (*glyph)(QPainter&, const QRectF&);
};

const Tile kTiles[] = {
    {"我要收款", QColor(255, 153, 51), QColor(245, 110, 40), card},
    {"理财提现", QColor(255, 112, 112), QColor(235, 70, 80), coins},
    {"审核结果", QColor(72, 200, 150), QColor(30, 170, 120), clipboard},
    {"商户信息", QColor(80, 170, 250), QColor(30, 120, 220), person},
    {"交易查询", QColor(130, 140, 250), QColor(95, 100, 230), magnifier},
    {"提现查询", QColor(250, 190, 60), QColor(240, 150, 30), listArrow},
    {"结算查询", QColor(60, 200, 210), QColor(20, 160, 180), calendar},
    {"使用帮助", QColor(160, 200, 80), QColor(110, 170, 50), question},
    {"设置", QColor(150, 160, 175), QColor(110, 120, 140), gear},
};

} // namespace

namespace AppArtwork {

QPixmap image(const QString& name, QSize size)
{
    // QSize::isEmpty is true when either dimension is zero or negative, so nothing is drawn for
    // such sizes.
    if (size.isEmpty())
        return {};
    for (const Tile& t : kTiles) {
        // A linear search over the nine tiles that converts each stored name with fromUtf8 on
        // every comparison. The names are distinct, so at most one matches.
        if (name == QString::fromUtf8(t.name)) {
            // `t` refers to an element of the file-level array, so the captured reference stays
            // valid however long the lambda lives.
            return pos::renderArtwork(size, [&t](QPainter& p, const QRectF& r) {
                // The disc is inset by 1 unit on every side, while the glyph gets the full
                // rectangle, so its fractions are of the whole tile.
                badge(p, r.adjusted(1, 1, -1, -1), t.top, t.bottom);
                t.glyph(p, r);
            });
        }
    }
    if (name == QLatin1String("logo")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            const qreal h = r.height();
            // The mark is a square of side 0.8 h with a 0.1 h margin above. At h = 100 it is (0,
            // 10, 80, 80); the title box then starts at x = 90, y = 14, is 40 tall, and uses a 25
            // px font. The 15 px subtitle sits below it, from y = 54, 34 tall.
            QRectF mark(r.left(), r.top() + h * 0.1, h * 0.8, h * 0.8);
            badge(p, mark, QColor(30, 150, 230), kDeepBlue);
            card(p, mark);
            QFont f = p.font();
            f.setPixelSize(int(h * 0.25));
            f.setBold(true);
            p.setFont(f);
            p.setPen(kDeepBlue);
            const QRectF text(mark.right() + h * 0.1, r.top() + h * 0.14, r.width() - mark.width() - h * 0.1, h * 0.4);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("维塔ZMPOS"));
            f.setPixelSize(int(h * 0.15));
            f.setBold(false);
            p.setFont(f);
            p.setPen(QColor(90, 130, 170));
            p.drawText(QRectF(text.left(), text.bottom(), text.width(), h * 0.34), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("手机刷卡  随身收款"));
        });
    }
    // One drawing serves both check-box names; only the 选中 name is drawn ticked.
    if (name == QStringLiteral("登陆_选中") || name == QStringLiteral("登陆_空")) {
        const bool ticked = name == QStringLiteral("登陆_选中");
        return pos::renderArtwork(size, [ticked](QPainter& p, const QRectF& r) {
            const qreal s = qMin(r.width(), r.height());
            // The box is 84% of the smaller side, centred, with an 8% outline. It is filled blue
            // when ticked and white when not.
            QRectF box(r.center().x() - s * 0.42, r.center().y() - s * 0.42, s * 0.84, s * 0.84);
            p.setPen(QPen(kBlue, s * 0.08));
            p.setBrush(ticked ? kBlue : Qt::white);
            p.drawRoundedRect(box, s * 0.15, s * 0.15);
            if (ticked) {
                QPainterPath tick;
                tick.moveTo(box.left() + s * 0.18, box.center().y());
                tick.lineTo(box.left() + s * 0.36, box.center().y() + s * 0.18);
                tick.lineTo(box.right() - s * 0.16, box.center().y() - s * 0.2);
                p.setPen(whitePen(s * 0.11));
                p.setBrush(Qt::NoBrush);
                p.drawPath(tick);
            }
        });
    }
    if (name == QLatin1String("hot")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            QPainterPath tri;
            // The triangle covers the upper-right half of the rectangle: top left, top right,
            // bottom right.
            tri.moveTo(r.topLeft());
            tri.lineTo(r.topRight());
            tri.lineTo(r.bottomRight());
            tri.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(240, 60, 50));
            p.drawPath(tri);
            QFont f = p.font();
            f.setPixelSize(int(r.width() * 0.26));
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            // The origin moves to 64% across and 36% down, then rotates 45° so "HOT" runs along
            // the triangle's slant. The text box is centred on that origin.
            p.translate(r.left() + r.width() * 0.64, r.top() + r.height() * 0.36);
            p.rotate(45);
            p.drawText(QRectF(-r.width() * 0.5, -r.height() * 0.16, r.width(), r.height() * 0.32), Qt::AlignCenter,
                       QStringLiteral("HOT"));
        });
    }
    if (name == QStringLiteral("首页_电话"))
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) { handset(p, r, Qt::white); });
    if (name == QStringLiteral("消息提示") || name == QStringLiteral("消息提示_默认")) {
        // The 消息提示 name gets the red dot; 消息提示_默认 draws the bell without it.
        const bool dot = name == QStringLiteral("消息提示");
        return pos::renderArtwork(size, [dot](QPainter& p, const QRectF& r) { bell(p, r, dot); });
    }
    if (name == QLatin1String("nav_bg")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            // A vertical gradient from the darker blue at the top to the lighter blue at the
            // bottom.
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, QColor(0, 84, 150));
            g.setColorAt(1, QColor(0, 102, 178));
            p.fillRect(r, g);
        });
    }
    if (name == QStringLiteral("背景底色"))
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(232, 236, 240)); });
    return {};
}

} // namespace AppArtwork
