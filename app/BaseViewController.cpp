/*
 * A screen base that hides its navigation stack's bar while it is shown and carries an optional
 * TitleBarView, which is parented into its view on load. m_nav remembers the stack whose bar was
 * hidden, so the destructor can show the bar again if the screen is still on that stack.
 */
#include "BaseViewController.h"
#include "NavigationController.h"

#include <QLabel>

BaseViewController::BaseViewController(const QString& title, int barButtonType, QObject* parent)
    : ViewController(parent)
{
    // Only a null title skips the bar; an empty title still gets one.
    if (!title.isNull()) {
        m_titleString = title;
        m_titleBarView = new TitleBarView(title, barButtonType);
        m_titleBarView->titleLable()->setStyleSheet(QStringLiteral("color: rgb(255,255,255); background: transparent;"));
    }
}

BaseViewController::~BaseViewController()
{
    // Only a screen still on its stack gives the bar back; a popped one did so when it left.
    if (m_nav && parentViewController() == m_nav.data())
        m_nav->setNavigationBarHidden(false, true);
    // A bar never added to the view has no parent to delete it.
    if (m_titleBarView && !m_titleBarView->parent())
        delete m_titleBarView.data();
}

void BaseViewController::setTitleBarView(TitleBarView* bar)
{
    // A replaced bar is deleted only if it was never parented, since a parented bar belongs to the
    // view.
    if (m_titleBarView && !m_titleBarView->parent() && m_titleBarView != bar)
        delete m_titleBarView.data();
    m_titleBarView = bar;
}

void BaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (m_titleBarView) {
        m_titleBarView->setDelegate(this);
        // Once parented to the view, the bar is deleted with the view, and the destructor no
        // longer deletes it.
        m_titleBarView->setParent(view());
        m_titleBarView->show();
    }
}

void BaseViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_nav = navigationController();
    if (m_nav)
        m_nav->setNavigationBarHidden(true, animated);
}

void BaseViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Shows the bar again for the screen underneath when this one leaves.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void BaseViewController::leftButtonTouchEvent()
{
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
