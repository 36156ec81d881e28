#pragma once
// The tiles of the home's and the settings' grids: a white button with an icon
// over its title, and the thin lines drawn between them.
#include <QPixmap>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

namespace app {

using TileArtwork = QPixmap (*)(const QString& name, QSize size);

// A tile a third of viewWidth wide and tileHeight high at (x, y) of backView,
// its icon `imageName` drawn by `artwork`.
QPushButton* makeGridTile(QWidget* backView, TileArtwork artwork, const QString& imageName, const QString& title,
                          double x, double y, int viewWidth, double tileHeight);
// One grid line of backView, above the tiles, letting taps through.
void addGridLine(QWidget* backView, int x, int y, int w, int h);

} // namespace app
