#pragma once
// The images the registration screens name: the drop-down arrow, the two
// radio marks, the echo bubble, the photograph placeholders and the bank logos,
// drawn at twice the point size.
#include <QPixmap>
#include <QSize>
#include <QString>

namespace OnboardingArtwork {
// The image of that name at `size` points; a null pixmap for a name it does not know.
QPixmap image(const QString& name, QSize size);
} // namespace OnboardingArtwork
