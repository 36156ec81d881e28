/*
 * Wraps the platform photo album for the app: images are saved to and deleted from the album
 * titled by albumTitle, and addText returns a new image, sized in points, with a red caption drawn
 * over the source.
 */
#include "PicutureManager.h"
#include "AppDelegate.h"
#include "Devices.h"

#include <QFile>
#include <QPainter>

QString PicutureManager::albumTitle()
{
    return AppDelegate::albumName();
}

void PicutureManager::saveImage(const QImage& image, std::function<void()>)
{
    pos::PhotoAlbum::saveImage(image, albumTitle());
}

void PicutureManager::deleteImageWithTitle(const QString& title, std::function<void()>)
{
    // Newest first: the last photo is the oldest.
    const QStringList photos = pos::PhotoAlbum::images(title);
    if (!photos.isEmpty())
        QFile::remove(photos.last());
}

bool PicutureManager::authorityOfSaveImage()
{
    return pos::PhotoAlbum::authorizationStatus() == pos::PhotoAlbum::Authorization::Authorized;
}

QImage PicutureManager::addText(const QImage& image, const QString& text)
{
    // Sizes are in points. A 200×100 image at pixel ratio 2 gives a 100×50 canvas, the source is
    // drawn scaled into it, and the text baseline sits at y 40. A null image gives 0×0, so out is
    // null and is returned at once.
    const int w = image.isNull() ? 0 : int(image.width() / image.devicePixelRatio());
    const int h = image.isNull() ? 0 : int(image.height() / image.devicePixelRatio());
    QImage out(qMax(w, 0), qMax(h, 0), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(QRect(0, 0, w, h), image);
    QFont f(QStringLiteral("Georgia"));
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(QColor(255, 0, 0));
    // The font draws ASCII only; other characters are left out.
    QString ascii;
    for (QChar c : text)
        if (c.unicode() < 128)
            ascii += c;
    p.drawText(QPointF(10, h - 10), ascii);
    return out;
}
