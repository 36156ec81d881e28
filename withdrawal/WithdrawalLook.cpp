/*
 * Helpers that give the withdrawal screens their common look: a tinted navigation bar, flat colour
 * fills, the main button style and a popup box with one button.
 */
#include "WithdrawalLook.h"
#include "PopupAction.h"
#include "ViewController.h"

#include <QPushButton>
#include <QWidget>

namespace withdrawal_look {

void tintBar(ViewController* vc)
{
    NavigationItem& item = vc->navigationItem();
    item.barTintColor = kBarBlue;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    vc->updateNavigationBar();
}

void fill(QWidget* w, const QColor& c)
{
    // Without autoFillBackground, the palette's Window colour is not painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

void styleMainButton(QPushButton* b, int radius, const QColor& background)
{
    // name() gives "#rrggbb", so kBarBlue becomes "#005ca2".
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%2px;font-size:17px}"
                                    "QPushButton:pressed{color:lightgray}")
                         .arg(background.name())
                         .arg(radius));
}

void showBox(ViewController* host, const QString& title, const QString& message, std::function<void()> ok)
{
    // ok is passed as the confirm action, and no second button is offered.
    PopupAction::popupWithTitle(title, message, QStringLiteral("确定"), QString(), std::move(ok), {}, host);
}

} // namespace withdrawal_look
