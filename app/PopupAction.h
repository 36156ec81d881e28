#pragma once
// The standard message box: a title, a message and one or two buttons.
#include <QString>
#include <functional>

class ViewController;

class PopupAction {
public:
    static PopupAction* defaultPopupAction();
    // Shows a box over `host` (null: the top screen of the main navigation stack).
    // A button first closes the box, then runs its callback.
    static void popupWithTitle(const QString& title, const QString& message, const QString& ok,
                               const QString& cancel, std::function<void()> okAction,
                               std::function<void()> cancelAction, ViewController* host);
};
