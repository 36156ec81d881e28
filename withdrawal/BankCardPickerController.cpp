/*
 * A full-screen camera screen with a preview still, a cancel button and a round shutter. It
 * reports back only through the two callback members, which the owner assigns before presenting
 * it.
 */
#include "BankCardPickerController.h"

#include <Devices.h>

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

BankCardPickerController::BankCardPickerController(QObject* parent)
    : ViewController(parent)
{
}

void BankCardPickerController::viewDidLoad()
{
    QWidget* v = view();
    v->setAutoFillBackground(true);
    v->setStyleSheet(QStringLiteral("background:black"));
    const QSize screen = screenSize();
    m_preview = new QLabel(v);
    m_preview->setGeometry(0, 40, screen.width(), screen.height() - 140);
    m_preview->setAlignment(Qt::AlignCenter);
    // The preview is a single still, captured at the label's size when the view loads; a null
    // image leaves the label empty.
    const QImage seen = pos::Camera::capture(QSize(m_preview->width(), m_preview->height()));
    if (!seen.isNull())
        m_preview->setPixmap(QPixmap::fromImage(seen));
    m_cancel = new QPushButton(QStringLiteral("取消"), v);
    m_cancel->setGeometry(10, screen.height() - 80, 80, 60);
    m_cancel->setStyleSheet(QStringLiteral("color:white;font-size:17px;border:none"));
    m_shutter = new QPushButton(v);
    m_shutter->setGeometry((screen.width() - 64) / 2, screen.height() - 88, 64, 64);
    m_shutter->setStyleSheet(QStringLiteral("background:white;border:4px solid #888;border-radius:32px"));
    // A lambda is used here, so the clicked signal's bool is dropped and takePicture runs with its
    // default size.
    connect(m_shutter, &QPushButton::clicked, this, [this] { takePicture(); });
    connect(m_cancel, &QPushButton::clicked, this, &BankCardPickerController::cancel);
}

void BankCardPickerController::takePicture(QSize size)
{
    const QImage picture = pos::Camera::capture(size);
    // With no callback set, the picture is dropped; nothing in this class dismisses the picker.
    if (didFinishPickingImage)
        didFinishPickingImage(this, picture);
}

void BankCardPickerController::cancel()
{
    if (didCancel)
        didCancel(this);
}
