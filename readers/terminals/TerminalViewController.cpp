/*
 * Builds the terminal administration menu and routes its two taps. viewDidLoad sets the title and
 * then calls setUI, which lays out two white rounded rows sized from the view's width at that
 * moment. Each row is a QPushButton that holds a text label and an arrow glyph. Tapping the first
 * row pushes the device screen in its "add" mode, and tapping the second pushes the terminal list.
 * Both screens receive m_merchantNo as it stands at tap time, so setMerchantNo must be called
 * before the user taps.
 */
#include "TerminalViewController.h"
#include "TerminalListViewController.h"
#include "ZDeviceManagerController.h"

#include <NavigationController.h>

#include <QLabel>
#include <QPushButton>

TerminalViewController::TerminalViewController(QObject* parent)
    : ViewController(parent)
{
}

void TerminalViewController::viewDidLoad()
{
    setTitle(QStringLiteral("终端管理"));
    setUI();
}

// Both labels are parented to the row, so they are destroyed with it. The label pointers are
// handed back through the out-parameters. The arrow sits 30 px from the row's right edge and spans
// y 15 to 35 of the 50 px row.
QPushButton* TerminalViewController::makeRow(const QRect& frame, const QString& text, QLabel** label, QLabel** arrow)
{
    auto* row = new QPushButton(view());
    row->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid rgb(211,211,211);border-radius:5px}"
                                      "QPushButton:pressed{background:rgb(230,230,230)}"));
    row->setGeometry(frame);
    *label = new QLabel(text, row);
    (*label)->setGeometry(10, 0, 120, 50);
    (*label)->setStyleSheet(QStringLiteral("background:transparent;border:none;color:black;font-size:16px"));
    (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
    *arrow = new QLabel(QStringLiteral("›"), row);
    (*arrow)->setObjectName(QStringLiteral("right_itme"));
    (*arrow)->setAlignment(Qt::AlignCenter);
    (*arrow)->setGeometry(frame.width() - 30, 15, 20, 20);
    (*arrow)->setStyleSheet(QStringLiteral("background:transparent;border:none;color:rgb(199,199,204);font-size:22px"));
    (*arrow)->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

void TerminalViewController::setUI()
{
    // An enclosing tab bar would be hidden here; the main stack has none.
    QWidget* v = view();
    v->setAttribute(Qt::WA_StyledBackground);
    v->setStyleSheet(QStringLiteral("background:white"));
    const int W = v->width();
    // The rows are inset 20 px on each side, at y 74 and y 134 (74 + 50 + 10). For example, a 375
    // px wide view gives rows 335 px wide, with the arrow at x 305.
    m_addTerminalBackgroundView = makeRow(QRect(20, 74, W - 40, 50), QStringLiteral("增加终端"), &m_addTerminalLabel,
                                          &m_addTerminalImageView);
    m_presentTerminalBackgroundView = makeRow(QRect(20, 74 + 50 + 10, W - 40, 50), QStringLiteral("显示所有终端"),
                                              &m_presentTerminalLabel, &m_presentTerminalImageView);
    connect(m_addTerminalBackgroundView, &QPushButton::clicked, this, &TerminalViewController::addTerminalButtonAction);
    connect(m_presentTerminalBackgroundView, &QPushButton::clicked, this, &TerminalViewController::presentTerminalButtonAction);
}

void TerminalViewController::addTerminalButtonAction()
{
    // The "add" direction makes the device screen use the adding title and, after a reader
    // connects, offer to bind it.
    auto* vc = new ZDeviceManagerController;
    vc->setFromDirection(QStringLiteral("add"));
    vc->setMerchantNo(m_merchantNo);
    // Outside a navigation stack nothing would take ownership of the new controller, so it is
    // deleted here.
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}

void TerminalViewController::presentTerminalButtonAction()
{
    auto* vc = new TerminalListViewController;
    vc->setMerchantNo(m_merchantNo);
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}
