/*
 * Draws the registration screens' images in code. image accepts only a fixed list of names plus
 * any name starting with "bank_", and makes a pixmap of twice the point size with a device pixel
 * ratio of 2. It then picks a drawing by name: the drop-down arrow, the two radio marks and the
 * echo bubble are drawn inline, bank logos through bankLogo, and every other known name through
 * placeholder.
 */
#include "OnboardingArtwork.h"

#include <QPainter>
#include <QPainterPath>

namespace OnboardingArtwork {

namespace {
const QColor kBlue(0, 92, 162);

// Every placeholder shares a pale background, a dashed frame inset 6 points, and a card inset 22%
// at the sides and 24% at top and bottom. For a 200 × 150 area the card runs from (44, 36) to
// (156, 114).
void placeholder(QPainter& p, const QRectF& r, const QString& kind)
{
    p.fillRect(r, QColor(240, 244, 248));
    p.setPen(QPen(QColor(190, 200, 212), 2, Qt::DashLine));
    p.drawRoundedRect(r.adjusted(6, 6, -6, -6), 8, 8);
    const QRectF card = r.adjusted(r.width() * 0.22, r.height() * 0.24, -r.width() * 0.22, -r.height() * 0.24);
    p.setPen(QPen(QColor(120, 150, 185), 3));
    p.setBrush(QColor(255, 255, 255));
    // The store picture returns early and draws no rounded card. It draws a roof down to 35% of
    // the card height, the walls below it, and a door 20% wide and 35% tall centred on the bottom
    // edge.
    if (kind == QStringLiteral("门店")) {
        QPainterPath roof;
        roof.moveTo(card.left(), card.top() + card.height() * 0.35);
        roof.lineTo(card.center().x(), card.top());
        roof.lineTo(card.right(), card.top() + card.height() * 0.35);
        p.drawPath(roof);
        p.drawRect(QRectF(card.left() + 6, card.top() + card.height() * 0.35, card.width() - 12, card.height() * 0.65));
        p.drawRect(QRectF(card.center().x() - card.width() * 0.1, card.bottom() - card.height() * 0.35,
                          card.width() * 0.2, card.height() * 0.35));
        return;
    }
    p.drawRoundedRect(card, 8, 8);
    // All three identity-card names share the card and three lines across its right half at 30%,
    // 50% and 70% of its height. The back swaps the oval for a small circle. The handheld one adds
    // an arc whose angles are in sixteenths of a degree, so 180 * 16 is a half turn.
    if (kind.startsWith(QStringLiteral("身份证"))) {
        const QRectF face(card.left() + card.width() * 0.1, card.top() + card.height() * 0.2, card.height() * 0.5,
                          card.height() * 0.6);
        if (kind == QStringLiteral("身份证_反")) {
            p.drawEllipse(QPointF(card.left() + card.width() * 0.2, card.top() + card.height() * 0.35), card.height() * 0.15,
                          card.height() * 0.15);
        } else {
            p.drawEllipse(face);
        }
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(card.center().x(), card.top() + card.height() * (0.3 + 0.2 * i)),
                       QPointF(card.right() - 8, card.top() + card.height() * (0.3 + 0.2 * i)));
        if (kind == QStringLiteral("身份证_手持"))
            p.drawArc(QRectF(card.left() - 10, card.bottom() - 14, 40, 28), 0, 180 * 16);
    } else if (kind == QStringLiteral("银行卡") || kind == QStringLiteral("信用卡")) {
        // Bank cards and credit cards draw the same stripe and small rectangle.
        p.fillRect(QRectF(card.left(), card.top() + card.height() * 0.2, card.width(), card.height() * 0.18),
                   QColor(120, 150, 185));
        p.drawRect(QRectF(card.left() + 10, card.top() + card.height() * 0.55, card.width() * 0.2, card.height() * 0.22));
    } else {
        // Of the known names, only the licence reaches this branch: four lines at 25%, 42%, 59%
        // and 76% of the card height.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(card.left() + 10, card.top() + card.height() * (0.25 + 0.17 * i)),
                       QPointF(card.right() - 10, card.top() + card.height() * (0.25 + 0.17 * i)));
    }
}

// The hue comes from the name's hash modulo 360, so the same "bank_" name always gets the same
// colour; a hash of 725 gives hue 5. Over the filled disc go a white ring inset 28% per side and a
// vertical bar. Both use a pen a fourteenth of the width, 2 points for a 28-point logo.
void bankLogo(QPainter& p, const QRectF& r, const QString& gbid)
{
    const uint h = qHash(gbid);
    const QColor c = QColor::fromHsv(int(h % 360), 170, 190);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(QPen(Qt::white, r.width() / 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28));
    p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.2), QPointF(r.center().x(), r.bottom() - r.height() * 0.2));
}
} // namespace

QPixmap image(const QString& name, QSize size)
{
    static const QStringList known = {
        QStringLiteral("下拉列表"), QStringLiteral("实名认证_选中"), QStringLiteral("实名认证_空"), QStringLiteral("输入放大"),
        QStringLiteral("门店"), QStringLiteral("身份证_正"), QStringLiteral("身份证_反"), QStringLiteral("身份证_手持"),
        QStringLiteral("银行卡"), QStringLiteral("信用卡"), QStringLiteral("执照"),
    };
    const bool logo = name.startsWith(QLatin1String("bank_"));
    // An unknown name returns a null pixmap before anything is allocated.
    if (!logo && !known.contains(name))
        return {};
    // An empty size falls back to 20 × 20 points, which is a 40 × 40 pixel image.
    if (size.isEmpty())
        size = QSize(20, 20);
    QPixmap px(size * 2);
    px.setDevicePixelRatio(2);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    if (logo) {
        bankLogo(p, r, name);
    } else if (name == QStringLiteral("下拉列表")) {
        // The arrow is a downward triangle as wide as the smaller side and half as tall. In 20 ×
        // 20 its corners are (0, 5), (20, 5) and (10, 15).
        const double s = qMin(r.width(), r.height());
        QPainterPath tri;
        tri.moveTo(r.center().x() - s / 2, r.center().y() - s / 4);
        tri.lineTo(r.center().x() + s / 2, r.center().y() - s / 4);
        tri.lineTo(r.center().x(), r.center().y() + s / 4);
        tri.closeSubpath();
        p.fillPath(tri, QColor(150, 150, 150));
    } else if (name == QStringLiteral("实名认证_选中") || name == QStringLiteral("实名认证_空")) {
        // The circle is 2 points smaller than the smaller side, so the 1.5-point pen stays inside
        // the image. The selected mark fills an inner disc half the circle's diameter.
        const double s = qMin(r.width(), r.height()) - 2;
        const QRectF c(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
        p.setPen(QPen(name == QStringLiteral("实名认证_选中") ? kBlue : QColor(155, 155, 155), 1.5));
        p.drawEllipse(c);
        if (name == QStringLiteral("实名认证_选中")) {
            p.setBrush(kBlue);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c.adjusted(s * 0.25, s * 0.25, -s * 0.25, -s * 0.25));
        }
    } else if (name == QStringLiteral("输入放大")) {
        QPainterPath bubble;
        // The body leaves the bottom 10 points for the tail. The tail's base runs 30 to 50 points
        // from the body's left edge whatever the width, and its tip stops 1 point above the
        // bottom.
        const QRectF body = r.adjusted(1, 1, -1, -10);
        bubble.addRoundedRect(body, 8, 8);
        QPainterPath tail;
        tail.moveTo(body.left() + 30, body.bottom());
        tail.lineTo(body.left() + 40, r.bottom() - 1);
        tail.lineTo(body.left() + 50, body.bottom());
        tail.closeSubpath();
        bubble = bubble.united(tail);
        p.setPen(QPen(QColor(180, 190, 200), 1));
        p.setBrush(QColor(255, 255, 250));
        p.drawPath(bubble);
    } else {
        placeholder(p, r, name);
    }
    return px;
}

} // namespace OnboardingArtwork
