#pragma once
// Small look helpers shared by the earlier sale screens.
#include <QString>
#include <QtGlobal>

class QLabel;
class QPushButton;
class QWidget;

namespace oldsale {

// A text of cents ("000016777217", "2058") read digit by digit into integer
// cents: leading digits only, 0 for none, at most 15 digits taken.
qint64 centsOf(const QString& text);
// "167772.17": the cents in yuan with two decimals, exact.
QString yuanText(const QString& centsText);

// A label whose pixel font shrinks (down to `minPx`) until the text fits its width.
void fitText(QLabel* label, const QString& text, int px, int minPx, const QString& css);
// The wide blue button with the "buttonNormal"/"buttonHignlight" backgrounds.
QPushButton* imageButton(const QString& title, int fontPx, QWidget* parent);
// A thin grey frame around a widget (border width, radius in points).
void frame(QWidget* w, const QString& colour, int width, int radius);

} // namespace oldsale
