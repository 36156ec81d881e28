/*
 * Implements the screen base class: the view is loaded lazily, navigation-item changes are passed
 * to the enclosing navigation controller, and window() climbs parents and presenters to find the
 * window. Appearance is split into a begin and an end call; both are ignored when the controller
 * is already in the requested state, and only the end call flips m_appeared and fires the
 * process-wide observer. Presenting and dismissing always work from the root of the parent chain,
 * link the two controllers through m_presented and m_presenting, and place window layer changes
 * between the begin and end appearance calls. Completions are queued with dispatchMain instead of
 * run inline.
 */
#include "ViewController.h"
#include "Dispatch.h"
#include "Log.h"
#include "NavigationController.h"
#include "Settings.h"
#include "Window.h"

#include <QWidget>

namespace {
// One process-wide slot: setting an observer replaces the previous one, and an empty function
// means none.
std::function<void(ViewController*)>& observer()
{
    static std::function<void(ViewController*)> o;
    return o;
}
} // namespace

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // A view with no Qt parent would be deleted by no one else, so it goes now; one still parented
    // is deleted later. The QPointer is already null if the widget was destroyed.
    if (m_view && !m_view->parent())
        delete m_view;
    else if (m_view)
        m_view->deleteLater();
}

// Falls back to 375×667 when either stored value is not positive; landscape swaps the sides, so
// 375×667 gives 667×375.
QSize ViewController::screenSize(Orientation o)
{
    auto& s = pos::Settings::shared();
    int w = s.intValue(QStringLiteral("window/width"), 375);
    int h = s.intValue(QStringLiteral("window/height"), 667);
    if (w <= 0 || h <= 0) {
        w = 375;
        h = 667;
    }
    return o == Orientation::Landscape ? QSize(h, w) : QSize(w, h);
}

void ViewController::setAppearanceObserver(std::function<void(ViewController*)> o)
{
    observer() = std::move(o);
}

Orientation ViewController::preferredInterfaceOrientationForPresentation() const
{
    // Only a screen that supports exactly Landscape prefers it; Portrait and All both give
    // Portrait.
    return supportedInterfaceOrientations() == Orientation::Landscape ? Orientation::Landscape : Orientation::Portrait;
}

void ViewController::loadView()
{
    auto* v = new QWidget;
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::white);
    v->setPalette(p);
    setView(v);
}

void ViewController::setView(QWidget* view)
{
    m_view = view;
    if (m_view) {
        // A box over the current context is built in the screen as shown (a
        // landscape one included), not in the box's own preferred orientation.
        Window* shownIn = m_style == PresentationStyle::OverCurrentContext && m_presenting ? window() : nullptr;
        // Without a window, or for any other style, the size comes from the screen's own preferred
        // orientation.
        m_view->resize(shownIn ? shownIn->size() : screenSize(preferredInterfaceOrientationForPresentation()));
        m_view->setObjectName(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".view"));
    }
}

QWidget* ViewController::view()
{
    // A null QPointer (never loaded, or the widget destroyed) triggers a load, so viewDidLoad can
    // run again after a reload. The base loadView runs when an override set no view, so view()
    // never returns null.
    if (!m_view) {
        loadView();
        if (!m_view)
            ViewController::loadView();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setTitle(const QString& title)
{
    m_item.title = title;
    updateNavigationBar();
}

void ViewController::setHidesBackButton(bool hides)
{
    m_item.hidesBackButton = hides;
    updateNavigationBar();
}

void ViewController::setRightBarButton(const QString& text, std::function<void()> action, const QString& color)
{
    m_item.rightText = text;
    m_item.rightAction = std::move(action);
    m_item.rightColor = color;
    updateNavigationBar();
}

void ViewController::updateNavigationBar()
{
    // Does nothing outside a navigation stack.
    if (auto* nav = navigationController())
        nav->refreshBar();
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller finds the one around it, not itself.
    for (ViewController* p = m_parentVC; p; p = p->m_parentVC)
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

ViewController* ViewController::presentationRoot()
{
    ViewController* v = this;
    while (v->m_parentVC)
        v = v->m_parentVC;
    return v;
}

Window* ViewController::window() const
{
    // Climbs to the top of the parent chain; if that root is not the window's root, it moves to
    // its presenter and climbs again. Returns null when the chain runs out.
    const ViewController* v = this;
    while (v) {
        while (v->m_parentVC)
            v = v->m_parentVC;
        if (v->m_window)
            return v->m_window;
        v = v->m_presenting;
    }
    return nullptr;
}

void ViewController::beginAppearance(bool appearing, bool animated)
{
    if (appearing == m_appeared)
        return;
    // Loading the view first means the will-appear hook always sees a loaded view. m_appeared does
    // not change here.
    if (appearing) {
        view();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearance(bool appearing, bool animated)
{
    if (appearing == m_appeared)
        return;
    // The state flips only here, so between the begin and end calls isAppeared still reports the
    // old state.
    m_appeared = appearing;
    if (appearing) {
        viewDidAppear(animated);
        if (observer())
            observer()(this);
    } else {
        viewDidDisappear(animated);
    }
}

void ViewController::presentViewController(ViewController* vc, bool animated, std::function<void()> completion,
                                           PresentationStyle style)
{
    if (!vc)
        return;
    // Presentations hang off the root of the parent chain, so a screen inside a navigation stack
    // presents from its container.
    ViewController* root = presentationRoot();
    // Present from the top of the chain, like the platform does for a busy presenter
    // only when asked explicitly; a presenter that already presents refuses.
    if (root->m_presented) {
        qCWarning(lcPlatform) << "presentation refused:" << root->metaObject()->className() << "already presents"
                              << root->m_presented->metaObject()->className();
        return;
    }
    // Without a window the controllers are linked but get no layer and no appearance calls.
    Window* win = root->window();
    root->m_presented = vc;
    vc->m_presenting = root;
    vc->m_style = style;
    // The presented controller becomes a QObject child of the root, so it is destroyed with it.
    vc->setParent(root);
    // Only a full-screen presentation over a root that has appeared makes the root disappear. The
    // calls run in this order: root will-disappear, layer added, new will-appear, layout, root
    // did-disappear, new did-appear.
    const bool cover = style == PresentationStyle::FullScreen;
    const bool live = root->m_appeared;
    if (cover && live)
        root->beginAppearance(false, animated);
    if (win)
        win->addLayer(vc);
    if (win)
        vc->beginAppearance(true, animated);
    if (win)
        win->layoutLayers();
    if (cover && live)
        root->endAppearance(false, animated);
    if (win)
        vc->endAppearance(true, animated);
    if (completion)
        pos::dispatchMain(std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    ViewController* root = presentationRoot();
    // Dismisses the root's presented controller, or the root itself when it presents nothing.
    ViewController* target = root->m_presented ? root->m_presented.data() : root;
    ViewController* presenter = target->m_presenting;
    // Nothing is presented, so only the completion runs.
    if (!presenter) {
        if (completion)
            pos::dispatchMain(std::move(completion));
        return;
    }
    Window* win = presenter->window();
    // Everything from target up the chain goes.
    QList<ViewController*> chain;
    for (ViewController* v = target; v; v = v->m_presented)
        chain << v;
    // If any controller in the chain is full screen, the presenter was hidden and has to reappear.
    bool covered = false;
    for (auto* v : chain)
        covered = covered || v->m_style == PresentationStyle::FullScreen;
    ViewController* top = chain.last();
    // Only the top of the chain gets the will-disappear call; the others that have appeared get
    // only the end call below.
    top->beginAppearance(false, animated);
    if (covered && presenter->m_appeared == false)
        presenter->beginAppearance(true, animated);
    for (auto* v : chain)
        if (win)
            win->removeLayer(v);
    presenter->m_presented = nullptr;
    if (win)
        win->layoutLayers();
    for (auto* v : chain)
        if (v != top && v->m_appeared)
            v->endAppearance(false, animated);
    top->endAppearance(false, animated);
    if (covered && !presenter->m_appeared)
        presenter->endAppearance(true, animated);
    // Every controller in the chain is unlinked and deleted later, after the current event
    // finishes.
    for (auto* v : chain) {
        v->m_presenting = nullptr;
        v->deleteLater();
    }
    if (completion)
        pos::dispatchMain(std::move(completion));
}
