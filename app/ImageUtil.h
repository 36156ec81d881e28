#pragma once
// Images for buttons and photographs.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

class ImageUtil {
public:
    // An image of the rectangle's size with the rectangle filled with the colour.
    static QImage buttonImageFromColor(const QColor& color, const QRectF& rect);
};

// Shrinking of photographs for a screen of two pixels per point.
namespace UIImageAdditions {
// The size an image of `image` size takes for a target of w x h points: never
// enlarged, at most 2w wide and 2h high, proportions kept.
QSizeF calculateResize(const QSizeF& image, const QSizeF& target);
// The image drawn at that size, one pixel per unit.
QImage resize(const QImage& image, const QSizeF& target);
} // namespace UIImageAdditions
