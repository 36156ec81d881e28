#pragma once
// "联系我们": the service channels: the QR code saved to the album, the
// hotline dialled, the instant-messaging number copied, and the web-site page.
#include "ViewController.h"

#include <QList>
#include <QRect>

class QPushButton;

class ContactOurController : public ViewController {
    Q_OBJECT
public:
    explicit ContactOurController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    // The tiles in building order: QR code, hotline, instant messaging, web site.
    QList<QPushButton*> tiles() const { return m_tiles; }
    // The album the QR code is saved into.
    static QString savedPhotosAlbum();

    void creatUI();
    QPushButton* contactBtnWithImage(const QString& image, const QString& title, const QString& caption,
                                     const QRect& frame, int imageWidth);
    void setBlueShiningLayer(QPushButton* tile);
    void codeBtnAction();
    void saveImageToPhotos(const QImage& image);
    void imageDidFinishSaving(bool ok);
    void customerServiceBtnAction();
    void qqBtnAction();
    void webBtnAction();

protected:
    void viewDidLoad() override;

private:
    QList<QPushButton*> m_tiles;
};
