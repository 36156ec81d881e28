/*
 * Sets up each screen in a fixed order: the base loading, a white background, the bar's colours
 * and title font, then createUI. loadData runs on every appearance.
 */
#include "ZBaseViewController.h"
#include "NavigationBar.h"
#include "NavigationController.h"

#include <QLabel>
#include <QPushButton>

ZBaseViewController::ZBaseViewController(QObject* parent)
    : ViewController(parent)
{
}

void ZBaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::white);
    v->setPalette(p);
    // The bar while this screen is on top: black, buttons and title white, title in the system font at 19.
    auto& item = navigationItem();
    item.barTintColor = Qt::black;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    // The title font is changed on the shared bar only when the screen already sits in a
    // navigation controller that has a bar.
    if (auto* nav = navigationController(); nav && nav->navigationBar()) {
        QFont f = nav->navigationBar()->titleLabel()->font();
        f.setPixelSize(19);
        f.setBold(false);
        nav->navigationBar()->titleLabel()->setFont(f);
    }
    updateNavigationBar();
    createUI();
}

void ZBaseViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    loadData();
}
