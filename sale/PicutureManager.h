#pragma once
// The app's own photo album: pictures kept in the album named after the app,
// the newest first.
#include <QImage>
#include <QString>
#include <functional>

class PicutureManager {
public:
    // Stores the image as the album's first photo, making the album when needed.
    // The completion is accepted and not called.
    static void saveImage(const QImage& image, std::function<void()> complete = {});
    // Deletes the last photo of the album with that title; the completion is ignored.
    static void deleteImageWithTitle(const QString& title, std::function<void()> complete = {});
    // Whether the app may write to the photo library.
    static bool authorityOfSaveImage();
    // The image with the text drawn in red, 30-point Georgia, from 10 points
    // in and 10 points above the bottom.
    static QImage addText(const QImage& image, const QString& text);
    // The album's title: the app's name.
    static QString albumTitle();
};
