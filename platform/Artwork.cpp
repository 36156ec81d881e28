/*
 * Renders artwork drawn by a callback into a transparent pixmap at twice the point size, using an
 * antialiased painter over the point-sized rectangle.
 */
#include "Artwork.h"

#include <QPainter>

namespace pos {

QPixmap renderArtwork(QSize size, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QPixmap pm(size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

} // namespace pos
