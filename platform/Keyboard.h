#pragma once
// The phone's soft keyboard, as the screens see it: notices that it will take
// a new frame or hide. A desktop has no soft keyboard, so nothing announces
// one by itself; a walkthrough or a test raises it with the height to report.
#include <QObject>
#include <QRectF>

namespace pos {

class Keyboard : public QObject {
    Q_OBJECT
public:
    static Keyboard& shared();

    // Height in points that show() reports when given none ("device/keyboard/height", 216).
    double defaultHeight() const;
    // How long the keyboard takes to slide in or out, in app seconds: the
    // animation time the notices carry on the phone.
    static constexpr double kAnimationSeconds = 0.25;

    // Announces the keyboard's end frame at the bottom of a portrait screen.
    void show(double height = -1);
    void hide();
    bool isShown() const { return m_shown; }
    QRectF endFrame() const { return m_endFrame; }

signals:
    void willChangeFrame(QRectF endFrame);
    void willHide(QRectF endFrame);

private:
    Keyboard() = default;
    bool m_shown = false;
    QRectF m_endFrame;
};

} // namespace pos
