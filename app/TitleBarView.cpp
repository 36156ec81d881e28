/*
 * Builds the blue title bar with a centred title and two text buttons, the left one with a drawn
 * back arrow. Both buttons start hidden and are then shown by type. Clicks go to the delegate's
 * matching event when a delegate is set, and widths come from the screen size that ViewController
 * reports.
 */
#include "TitleBarView.h"
#include "ViewController.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// The back arrow ("btn_nav_back"): a white chevron.
QIcon backIcon()
{
    // Drawn at twice the logical 24×44 and marked with device pixel ratio 2, so the chevron stays
    // sharp on dense screens.
    QPixmap pm(QSize(24, 44) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(17, 13), QPointF(8, 22), QPointF(17, 31)}));
    return QIcon(pm);
}

// %1 takes each button's alignment and padding; the pressed colour equals the normal one, so the
// text does not change while pressed.
const QString kButtonStyle = QStringLiteral("QPushButton{border:none;background:transparent;color:white;%1}"
                                            "QPushButton:pressed{color:white}");

} // namespace

QFont TitleBarView::titleFont(int pixelSize)
{
    QFont f;
    // The family is used only when installed; otherwise the default font stays, at the pixel size
    // asked for.
    if (QFontDatabase::families().contains(QStringLiteral("FZLanTingHei-R-GBK")))
        f.setFamily(QStringLiteral("FZLanTingHei-R-GBK"));
    f.setPixelSize(pixelSize);
    return f;
}

TitleBarView::TitleBarView(const QString& title, int type, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBarView"));
    const QSize screen = ViewController::screenSize();
    // The shorter screen side, so the bar keeps its portrait width when the screen is turned.
    const int w = std::min(screen.width(), screen.height());
    setGeometry(0, 0, w, kHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#titleBarView{background: rgb(0,92,162);}"));
    addTitleLabel(title);
    addLeftButon();
    addRightButton();
    displayButtonWithType(type);
}

void TitleBarView::addTitleLabel(const QString& title)
{
    m_titleLable = new QLabel(title, this);
    m_titleLable->setObjectName(QStringLiteral("titleBarTitle"));
    // The title sits in the bottom 44 points (y 20 of 64), with 50 points kept clear at each side
    // for the buttons.
    m_titleLable->setGeometry(50, kHeight - 44, width() - 100, 44);
    m_titleLable->setFont(titleFont(18));
    m_titleLable->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_titleLable->setAlignment(Qt::AlignCenter);
}

void TitleBarView::addLeftButon()
{
    m_leftButton = new QPushButton(this);
    m_leftButton->setObjectName(QStringLiteral("titleBarLeft"));
    m_leftButton->setGeometry(0, 20, 88, 44);
    m_leftButton->setIcon(backIcon());
    m_leftButton->setIconSize(QSize(24, 44));
    m_leftButton->setFont(titleFont(15));
    m_leftButton->setStyleSheet(kButtonStyle.arg(QStringLiteral("text-align:left;padding-left:10px")));
    connect(m_leftButton, &QPushButton::clicked, this, &TitleBarView::leftButtonTouchUpInside);
    m_leftButton->hide();
}

void TitleBarView::addRightButton()
{
    const double W = ViewController::screenSize().width();
    m_rightButton = new QPushButton(this);
    m_rightButton->setObjectName(QStringLiteral("titleBarRight"));
    // For a 320-wide screen this gives 320 − 88 − 10 = 222; for 375, 375 − 88 − 11.7 ≈ 275 after
    // rounding.
    m_rightButton->setGeometry(static_cast<int>(std::lround(rightButtonX(W))), 20, 88, 44);
    m_rightButton->setFont(titleFont(15));
    m_rightButton->setStyleSheet(kButtonStyle.arg(QStringLiteral("text-align:right;padding-right:10px")));
    connect(m_rightButton, &QPushButton::clicked, this, &TitleBarView::rightButtonTouchUpInside);
    m_rightButton->hide();
}

void TitleBarView::displayButtonWithType(int type)
{
    // Both are hidden first so that a later call with another type leaves only the new set
    // showing; any type outside 2 to 4 shows none.
    m_leftButton->hide();
    m_rightButton->hide();
    switch (type) {
    case TitleBarButtonLeft:
        m_leftButton->show();
        break;
    case TitleBarButtonRight:
        m_rightButton->show();
        break;
    case TitleBarButtonBoth:
        m_leftButton->show();
        m_rightButton->show();
        break;
    default:
        break;
    }
}

void TitleBarView::leftButtonTouchUpInside()
{
    // The delegate is not owned; with none set, taps are ignored.
    if (m_delegate)
        m_delegate->leftButtonTouchEvent();
}

void TitleBarView::rightButtonTouchUpInside()
{
    if (m_delegate)
        m_delegate->rightButtonTouchEvent();
}
