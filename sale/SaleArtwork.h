#pragma once
// The images the sale screens name ("btn_del", "img_swiping", "img_groupLine",
// "img_insert", "img_sign"), drawn at twice the point size.
#include <QPixmap>
#include <QSize>
#include <QString>

namespace SaleArtwork {

// The image of that name at `size` points; a null pixmap for a name it does not know.
QPixmap image(const QString& name, QSize size);

} // namespace SaleArtwork
