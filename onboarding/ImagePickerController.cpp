/*
 * Camera picker screen. viewDidLoad fills a black view with a still from pos::Camera sized to the
 * view less 160 points, plus a round shutter and a cancel button. The shutter takes a new photo at
 * photoSize() and passes it to the finish callback; cancel calls the cancel callback. Either
 * button does nothing when its callback is unset.
 */
#include "ImagePickerController.h"
#include "Devices.h"
#include "Settings.h"

#include <QLabel>
#include <QPushButton>

ImagePickerController::ImagePickerController(QObject* parent)
    : ViewController(parent)
{
}

bool ImagePickerController::isSourceTypeAvailable()
{
    return pos::Camera::isAvailable();
}

// The setting is split on 'x': "1200x1600" gives 1200×1600. "1200", "1x2x3", "0x1600" and "abcx10"
// (toInt yields 0) all fall back to 2448×3264.
QSize ImagePickerController::photoSize()
{
    const QString v = pos::Settings::shared().string(QStringLiteral("device/camera/photoSize"));
    const QStringList parts = v.split(QLatin1Char('x'));
    if (parts.size() == 2) {
        const QSize s(parts.at(0).toInt(), parts.at(1).toInt());
        if (s.isValid() && !s.isEmpty())
            return s;
    }
    return QSize(2448, 3264);
}

void ImagePickerController::viewDidLoad()
{
    QWidget* v = view();
    v->setStyleSheet(QStringLiteral("background: black;"));
    const int W = v->width();
    const int H = v->height();
    auto* preview = new QLabel(v);
    preview->setObjectName(QStringLiteral("cameraPreview"));
    // The preview runs from 40 to H-120. The 66-point shutter is centred by W/2-33 and starts at
    // H-100.
    preview->setGeometry(0, 40, W, H - 160);
    preview->setPixmap(QPixmap::fromImage(pos::Camera::capture(QSize(W, H - 160))));
    m_shutter = new QPushButton(v);
    m_shutter->setObjectName(QStringLiteral("shutterButton"));
    m_shutter->setGeometry(W / 2 - 33, H - 100, 66, 66);
    m_shutter->setStyleSheet(QStringLiteral("QPushButton{background:white;border:4px solid rgb(180,180,180);border-radius:33px}"));
    m_cancel = new QPushButton(QStringLiteral("取消"), v);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setGeometry(16, H - 85, 70, 36);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:white;border:none;font-size:18px}"));
    connect(m_shutter, &QPushButton::clicked, this, [this] { takePicture(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_didCancel)
            m_didCancel();
    });
}

void ImagePickerController::takePicture()
{
    const QImage photo = pos::Camera::capture(photoSize());
    if (m_didFinish)
        m_didFinish(photo);
}
