#pragma once
#include "NavigationController.h"

// The navigation controller of every main stack: its top screen decides the
// orientation (the signature screen is landscape, the home and login portrait).
class SignNavController : public NavigationController {
    Q_OBJECT
public:
    explicit SignNavController(ViewController* root = nullptr, QObject* parent = nullptr)
        : NavigationController(root, parent)
    {
    }
    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override
    {
        auto* top = topViewController();
        return top ? top->supportedInterfaceOrientations() : Orientation::Portrait;
    }
    Orientation preferredInterfaceOrientationForPresentation() const override
    {
        auto* top = topViewController();
        return top ? top->preferredInterfaceOrientationForPresentation() : Orientation::Portrait;
    }
};
