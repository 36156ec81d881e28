/*
 * Builds the pieces of a tile grid as children of backView, which then owns them. A tile is a
 * button whose icon and title labels ignore the mouse, so a tap anywhere on the tile reaches the
 * button; grid lines are translucent strips that let taps through.
 */
#include "GridTiles.h"

#include <QLabel>
#include <QPushButton>

namespace app {

QPushButton* makeGridTile(QWidget* backView, TileArtwork artwork, const QString& imageName, const QString& title,
                          double x, double y, int viewWidth, double tileHeight)
{
    const int W = viewWidth;
    const double T = tileHeight;
    // The width comes from rounded edges so neighbouring tiles meet without gaps: W=320 and
    // x=106.67 give qRound(213.33)-qRound(106.67) = 213-107 = 106.
    const int tileW = qRound(x + W / 3.0) - qRound(x);
    const int tileH = qRound(y + T) - qRound(y);
    auto* b = new QPushButton(backView);
    b->setObjectName(QStringLiteral("tile.%1").arg(title));
    b->setAccessibleName(title);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;border:none}"
                                    "QPushButton:pressed{background:rgb(232,236,240)}")); // "背景底色"
    b->setGeometry(qRound(x), qRound(y), tileW, tileH);
    // The icon side leaves 48 of the tile height for margins and the title: T=100 gives side 52,
    // iconTop round(50-10-26)=14, and the title from 66 to 86.
    const int side = qRound(T - 48);
    auto* icon = new QLabel(b);
    icon->setObjectName(QStringLiteral("tileIcon"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setStyleSheet(QStringLiteral("background:transparent"));
    icon->setPixmap(artwork(imageName, QSize(side, side)));
    const int iconTop = qRound(T / 2 - 10 - side / 2.0);
    icon->setGeometry((tileW - side) / 2, iconTop, side, side);
    auto* label = new QLabel(title, b);
    label->setObjectName(QStringLiteral("tileTitle"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size:13px;color:rgb(70,70,70);background:transparent"));
    label->setGeometry(0, iconTop + side, tileW, 20);
    return b;
}

void addGridLine(QWidget* backView, int x, int y, int w, int h)
{
    auto* l = new QWidget(backView);
    l->setObjectName(QStringLiteral("gridLine"));
    l->setAttribute(Qt::WA_StyledBackground);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setStyleSheet(QStringLiteral("background: rgba(0,0,0,64);"));
    l->setGeometry(x, y, w, h);
    // raise() lifts the line only above siblings that exist now, so add lines after the tiles they
    // cross.
    l->raise();
}

} // namespace app
