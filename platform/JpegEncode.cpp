/*
 * Flattens the image onto a white RGB32 canvas of its own size, then writes that as JPEG into an
 * in-memory buffer.
 */
#include "JpegEncode.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace pos {

QByteArray jpegOnWhite(const QImage& image, int quality)
{
    if (image.isNull())
        return QByteArray();
    // Anything see-through becomes white, as on paper.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // A failed write gives empty bytes, never a partial JPEG.
    if (!writer.write(opaque))
        return QByteArray();
    return out;
}

} // namespace pos
