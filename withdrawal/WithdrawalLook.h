#pragma once
// The shared look of the withdrawal screens.
#include <QColor>
#include <QString>
#include <functional>

class ViewController;
class QPushButton;
class QWidget;

namespace withdrawal_look {

inline const QColor kBarBlue(0, 92, 162);
inline const QColor kInert(109, 109, 110);
inline const QColor kLine(189, 189, 189);
inline const QColor kSecondaryText(74, 74, 74);
inline const QColor kFormBackground(237, 248, 254);
inline const QColor kHomeBackground(237, 248, 255);

// The blue bar with white title and items while the screen is on top.
void tintBar(ViewController* vc);
// A widget filled with a flat colour.
void fill(QWidget* w, const QColor& c);
// The main button: blue background, white title (light grey while pressed), corner radius.
void styleMainButton(QPushButton* b, int radius, const QColor& background = kBarBlue);
// The standard box "确定" hosted by the screen.
void showBox(ViewController* host, const QString& title, const QString& message, std::function<void()> ok = {});

} // namespace withdrawal_look
