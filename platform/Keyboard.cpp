/*
 * Keeps the keyboard's end frame and emits its notices; the frame sits at the bottom of the
 * portrait screen, so a 216-point keyboard on a 667-high screen spans y 451 to 667.
 */
#include "Keyboard.h"
#include "Settings.h"
#include "ViewController.h"

namespace pos {

Keyboard& Keyboard::shared()
{
    static Keyboard* k = new Keyboard;
    return *k;
}

double Keyboard::defaultHeight() const
{
    const double h = Settings::shared().value(QStringLiteral("device/keyboard/height"), 216.0).toDouble();
    return h > 0 ? h : 216.0;
}

void Keyboard::show(double height)
{
    if (height < 0)
        height = defaultHeight();
    const QSize screen = ViewController::screenSize(Orientation::Portrait);
    m_endFrame = QRectF(0, screen.height() - height, screen.width(), height);
    m_shown = true;
    emit willChangeFrame(m_endFrame);
}

void Keyboard::hide()
{
    const QSize screen = ViewController::screenSize(Orientation::Portrait);
    // The hide notice carries the frame slid just below the screen at the last shown height, read
    // before the frame is reset.
    const QRectF end(0, screen.height(), screen.width(), m_endFrame.height());
    m_shown = false;
    m_endFrame = QRectF();
    emit willHide(end);
}

} // namespace pos
