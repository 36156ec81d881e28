#pragma once
// The images the earlier sale screens name, drawn at twice the point size:
// buttons ("buttonNormal", "buttonHignlight"), the card-prompt frames "s01" to
// "s05" and "backArrow", the card panel's "shanghuabian", "xiahuabian",
// "cardicon" and "tishi", the number keyboard's keys and icons
// ("number_normal_bg.png", "number_5_bg.png", "function_normal_bg.png",
// "function_cancel.png", "function_correct.png", "closetext",
// "function_confirm.png", "keyboard_bg.png") and the PIN hold marks
// ("pwd_hold", "pwd_hold_on").
#include <QPixmap>
#include <QSize>
#include <QString>

namespace OldSaleArtwork {

// The image of that name at `size` points; a null pixmap for a name it does not know.
QPixmap image(const QString& name, QSize size);

} // namespace OldSaleArtwork
