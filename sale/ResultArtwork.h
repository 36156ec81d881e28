#pragma once
// Small helpers of the result screens: the images they name ("img_line",
// "xuxian", "img_swippedCard", "payfail"), drawn at twice the point size, and
// the solid-colour buttons.
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

namespace ResultArtwork {
QPixmap image(const QString& name, QSize size);
QPushButton* solidButton(const QString& title, const QColor& background, const QColor& text, int fontPx,
                         QWidget* parent);
} // namespace ResultArtwork
