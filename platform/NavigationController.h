/*
 * Declares the stack controller and its bar settings. Screens live in a QPointer list, and the
 * push, pop and replace calls all lead to one private transition(). Child views are attached only
 * once the controller's view exists.
 */
#pragma once
#include "ViewController.h"

#include <QList>

class NavigationBar;

// A stack of screens with a bar on top (64 points: status strip and bar).
// Children's views fill the whole screen; the bar lies over them, as on the phone.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root = nullptr, QObject* parent = nullptr);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    ViewController* visibleViewController() const;

    void pushViewController(ViewController* vc, bool animated);
    ViewController* popViewControllerAnimated(bool animated);
    QList<ViewController*> popToRootViewControllerAnimated(bool animated);
    QList<ViewController*> popToViewController(ViewController* vc, bool animated);
    // The index is that of the screen to keep on top; the screens above it are removed and
    // returned.
    QList<ViewController*> popToIndex(int index, bool animated);
    void setViewControllers(const QList<ViewController*>& vcs, bool animated);

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    NavigationBar* navigationBar() const { return m_bar; }
    // 20 for the status strip plus the 44-high button row.
    static constexpr int kBarHeight = 64;

    void beginAppearance(bool appearing, bool animated) override;
    void endAppearance(bool appearing, bool animated) override;
    void refreshBar();

protected:
    void loadView() override;

private:
    // Runs the appearance calls, view visibility, bar refresh and deletion of removed screens for
    // every change to the stack.
    void transition(ViewController* from, ViewController* to, bool animated, const QList<ViewController*>& removed);
    void attach(ViewController* vc);
    // A QPointer turns null when its screen is deleted elsewhere, so every reader skips null
    // entries.
    QList<QPointer<ViewController>> m_stack;
    NavigationBar* m_bar = nullptr;
    bool m_barHidden = false;
};
