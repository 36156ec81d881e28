/*
 * Makes solid-colour button images and works out the size photographs shrink to.
 */
#include "ImageUtil.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QImage ImageUtil::buttonImageFromColor(const QColor& color, const QRectF& rect)
{
    // The size is the rect's width and height rounded up, at least 1 each: a 10.2x0 rect gives an
    // 11x1 image.
    const QSize size(std::max(1, static_cast<int>(std::ceil(rect.width()))),
                     std::max(1, static_cast<int>(std::ceil(rect.height()))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // Cleared to transparent first, since a new QImage's pixels are not initialised.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(rect, color);
    return img;
}

namespace UIImageAdditions {

QSizeF calculateResize(const QSizeF& image, const QSizeF& target)
{
    const double W = image.width();
    const double H = image.height();
    // A zero, negative or NaN side gives 0x0, which resize turns into a null image.
    if (!(W > 0) || !(H > 0))
        return QSizeF(0, 0);
    // An image of 3000x2000 for 320x480 becomes 640x426.67; an image of 1000x3000 for 320x240
    // first becomes 640x1920, then is capped to 160x480.
    double w = std::min(W, 2 * target.width());
    double h = w * H / W;
    if (h > 2 * target.height()) {
        h = 2 * target.height();
        w = h * W / H;
    }
    return QSizeF(w, h);
}

QImage resize(const QImage& image, const QSizeF& target)
{
    const QSizeF s = calculateResize(QSizeF(image.size()), target);
    const QSize px(static_cast<int>(std::lround(s.width())), static_cast<int>(std::lround(s.height())));
    if (image.isNull() || px.isEmpty())
        return QImage();
    return image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace UIImageAdditions
