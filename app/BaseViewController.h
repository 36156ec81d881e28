#pragma once
// A screen that hides the system navigation bar while it is on top and draws
// its own TitleBarView (back button left, optional button right).
#include "TitleBarView.h"
#include "ViewController.h"

#include <QPointer>

class NavigationController;

class BaseViewController : public ViewController, public TitleBarButtonDelegate {
    Q_OBJECT
public:
    // A null title gives a screen without title bar.
    explicit BaseViewController(const QString& title = QString(), int barButtonType = TitleBarButtonLeft,
                                QObject* parent = nullptr);
    ~BaseViewController() override;

    TitleBarView* titleBarView() const { return m_titleBarView; }
    void setTitleBarView(TitleBarView* bar);
    QString titleString() const { return m_titleString; }
    void setTitleString(const QString& title) { m_titleString = title; }

    // Back: pops the screen, animated. Screens that ask first override it.
    void leftButtonTouchEvent() override;
    void rightButtonTouchEvent() override {}

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QString m_titleString;
    QPointer<TitleBarView> m_titleBarView;
    QPointer<NavigationController> m_nav; // the stack whose bar this screen hid
};
