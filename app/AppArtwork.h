#pragma once
// The images the login and the home name ("logo", "登陆_选中", "我要收款", "nav_bg" ...),
// drawn at twice the point size so that they stay sharp on the phone-sized window.
#include <QPixmap>
#include <QSize>
#include <QString>

namespace AppArtwork {

// The image of that name at `size` points; a null pixmap for a name it does not know.
QPixmap image(const QString& name, QSize size);

} // namespace AppArtwork
