#pragma once
// Drawn images: a transparent pixmap at twice the point size, so that what is
// painted stays sharp on the phone-sized window.
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <functional>

class QPainter;

namespace pos {

// Runs draw on an antialiased painter over a `size`-point rectangle.
QPixmap renderArtwork(QSize size, const std::function<void(QPainter&, const QRectF&)>& draw);

} // namespace pos
