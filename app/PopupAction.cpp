#include "PopupAction.h"
#include "PopupViewController.h"
#include "AppDelegate.h"
#include "NavigationController.h"
#include "Window.h"

PopupAction* PopupAction::defaultPopupAction()
{
    static PopupAction* instance = new PopupAction;
    return instance;
}

void PopupAction::popupWithTitle(const QString& title, const QString& message, const QString& ok,
                                 const QString& cancel, std::function<void()> okAction,
                                 std::function<void()> cancelAction, ViewController* host)
{
    if (!host) {
        if (auto* nav = AppDelegate::shared()->zNaviController())
            host = nav->topViewController();
    }
    if (!host) {
        if (auto* w = AppDelegate::shared()->window())
            host = w->topVisibleViewController();
    }
    if (!host)
        return;
    auto* box = new PopupViewController(title, message, ok, cancel, std::move(okAction), std::move(cancelAction));
    host->presentViewController(box, false, {}, PresentationStyle::OverCurrentContext);
}
