#pragma once
// Photographs and signatures as JPEG for uploads.
#include <QByteArray>

class QImage;

namespace pos {

// The image as JPEG at `quality` (0-100), drawn on white first because JPEG
// has no transparency. Empty for a null image or when encoding fails.
QByteArray jpegOnWhite(const QImage& image, int quality);

} // namespace pos
