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
    // The stack's bar: black, buttons and title white, title in the system font at 19.
    if (auto* nav = navigationController()) {
        if (auto* bar = nav->navigationBar()) {
            QPalette bp = bar->palette();
            bp.setColor(QPalette::Window, Qt::black);
            bar->setPalette(bp);
            QFont f = bar->titleLabel()->font();
            f.setPixelSize(19);
            f.setBold(false);
            bar->titleLabel()->setFont(f);
            bar->titleLabel()->setStyleSheet(QStringLiteral("color: white;"));
            bar->backButton()->setStyleSheet(QStringLiteral(
                "QPushButton{border:none;color:white;font-size:16px;text-align:left;padding-left:8px}"));
        }
    }
    createUI();
}

void ZBaseViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    loadData();
}
