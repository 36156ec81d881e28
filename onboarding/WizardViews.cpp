/*
 * Shared helpers for the wizard's later steps: the navigation bar's colours, a one-button alert,
 * the styled next button, and making and pushing the next step with the registration record.
 * makeStep never returns null, and pushStep gives the screen the record before pushing it.
 */
#include "WizardViews.h"
#include "NavigationController.h"
#include "PlaceholderViewController.h"
#include "ScreenRegistry.h"
#include "WizardStep.h"
#include "ZUIAction.h"

#include <QPushButton>

namespace wizard {

void styleBar(ViewController* screen)
{
    NavigationItem& item = screen->navigationItem();
    item.barTintColor = Qt::black;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

void alert(const QString& message)
{
    ZUIAction::showAlertWithTitle(QStringLiteral("提示"), message, QStringLiteral("确定"), QString());
}

QPushButton* nextButton(QWidget* parent, const QRect& frame, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("nextButton"));
    b->setGeometry(frame);
    b->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;"
                                    "font-size:18px}QPushButton:pressed{background:rgb(170,170,170)}"));
    return b;
}

void pushStep(ViewController* from, ViewController* next, std::shared_ptr<RegisterModel> model)
{
    if (!next)
        return;
    // Screens that do not implement WizardStepScreen are pushed without the record.
    if (auto* step = dynamic_cast<WizardStepScreen*>(next))
        step->setRegisterModel(std::move(model));
    NavigationController* nav = from ? from->navigationController() : nullptr;
    // With no stack the screen has no owner, so it is deleted here; callers must not touch `next`
    // after this call.
    if (!nav) {
        delete next;
        return;
    }
    nav->pushViewController(next, true);
}

ViewController* makeStep(const QString& className, const QString& title)
{
    // An unregistered class name gives null here and falls through to a PlaceholderViewController
    // carrying the title and class name.
    if (ViewController* vc = ScreenRegistry::create(className))
        return vc;
    return new PlaceholderViewController(title, className);
}

} // namespace wizard
