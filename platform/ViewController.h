#pragma once
// Screens in the manner of the phone platform: a view controller owns a view
// (a QWidget sized in logical points), gets the appearance callbacks, states
// its orientations and can present another controller modally.
#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

enum class Orientation { Portrait = 1, Landscape = 2, All = 3 };

enum class PresentationStyle {
    FullScreen,         // covers the presenter, which disappears
    OverCurrentContext, // a box over the presenter, which keeps its appearance state
};

class NavigationController;
class Window;

struct NavigationItem {
    QString title;
    bool hidesBackButton = false;
    QString rightText;
    QString rightColor; // CSS colour name or #rrggbb, empty for the bar's default
    std::function<void()> rightAction;
    // Look of the bar while this screen is on top; invalid or null: the bar's default.
    QColor barTintColor;   // bar background
    QColor tintColor;      // bar buttons' text
    QColor titleColor;
    QPixmap barBackground; // drawn stretched over the whole bar
    QPixmap leftImage;     // a left item in place of the back button, with leftAction
    QString leftText;      // the same as a plain text item (in the bar's tint), when no image
    std::function<void()> leftAction;
    QPixmap rightImage;    // the right item as an image (rightImageSize points, centred in its slot)
    QSize rightImageSize = QSize(30, 30);
};

class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The view, loaded on first use (loadView, then viewDidLoad).
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_item.title; }
    void setTitle(const QString& title);
    NavigationItem& navigationItem() { return m_item; }
    void setHidesBackButton(bool hides);
    void setRightBarButton(const QString& text, std::function<void()> action, const QString& color = {});
    void updateNavigationBar();

    // Orientation: each screen states its own.
    virtual bool shouldAutorotate() const { return true; }
    virtual Orientation supportedInterfaceOrientations() const { return Orientation::Portrait; }
    virtual Orientation preferredInterfaceOrientationForPresentation() const;

    NavigationController* navigationController() const;
    ViewController* parentViewController() const { return m_parentVC; }
    ViewController* presentingViewController() const { return m_presenting; }
    ViewController* presentedViewController() const { return m_presented; }
    PresentationStyle presentationStyle() const { return m_style; }
    Window* window() const;

    void presentViewController(ViewController* vc, bool animated, std::function<void()> completion = {},
                               PresentationStyle style = PresentationStyle::FullScreen);
    // Dismisses what this controller presented, or itself when it presents nothing.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});

    // Size in points of a screen in the given orientation.
    static QSize screenSize(Orientation o = Orientation::Portrait);

    // Called after viewDidAppear of any screen (walkthroughs and tests watch it).
    static void setAppearanceObserver(std::function<void(ViewController*)> observer);

    bool isAppeared() const { return m_appeared; }

    // Life cycle, for subclasses.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // Appearance plumbing used by containers and the window: calls the hook on
    // this controller and forwards to the visible child.
    virtual void beginAppearance(bool appearing, bool animated);
    virtual void endAppearance(bool appearing, bool animated);

protected:
    void setView(QWidget* view);
    // Containers lay children out with this.
    void setParentViewController(ViewController* parent) { m_parentVC = parent; }
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;

private:
    ViewController* presentationRoot();
    QPointer<QWidget> m_view;
    NavigationItem m_item;
    ViewController* m_parentVC = nullptr;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    PresentationStyle m_style = PresentationStyle::FullScreen;
    QPointer<Window> m_window; // set on the window's root only
    bool m_appeared = false;
};
