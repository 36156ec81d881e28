/*
 * Draws the back-office icons in code instead of loading image files. image first checks the name
 * against a few special drawings, then against a table of discs or rounded squares carrying a
 * short white glyph, and hands the chosen drawing to pos::renderArtwork at the requested size.
 * Shared helpers set up round-capped pens, filled discs, a centred bold glyph and an envelope. The
 * QR-like pattern grows from a fixed seed, so image and qrCode draw the same picture on every
 * call.
 */
#include "RecordsArtwork.h"
#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

const QColor kBlue(0, 131, 210);
const QColor kLightBlue(117, 188, 231);

QPen pen(const QColor& c, qreal w)
{
    QPen pn(c, w);
    pn.setCapStyle(Qt::RoundCap);
    pn.setJoinStyle(Qt::RoundJoin);
    return pn;
}

void disc(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r);
}

// A deterministic pattern with the three finder squares of a QR code.
void qr(QPainter& p, const QRectF& r)
{
    // The pattern is 25 by 25 modules, and m is the module size, e.g. 7.2 for a rect 180 wide.
    const int n = 25;
    const qreal m = r.width() / n;
    p.fillRect(r, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Each finder is nested squares of 7, 5 and 3 modules, coloured black, white and black,
    // starting at module (cx, cy).
    auto finder = [&](int cx, int cy) {
        p.setBrush(Qt::black);
        p.drawRect(QRectF(r.left() + cx * m, r.top() + cy * m, 7 * m, 7 * m));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(r.left() + (cx + 1) * m, r.top() + (cy + 1) * m, 5 * m, 5 * m));
        p.setBrush(Qt::black);
        p.drawRect(QRectF(r.left() + (cx + 2) * m, r.top() + (cy + 2) * m, 3 * m, 3 * m));
    };
    quint32 seed = 0x2545F491;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The seed takes one multiply-add step per cell, and bit 16 of the new value decides
            // whether that module is black.
            seed = seed * 1103515245u + 12345u;
            // Cells within 8 modules of the three corners stay white, which leaves a one-module
            // white border around each finder. For example, the top-right finder starts at column
            // 18, and column 17 stays clear.
            const bool inFinder = (x < 8 && y < 8) || (x > n - 9 && y < 8) || (x < 8 && y > n - 9);
            if (!inFinder && (seed >> 16) % 2)
                p.drawRect(QRectF(r.left() + x * m, r.top() + y * m, m + 0.3, m + 0.3));
        }
    // The finders are drawn after the random fill, so they sit on top of it.
    finder(0, 0);
    finder(n - 7, 0);
    finder(0, n - 7);
}

void envelope(QPainter& p, const QRectF& r, bool unread)
{
    const qreal s = r.width();
    // The envelope body is 76% of the width and half of the height, centred in the rect.
    QRectF e(r.left() + s * 0.12, r.top() + s * 0.25, s * 0.76, s * 0.5);
    p.setPen(pen(unread ? kBlue : QColor(160, 160, 160), s * 0.06));
    p.setBrush(Qt::white);
    p.drawRoundedRect(e, s * 0.05, s * 0.05);
    QPainterPath flap;
    flap.moveTo(e.topLeft());
    // The flap is a V running from both top corners down to 55% of the body's height.
    flap.lineTo(e.center().x(), e.top() + e.height() * 0.55);
    flap.lineTo(e.topRight());
    p.drawPath(flap);
    // Only an unread envelope gets the red dot at the top right; a read one also has a grey
    // outline instead of a blue one.
    if (unread)
        disc(p, QRectF(r.left() + s * 0.72, r.top() + s * 0.12, s * 0.24, s * 0.24), QColor(230, 60, 50));
}

void glyphText(QPainter& p, const QRectF& r, const QString& t, const QColor& c, qreal size)
{
    QFont f = p.font();
    // The glyph size is never below 6 pixels.
    f.setPixelSize(qMax(6, int(size)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

} // namespace

namespace RecordsArtwork {

QImage qrCode(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The code sits inside a 5% white margin, so a 200-pixel side draws it in 180 pixels starting
    // at 10.
    qr(p, QRectF(side * 0.05, side * 0.05, side * 0.9, side * 0.9));
    return img;
}

QPixmap image(const QString& name, QSize size)
{
    if (name == QStringLiteral("查询_!")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            const qreal s = r.width();
            p.setPen(pen(kLightBlue, s * 0.06));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(r.left() + s * 0.15, r.top() + s * 0.15, s * 0.5, s * 0.5));
            p.drawLine(QPointF(r.left() + s * 0.58, r.top() + s * 0.58), QPointF(r.left() + s * 0.85, r.top() + s * 0.85));
            glyphText(p, QRectF(r.left() + s * 0.15, r.top() + s * 0.15, s * 0.5, s * 0.5), QStringLiteral("!"), kLightBlue, s * 0.3);
        });
    }
    if (name == QStringLiteral("提醒_未阅读") || name == QStringLiteral("提醒_已阅读")) {
        const bool unread = name == QStringLiteral("提醒_未阅读");
        return pos::renderArtwork(size, [unread](QPainter& p, const QRectF& r) { envelope(p, r, unread); });
    }
    if (name == QStringLiteral("二维码"))
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) { qr(p, r); });
    if (name == QLatin1String("info")) {
        return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
            disc(p, r, QColor(0, 131, 201));
            glyphText(p, r, QStringLiteral("i"), Qt::white, r.height() * 0.8);
        });
    }
    struct Badge {
        const char* name;
        QColor colour;
        const char* glyph;
    };
    static const Badge badges[] = {
        {"客服", QColor(255, 153, 51), "客服"},
        {"qq", QColor(18, 183, 245), "QQ"},
        {"firefox", QColor(230, 96, 0), "www"},
        {"维塔icon", QColor(0, 92, 162), "维塔"},
        {"修改密码", QColor(0, 131, 210), "密"},
        {"联系我们", QColor(67, 181, 129), "联"},
        {"关于我们", QColor(255, 153, 51), "i"},
        {"退出登录", QColor(230, 80, 70), "退"},
    };
    for (const Badge& b : badges) {
        if (name != QString::fromUtf8(b.name))
            continue;
        const QColor colour = b.colour;
        const QString glyph = QString::fromUtf8(b.glyph);
        // Only 维塔icon is drawn as a rounded square; every other badge is a disc.
        const bool square = name == QStringLiteral("维塔icon");
        return pos::renderArtwork(size, [colour, glyph, square](QPainter& p, const QRectF& r) {
            if (square) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
            } else {
                disc(p, r, colour);
            }
            // Glyphs longer than one character use 0.28 of the height instead of 0.42, so that two
            // characters fit inside the badge.
            glyphText(p, r, glyph, Qt::white, r.height() * (glyph.size() > 1 ? 0.28 : 0.42));
        });
    }
    // Any name not matched above gives a null pixmap.
    return QPixmap();
}

} // namespace RecordsArtwork
