#pragma once
// The images the back-office screens name ("查询_!", "提醒_未阅读", "二维码",
// "客服", "维塔icon", the settings tiles ...), drawn at twice the point size.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace RecordsArtwork {

// The image of that name at `size` points; a null pixmap for a name it does not know.
QPixmap image(const QString& name, QSize size);
// The QR code picture saved to the album ("二维码3X").
QImage qrCode(int side);

} // namespace RecordsArtwork
