#pragma once
// The standard message box: a title, a message and one or two buttons.
#include <QPointer>
#include <QString>
#include <functional>

#include "ViewController.h"

class PopupAction {
public:
    static PopupAction* defaultPopupAction();
    // Shows a box over `host` (null: the top screen of the main navigation stack).
    // A button first closes the box, then runs its callback when one is set.
    // A host that already presents something does not show the box.
    static void popupWithTitle(const QString& title, const QString& message, const QString& ok,
                               const QString& cancel, std::function<void()> okAction,
                               std::function<void()> cancelAction, ViewController* host);
    // Closes the box shown last, when it is still up; no callback runs.
    void dismissPopupView();
    // The box shown last (null once it has gone away).
    ViewController* alert() const { return m_alert; }

private:
    PopupAction() = default;
    QPointer<ViewController> m_alert;
};
