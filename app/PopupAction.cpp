#include "PopupAction.h"
#include "AppDelegate.h"
#include "NavigationController.h"
#include "PopupViewController.h"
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
    // Before the home stack exists (launch and login) the screen on top hosts the box.
    if (!host) {
        if (auto* w = Window::current())
            host = w->topVisibleViewController();
    }
    if (!host)
        return;
    auto* box = new PopupViewController(title, message, ok, cancel, std::move(okAction), std::move(cancelAction));
    host->presentViewController(box, true, {}, PresentationStyle::OverCurrentContext);
    if (!box->presentingViewController()) {
        // The host presents another screen already: this box is dropped, its callbacks never run.
        delete box;
        return;
    }
    defaultPopupAction()->m_alert = box;
}

void PopupAction::dismissPopupView()
{
    if (m_alert && m_alert->presentingViewController())
        m_alert->dismissViewControllerAnimated(true);
}
