/*
 * Builds the settings screen: four tile buttons in a scroll area, each bound through a table of
 * member-function pointers to its action. Three actions push a new screen onto the stack, and the
 * fourth asks for confirmation before logging out. The tile side, a quarter of the view width, is
 * stored in m_tile before the tiles and the grid lines are made, because setBtnImage and
 * drawBoxInView both read it.
 */
#include "OptionViewController.h"
#include "ContactOurController.h"
#include "DefaultMessage.h"
#include "GridTiles.h"
#include "ModifyPasswordController.h"
#include "NavigationController.h"
#include "PopupAction.h"
#include "RecordsArtwork.h"
#include "RecordsSupport.h"
#include "VersionController.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

OptionViewController::OptionViewController(QObject* parent)
    : ViewController(parent)
{
}

void OptionViewController::viewDidLoad()
{
    setTitle(QStringLiteral("设置"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 255, 255, 255);
    const int W = v->width(), H = v->height();
    const int top = NavigationController::kBarHeight;
    // For example, W 320 gives tiles 80 high and a container 320 high.
    const double T = W / 4.0;
    m_tile = T;

    auto* scroll = new QScrollArea(v);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setGeometry(0, top, W, H - top);
    m_container = new QWidget;
    m_container->setObjectName(QStringLiteral("optionContainer"));
    records::paint(m_container, 255, 255, 255);
    m_container->resize(W, qRound(4 * T));

    struct Tile {
        QString title;
        void (OptionViewController::*action)();
    };
    const Tile tiles[] = {
        {QStringLiteral("修改密码"), &OptionViewController::changePassword},
        {QStringLiteral("联系我们"), &OptionViewController::contactBtnAction},
        {QStringLiteral("关于我们"), &OptionViewController::aboutOurBtnAction},
        {QStringLiteral("退出登录"), &OptionViewController::outLogin},
    };
    // Three tiles go to a row. Tiles 0 to 2 sit at x 0, W/3 and 2W/3 on row 0; tile 3 sits at x 0
    // on row 1. For example, with W 320, x is 0, 106.67 and 213.33, and tile 3 is at y 80.
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = setBtnImage(tiles[i].title, tiles[i].title, (i % 3) * W / 3.0, (i / 3) * T, m_container);
        // The pointer is copied into each lambda so every button calls its own action.
        auto action = tiles[i].action;
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        m_tiles << b;
    }
    drawBoxInView(m_container);
    scroll->setWidget(m_container);
}

QPushButton* OptionViewController::setBtnImage(const QString& imageName, const QString& title, double x, double y,
                                               QWidget* backView)
{
    return app::makeGridTile(backView, &RecordsArtwork::image, imageName, title, x, y, view()->width(), m_tile);
}

// The lines are full width at 0 and T, with a third-width line at 2T under the lone second-row
// tile. Verticals sit at one third across both rows and at two thirds across the first row only.
// For example, S 320 puts them at x 106 and 212.
void OptionViewController::drawBoxInView(QWidget* backView)
{
    const int S = screenSize().width();
    const double T = m_tile;
    auto line = [backView](int x, int y, int w, int h) { app::addGridLine(backView, x, y, w, h); };
    line(0, 0, S, 1);
    line(0, qRound(T), S, 1);
    line(0, qRound(2 * T), qRound(S / 3.0), 1);
    line(qRound((S - 2) / 3.0), 0, 1, qRound(2 * T));
    line(qRound(2 * (S - 2) / 3.0), 0, 1, qRound(T));
}

// A screen that cannot be pushed, for lack of a stack, is deleted here.
void OptionViewController::push(ViewController* vc)
{
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}

void OptionViewController::changePassword() { push(new ModifyPasswordController); }
void OptionViewController::contactBtnAction() { push(new ContactOurController); }
void OptionViewController::aboutOurBtnAction() { push(new VersionController); }

// Only the confirm button acts, and only while the screen exists. Cancel has no action.
void OptionViewController::outLogin()
{
    QPointer<OptionViewController> self(this);
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("是否退出登录?"), QStringLiteral("确定"),
                                QStringLiteral("取消"),
                                [self] {
                                    if (self)
                                        records::logOut(self);
                                },
                                {}, this);
}

// Forwards to the free function of the same name.
void OptionViewController::resetValueOfDefaultMessage()
{
    ::resetValueOfDefaultMessage();
}
