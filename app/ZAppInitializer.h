#pragma once
// A second way into the app that the live start-up never takes: the second
// login screen at the root of the window, which after a login presents the
// four-tab shell instead of the home. `pos --walkthrough tabshell` starts the
// app this way.
#include <functional>

class Window;

class ZAppInitializer {
public:
    // The one instance, made on the first call.
    static ZAppInitializer* shareInstance();

    // Makes sure the sale's dialog delegate exists, then sets the root screen.
    void appInitialize(Window* window);
    // A new LoginViewController at the root of a new plain navigation stack
    // with an opaque bar; the window is neither made key nor shown.
    void setupRootController(Window* window);

    // The sale's dialog delegate lives in a library the app core does not
    // link: the app wires the call that obtains it.
    static void setDialogDelegateObtainer(std::function<void()> obtain);

private:
    ZAppInitializer() = default;
};
