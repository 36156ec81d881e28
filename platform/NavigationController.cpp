/*
 * Implements a screen stack with a bar drawn over it. NavigationBar builds its title, back, left
 * and right buttons and optional background image from a NavigationItem in show(), then lays them
 * out in a 44-high row that starts 20 below the top. NavigationController keeps its screens as
 * QPointers, so entries for screens deleted elsewhere become null and are skipped. Every push, pop
 * and replace goes through transition(). It forwards appearance calls only while the controller
 * itself has appeared, shows just the new top view, refreshes the bar and deletes the removed
 * screens. A child's view is reparented into the controller only once the controller's view is
 * loaded, and loadView attaches the screens added before that.
 */
#include "NavigationController.h"
#include "Gestures.h"
#include "NavigationBar.h"
#include "Window.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
{
    // Without auto-fill the palette's Window colour set below would never be painted behind the
    // buttons.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(248, 248, 248));
    setPalette(p);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont f = m_title->font();
    f.setPixelSize(17);
    f.setBold(true);
    m_title->setFont(f);
    // The stylesheet set here holds only until the first show(), which rewrites it with the item's
    // tint.
    m_back = new QPushButton(QStringLiteral("‹ 返回"), this);
    m_back->setFlat(true);
    m_back->setObjectName(QStringLiteral("navBack"));
    m_back->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#007aff;font-size:16px;text-align:left;padding-left:8px}"));
    m_right = new QPushButton(this);
    m_right->setFlat(true);
    m_right->setObjectName(QStringLiteral("navRight"));
    m_left = new QPushButton(this);
    m_left->setFlat(true);
    m_left->setObjectName(QStringLiteral("navLeft"));
    m_left->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent}"));
    // The left button stays hidden until an item supplies a left image or left text.
    m_left->hide();
    m_background = new QLabel(this);
    m_background->setScaledContents(true);
    m_background->hide();
    // The background label is created last, so it would stack above the buttons and title;
    // lowering it keeps it behind them.
    m_background->lower();
    connect(m_back, &QPushButton::clicked, this, &NavigationBar::backTapped);
    connect(m_right, &QPushButton::clicked, this, &NavigationBar::rightTapped);
    connect(m_left, &QPushButton::clicked, this, &NavigationBar::leftTapped);
}

void NavigationBar::show(const NavigationItem& item, bool backVisible)
{
    QPalette p = palette();
    // An invalid barTintColor falls back to the same light grey the constructor uses.
    p.setColor(QPalette::Window, item.barTintColor.isValid() ? item.barTintColor : QColor(248, 248, 248));
    setPalette(p);
    m_background->setVisible(!item.barBackground.isNull());
    if (!item.barBackground.isNull())
        m_background->setPixmap(item.barBackground);
    // This tint colours the back button, a text left button and the right button, unless the item
    // sets its own rightColor.
    const QString tint = item.tintColor.isValid() ? item.tintColor.name() : QStringLiteral("#007aff");
    m_title->setText(item.title);
    m_title->setStyleSheet(item.titleColor.isValid() ? QStringLiteral("color:%1;background:transparent").arg(item.titleColor.name())
                                                     : QStringLiteral("background:transparent"));
    const bool leftImage = !item.leftImage.isNull();
    // An image takes precedence over text, so m_leftIsText is true only for text without an image;
    // resizeEvent uses it to choose a 90-wide frame or a 44 square.
    const bool left = leftImage || !item.leftText.isEmpty();
    m_left->setVisible(left);
    m_leftIsText = left && !leftImage;
    m_left->setIcon(leftImage ? QIcon(item.leftImage) : QIcon());
    m_left->setText(m_leftIsText ? item.leftText : QString());
    if (leftImage)
        m_left->setIconSize(QSize(26, 26));
    // A left button replaces the back button. The back button also needs the caller's backVisible,
    // which is false for a root screen, and an item that does not hide it.
    m_back->setVisible(!left && backVisible && !item.hidesBackButton);
    m_back->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;font-size:16px;text-align:left;padding-left:8px}").arg(tint));
    m_left->setStyleSheet(m_leftIsText ? QStringLiteral("QPushButton{border:none;background:transparent;color:%1;font-size:16px;text-align:left;padding-left:8px}").arg(tint)
                                       : QStringLiteral("QPushButton{border:none;background:transparent}"));
    const bool rightImage = !item.rightImage.isNull();
    m_right->setVisible(!item.rightText.isEmpty() || rightImage);
    m_right->setText(item.rightText);
    m_right->setIcon(rightImage ? QIcon(item.rightImage) : QIcon());
    // An invalid size tells resizeEvent to use the fixed text frame; a valid one sizes the button
    // to its image.
    m_rightImageSize = rightImage ? item.rightImageSize : QSize();
    if (rightImage)
        m_right->setIconSize(item.rightImageSize);
    const QString color = item.rightColor.isEmpty() ? tint : item.rightColor;
    m_right->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;font-size:16px;text-align:right;padding-right:8px}").arg(color));
    // The left and right frames depend on the state just set, so the layout is redone at once; the
    // event argument is never read.
    resizeEvent(nullptr);
}

void NavigationBar::resizeEvent(QResizeEvent*)
{
    const int w = width();
    // Every row starts at y 20 and is 44 high, so the bar fills 64, which matches kBarHeight.
    m_back->setGeometry(0, 20, 90, 44);
    // An image button sits 16 from the right edge and is centred in the row: width 375 with a
    // 24x24 image gives x 335 and y 30.
    if (m_rightImageSize.isValid())
        m_right->setGeometry(w - 16 - m_rightImageSize.width(), 20 + (44 - m_rightImageSize.height()) / 2,
                             m_rightImageSize.width(), m_rightImageSize.height());
    else
        m_right->setGeometry(w - 100, 20, 100, 44);
    if (m_leftIsText)
        m_left->setGeometry(0, 20, 90, 44);
    else
        m_left->setGeometry(8, 20, 44, 44);
    // The title spans the space between two 90-wide side areas, so a width of 375 leaves it 195
    // wide.
    m_title->setGeometry(90, 20, w - 180, 44);
    m_background->setGeometry(rect());
}

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : ViewController(parent)
{
    // Before loadView the root is only parented and stacked; its view is attached later, in
    // loadView.
    if (root)
        setViewControllers({root}, false);
}

void NavigationController::loadView()
{
    // The base view must exist before the bar and the children are parented into it.
    ViewController::loadView();
    m_bar = new NavigationBar(view());
    m_bar->setGeometry(0, 0, view()->width(), kBarHeight);
    // The back button pops one screen, with animation.
    connect(m_bar, &NavigationBar::backTapped, this, [this] { popViewControllerAnimated(true); });
    connect(m_bar, &NavigationBar::leftTapped, this, [this] {
        // The action is read from the top item at tap time, so a change to the item after show()
        // still takes effect; a missing action is ignored.
        if (auto* top = topViewController(); top && top->navigationItem().leftAction)
            top->navigationItem().leftAction();
    });
    connect(m_bar, &NavigationBar::rightTapped, this, [this] {
        if (auto* top = topViewController(); top && top->navigationItem().rightAction)
            top->navigationItem().rightAction();
    });
    // Screens stacked before the view was loaded are attached now. Null entries belong to screens
    // that were deleted.
    for (auto& vc : m_stack)
        if (vc)
            attach(vc);
    refreshBar();
    // The stack's screens fill the controller, also when a container (a tab
    // bar) gives it less than the window.
    pos::onResize(view(), [this](QSize size) {
        // Only loaded views are resized, because reading view() on the others would load them
        // early.
        for (auto& vc : m_stack)
            if (vc && vc->isViewLoaded())
                vc->view()->setGeometry(0, 0, size.width(), size.height());
        refreshBar();
    });
}

QList<ViewController*> NavigationController::viewControllers() const
{
    // Null entries are dropped, so the list can be shorter than m_stack.
    QList<ViewController*> out;
    for (const auto& p : m_stack)
        if (p)
            out << p.data();
    return out;
}

ViewController* NavigationController::topViewController() const
{
    // The scan runs from the end, so a deleted top screen falls through to the next live one below
    // it.
    for (int i = m_stack.size() - 1; i >= 0; --i)
        if (m_stack[i])
            return m_stack[i];
    return nullptr;
}

ViewController* NavigationController::visibleViewController() const
{
    // A presented controller takes precedence over the stack's top.
    if (auto* p = presentedViewController())
        return p;
    return topViewController();
}

void NavigationController::attach(ViewController* vc)
{
    // The QObject parent makes the controller own the screen even before any view exists.
    vc->setParent(this);
    vc->setParentViewController(this);
    // Without a loaded view only ownership is set; loadView attaches the view later.
    if (!isViewLoaded())
        return;
    QWidget* v = vc->view();
    v->setParent(view());
    v->setGeometry(0, 0, view()->width(), view()->height());
    // The view starts hidden; transition() or beginAppearance() decides which view is shown.
    v->hide();
}

void NavigationController::refreshBar()
{
    if (!m_bar)
        return;
    auto* top = topViewController();
    // The bar is repositioned and raised on every refresh, so children attached later never cover
    // it.
    m_bar->setVisible(!m_barHidden);
    m_bar->setGeometry(0, 0, view()->width(), kBarHeight);
    m_bar->raise();
    // The back button is offered whenever the stack holds more than one entry.
    if (top)
        m_bar->show(top->navigationItem(), m_stack.size() > 1);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
    refreshBar();
}

void NavigationController::transition(ViewController* from, ViewController* to, bool animated,
                                      const QList<ViewController*>& removed)
{
    // Appearance calls go to the children only while this controller has appeared, and not when
    // from and to are the same screen, as when setViewControllers keeps the top.
    const bool live = isAppeared();
    if (live && from && from != to)
        from->beginAppearance(false, animated);
    // The incoming view is attached before its begin call, so the screen can use its parented,
    // full-size view there.
    if (isViewLoaded() && to) {
        attach(to);
        to->view()->setGeometry(0, 0, view()->width(), view()->height());
    }
    if (live && to && from != to)
        to->beginAppearance(true, animated);
    if (isViewLoaded()) {
        // Every loaded child view is hidden except the incoming one; a null to leaves them all
        // hidden.
        for (auto* vc : viewControllers())
            if (vc->isViewLoaded())
                vc->view()->setVisible(vc == to);
        refreshBar();
    }
    if (live && from && from != to)
        from->endAppearance(false, animated);
    if (live && to && from != to)
        to->endAppearance(true, animated);
    if (auto* w = window())
        w->layoutLayers();
    // Removed screens are dealt with last, after both end calls. deleteLater keeps the pointers
    // that popToIndex returns usable until control goes back to the event loop.
    for (auto* vc : removed) {
        vc->setParentViewController(nullptr);
        if (vc->isViewLoaded())
            vc->view()->hide();
        vc->deleteLater();
    }
}

void NavigationController::pushViewController(ViewController* vc, bool animated)
{
    // Pushing null or a screen that is already on the stack does nothing.
    if (!vc || m_stack.contains(vc))
        return;
    ViewController* from = topViewController();
    vc->setParent(this);
    vc->setParentViewController(this);
    m_stack << vc;
    transition(from, vc, animated, {});
}

ViewController* NavigationController::popViewControllerAnimated(bool animated)
{
    // The root is never popped; with one entry or none the call returns null.
    if (m_stack.size() <= 1)
        return nullptr;
    // popToIndex returns the removed screens bottom to top; with one screen removed, first() is
    // that screen.
    auto popped = popToIndex(m_stack.size() - 2, animated);
    return popped.isEmpty() ? nullptr : popped.first();
}

QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    return popToIndex(0, animated);
}

// A screen that is not on the stack gives an empty list and no transition.
QList<ViewController*> NavigationController::popToViewController(ViewController* vc, bool animated)
{
    for (int i = 0; i < m_stack.size(); ++i)
        if (m_stack[i] == vc)
            return popToIndex(i, animated);
    return {};
}

QList<ViewController*> NavigationController::popToIndex(int index, bool animated)
{
    // Null entries are purged first, so the index counts live screens only.
    m_stack.removeAll(QPointer<ViewController>());
    // The index must leave at least one screen above it. In a stack of 3, index 0 removes 2
    // screens, while index 2 removes none and returns empty.
    if (index < 0 || index >= m_stack.size() - 1)
        return {};
    ViewController* from = topViewController();
    QList<ViewController*> removed;
    while (m_stack.size() > index + 1)
        removed.prepend(m_stack.takeLast());
    transition(from, topViewController(), animated, removed);
    return removed;
}

void NavigationController::setViewControllers(const QList<ViewController*>& vcs, bool animated)
{
    ViewController* from = topViewController();
    QList<ViewController*> removed;
    // Only screens that are missing from the new list are removed and deleted; screens that are
    // kept survive the replacement.
    for (auto& p : m_stack)
        if (p && !vcs.contains(p.data()))
            removed << p.data();
    m_stack.clear();
    for (auto* vc : vcs) {
        vc->setParent(this);
        vc->setParentViewController(this);
        m_stack << vc;
    }
    // Screens are attached only when a view exists; otherwise loadView attaches them.
    if (isViewLoaded())
        for (auto* vc : vcs)
            attach(vc);
    transition(from, topViewController(), animated, removed);
}

void NavigationController::beginAppearance(bool appearing, bool animated)
{
    // A second call in the same direction is ignored, so the top child never gets a duplicate
    // begin.
    if (appearing == isAppeared())
        return;
    ViewController::beginAppearance(appearing, animated);
    if (auto* top = topViewController()) {
        // On appearing, the top view is attached, shown and the bar refreshed before the top child
        // gets its own begin call.
        if (appearing && isViewLoaded()) {
            attach(top);
            top->view()->show();
            refreshBar();
        }
        top->beginAppearance(appearing, animated);
    }
}

void NavigationController::endAppearance(bool appearing, bool animated)
{
    if (appearing == isAppeared())
        return;
    ViewController::endAppearance(appearing, animated);
    // The top child's end call comes after the controller's own state changes, mirroring
    // beginAppearance.
    if (auto* top = topViewController())
        top->endAppearance(appearing, animated);
}
