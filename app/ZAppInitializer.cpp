/*
 * A single process-wide instance sets up the window's root. It first calls the dialog delegate
 * obtainer, if one was set, then puts a navigation stack holding a new login screen at the root.
 */
#include "ZAppInitializer.h"
#include "LoginViewController.h"
#include "NavigationController.h"
#include "Window.h"

#include <mutex>

namespace {
std::function<void()>& obtainer()
{
    static std::function<void()> f;
    return f;
}
} // namespace

ZAppInitializer* ZAppInitializer::shareInstance()
{
    static std::once_flag once;
    static ZAppInitializer* instance = nullptr;
    // call_once makes the instance only once, even if the first calls race; it is never deleted.
    std::call_once(once, [] { instance = new ZAppInitializer; });
    return instance;
}

void ZAppInitializer::setDialogDelegateObtainer(std::function<void()> obtain)
{
    obtainer() = std::move(obtain);
}

void ZAppInitializer::appInitialize(Window* window)
{
    if (obtainer())
        obtainer()();
    setupRootController(window);
}

void ZAppInitializer::setupRootController(Window* window)
{
    if (!window)
        return;
    auto* nav = new NavigationController(new LoginViewController);
    // The plain navigation stack draws an opaque bar already.
    window->setRootViewController(nav);
}
