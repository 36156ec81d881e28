/*
 * Shows a bottom tab bar and switches between child view controllers, one screen per tab. TabBar
 * lays out one TabBarButton per item in equal slices and turns button clicks into tapped(index),
 * which TabBarController connects to its own setSelectedIndex. The controller keeps the child
 * controllers in m_tabs, their bar items in m_items at the same indexes, and the current index in
 * m_selected (-1 when there are no tabs). A tab's view is attached only when that tab is selected
 * while the controller's view is loaded, and appearance begin/end calls are forwarded to the
 * selected child alone. layoutChildren sizes the shown child above the bar and hides the others.
 */
#include "TabBarController.h"
#include "Window.h"

#include <QPainter>

TabBarButton::TabBarButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TabBarButton::setItem(const TabBarItem& item)
{
    m_item = item;
    setText(item.title);
    update();
}

void TabBarButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void TabBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    // The indicator image is stretched over the whole button, under the icon and title.
    if (m_selected && !m_indicator.isNull())
        p.drawPixmap(r, m_indicator);
    const QPixmap& img = m_selected && !m_item.selectedImage.isNull() ? m_item.selectedImage : m_item.image;
    const QSize imageSize(25, 25);
    if (!img.isNull())
        p.drawPixmap(QRect(QPoint((r.width() - imageSize.width()) / 2, 6), imageSize), img);
    QColor c = m_selected ? m_item.selectedTitleColor : m_item.titleColor;
    // An item without its own colour uses the bar's tint when selected and a fixed grey otherwise.
    if (!c.isValid())
        c = m_selected ? m_tint : QColor(146, 146, 146);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(0, 32, r.width(), r.height() - 33), Qt::AlignHCenter | Qt::AlignTop, m_item.title);
}

TabBar::TabBar(QWidget* parent)
    : QWidget(parent)
{
}

void TabBar::setTintColor(const QColor& tint)
{
    m_tint = tint;
    for (auto* b : m_buttons)
        b->setTint(tint);
}

void TabBar::setBarTintColor(const QColor& color)
{
    m_barTint = color;
    update();
}

void TabBar::setSelectionIndicatorImage(const QPixmap& image)
{
    m_indicator = image;
    for (auto* b : m_buttons)
        b->setSelectionIndicator(image);
}

void TabBar::setItems(const QList<TabBarItem>& items)
{
    // Every button is rebuilt, so items are indexed afresh; each click handler captures its index.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new TabBarButton(this);
        b->setObjectName(QStringLiteral("tab%1").arg(i + 1));
        b->setItem(items[i]);
        b->setTint(m_tint);
        b->setSelectionIndicator(m_indicator);
        b->show();
        connect(b, &QAbstractButton::clicked, this, [this, i] { emit tapped(i); });
        m_buttons << b;
    }
    // Called directly so the new buttons get their geometry without waiting for a resize.
    resizeEvent(nullptr);
}

void TabBar::setItem(int index, const TabBarItem& item)
{
    // value() gives null for an index out of range, so such a call does nothing.
    if (auto* b = m_buttons.value(index))
        b->setItem(item);
}

void TabBar::setSelectedIndex(int index)
{
    // An index out of range, such as -1, leaves every button unselected.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
}

void TabBar::resizeEvent(QResizeEvent*)
{
    const int n = int(m_buttons.size());
    if (n == 0)
        return;
    const int w = width();
    for (int i = 0; i < n; ++i) {
        // Integer division spreads the remainder: width 320 with 3 buttons gives edges 0, 106,
        // 213, 320. Buttons start at y 1 so that the hairline stays visible.
        const int x0 = w * i / n, x1 = w * (i + 1) / n;
        m_buttons[i]->setGeometry(x0, 1, x1 - x0, height() - 1);
    }
}

void TabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_barTint);
    // The hairline along the top edge.
    p.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 60));
}

TabBarController::TabBarController(QObject* parent)
    : ViewController(parent)
{
}

void TabBarController::loadView()
{
    ViewController::loadView();
    m_bar = new TabBar(view());
    m_bar->setObjectName(QStringLiteral("tabBar"));
    QList<TabBarItem> items;
    // value() pads with an empty item for any tab that was never given one.
    for (int i = 0; i < m_tabs.size(); ++i)
        items << m_items.value(i);
    m_bar->setItems(items);
    m_bar->setSelectedIndex(m_selected);
    connect(m_bar, &TabBar::tapped, this, &TabBarController::setSelectedIndex);
    // A tab's screen loads when the tab is first selected.
    if (auto* sel = selectedViewController())
        attach(sel);
    layoutChildren();
}

TabBar* TabBarController::tabBar()
{
    // Called only for its effect: m_bar is made in loadView.
    view();
    return m_bar;
}

void TabBarController::setViewControllers(const QList<ViewController*>& vcs)
{
    const bool live = isAppeared();
    ViewController* old = selectedViewController();
    // The old selection gets a complete disappearance before the children are swapped.
    if (live && old)
        old->beginAppearance(false, false);
    if (live && old)
        old->endAppearance(false, false);
    // Only controllers left out of the new list are detached and deleted later; controllers kept
    // over are reused.
    for (auto& p : m_tabs)
        if (p && !vcs.contains(p.data())) {
            p->setParentViewController(nullptr);
            p->deleteLater();
        }
    m_tabs.clear();
    for (auto* vc : vcs) {
        vc->setParent(this);
        vc->setParentViewController(this);
        m_tabs << vc;
    }
    // New tabs without an item get one titled from their controller; extra items are then cut off.
    while (m_items.size() < m_tabs.size())
        m_items << TabBarItem{vcs[m_items.size()]->title(), {}, {}, {}, {}};
    m_items = m_items.mid(0, m_tabs.size());
    // The selection always resets to the first tab, or to -1 when there are no tabs.
    m_selected = m_tabs.isEmpty() ? -1 : 0;
    if (m_bar) {
        m_bar->setItems(m_items);
        m_bar->setSelectedIndex(m_selected);
        if (auto* sel = selectedViewController())
            attach(sel);
        layoutChildren();
    }
    if (live)
        if (auto* sel = selectedViewController()) {
            sel->beginAppearance(true, false);
            sel->endAppearance(true, false);
        }
}

QList<ViewController*> TabBarController::viewControllers() const
{
    QList<ViewController*> out;
    for (const auto& p : m_tabs)
        if (p)
            out << p.data();
    return out;
}

ViewController* TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_tabs.size() ? m_tabs[m_selected].data() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    // Out-of-range indexes and the current tab are ignored, so a repeated tap sends no appearance
    // calls.
    if (index < 0 || index >= m_tabs.size() || index == m_selected)
        return;
    ViewController* from = selectedViewController();
    ViewController* to = m_tabs[index];
    const bool live = isAppeared();
    // Both begin calls precede the layout change, and both end calls follow it, so each child sees
    // the switch bracketed.
    if (live && from)
        from->beginAppearance(false, false);
    m_selected = index;
    if (to && isViewLoaded())
        attach(to);
    if (live && to)
        to->beginAppearance(true, false);
    if (m_bar)
        m_bar->setSelectedIndex(index);
    layoutChildren();
    if (live && from)
        from->endAppearance(false, false);
    if (live && to)
        to->endAppearance(true, false);
    if (auto* w = window())
        w->layoutLayers();
    emit selectionChanged(index);
}

void TabBarController::setTabBarItem(int index, const TabBarItem& item)
{
    if (index < 0)
        return;
    // Pads with empty items so an item can be set before its tab exists.
    while (m_items.size() <= index)
        m_items << TabBarItem{};
    m_items[index] = item;
    if (m_bar)
        m_bar->setItem(index, item);
}

TabBarController* TabBarController::enclosing(const ViewController* vc)
{
    // The search starts at the parent, so passing a tab bar controller finds an outer one.
    for (ViewController* p = vc ? vc->parentViewController() : nullptr; p; p = p->parentViewController())
        if (auto* tabs = qobject_cast<TabBarController*>(p))
            return tabs;
    return nullptr;
}

void TabBarController::setTabBarHidden(bool hidden)
{
    m_barHidden = hidden;
    layoutChildren();
}

void TabBarController::attach(ViewController* vc)
{
    vc->setParent(this);
    vc->setParentViewController(this);
    // Before the controller's view loads, only ownership changes; the widget is reparented later,
    // by loadView or appearance.
    if (!isViewLoaded())
        return;
    QWidget* v = vc->view();
    if (v->parentWidget() != view())
        v->setParent(view());
}

void TabBarController::layoutChildren()
{
    if (!isViewLoaded())
        return;
    QWidget* v = view();
    const int barHeight = m_barHidden ? 0 : kTabBarHeight;
    // The tab's screen ends where the bar begins.
    const QRect content(0, 0, v->width(), v->height() - barHeight);
    for (int i = 0; i < m_tabs.size(); ++i) {
        ViewController* vc = m_tabs[i];
        if (!vc || !vc->isViewLoaded())
            continue;
        vc->view()->setGeometry(content);
        vc->view()->setVisible(i == m_selected);
    }
    // The bar keeps its bottom position even while hidden; raise keeps it above the content.
    m_bar->setGeometry(0, v->height() - kTabBarHeight, v->width(), kTabBarHeight);
    m_bar->setVisible(!m_barHidden);
    m_bar->raise();
}

void TabBarController::beginAppearance(bool appearing, bool animated)
{
    // A call that would not change the appearance state is ignored, which keeps the child from
    // getting it twice.
    if (appearing == isAppeared())
        return;
    ViewController::beginAppearance(appearing, animated);
    if (auto* sel = selectedViewController()) {
        if (appearing && isViewLoaded()) {
            // The selected child is attached and laid out here in case it was chosen before the
            // view was loaded.
            attach(sel);
            layoutChildren();
        }
        sel->beginAppearance(appearing, animated);
    }
}

void TabBarController::endAppearance(bool appearing, bool animated)
{
    if (appearing == isAppeared())
        return;
    ViewController::endAppearance(appearing, animated);
    if (auto* sel = selectedViewController())
        sel->endAppearance(appearing, animated);
}
