/*
 * A top-level widget that stacks controllers' views as layers, with the root first and presented
 * controllers above it, and keeps overlay widgets above all layers. Each change to the layers is
 * followed by layoutLayers. It lets the topmost full-screen layer choose the orientation, resizes
 * the window, fits visible layers to it and hides everything under a full-screen layer. One key
 * window is remembered process-wide for current(). The widget also shows short notices and renders
 * a double-resolution snapshot.
 */
#include "Window.h"
#include "Clock.h"
#include "NavigationController.h"
#include "TabBarController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<Window>& keyWindow()
{
    // A QPointer, so current() returns null once that window is destroyed.
    static QPointer<Window> w;
    return w;
}
} // namespace

Window::Window(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("POS"));
    applySize(ViewController::screenSize(Orientation::Portrait));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void Window::applySize(QSize size)
{
    // Without a window manager (offscreen runs) there is nobody to hold a
    // fixed size to, and Qt's offscreen display warns of every size hint it
    // cannot pass on when the window turns: there it is only resized.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        resize(size);
    else
        setFixedSize(size);
}

Window::~Window()
{
    // Controllers own their views; take the views back before Qt deletes children.
    for (auto& vc : m_layers)
        if (vc && vc->isViewLoaded())
            vc->view()->setParent(nullptr);
    for (auto& vc : m_layers)
        if (vc && !vc->parent())
            delete vc.data();
}

Window* Window::current() { return keyWindow(); }

void Window::makeKeyAndVisible()
{
    keyWindow() = this;
    show();
}

void Window::setRootViewController(ViewController* vc)
{
    if (m_root == vc)
        return;
    ViewController* old = m_root;
    // The old root disappears, loses its layer and its window link, and is deleted later.
    if (old) {
        old->beginAppearance(false, false);
        removeLayer(old);
        old->endAppearance(false, false);
        old->m_window = nullptr;
        old->deleteLater();
    }
    m_root = vc;
    if (!vc)
        return;
    // The link is set before the appearance calls, so window() resolves inside the new root's
    // hooks.
    vc->m_window = this;
    addLayer(vc);
    vc->beginAppearance(true, false);
    layoutLayers();
    vc->endAppearance(true, false);
}

void Window::addLayer(ViewController* vc)
{
    // Loads the view if needed; the new layer goes on top, and the overlays are then raised above
    // it.
    QWidget* v = vc->view();
    v->setParent(this);
    m_layers << vc;
    v->show();
    v->raise();
    raiseOverlays();
}

void Window::addOverlay(QWidget* overlay)
{
    if (!overlay)
        return;
    overlay->setParent(this);
    overlay->setGeometry(rect());
    // Adding the same overlay twice keeps a single entry but moves it to the top again.
    if (!m_overlays.contains(overlay))
        m_overlays << overlay;
    overlay->raise();
}

void Window::raiseOverlays()
{
    // Drops destroyed overlays and fits the rest to the window again after a resize.
    m_overlays.removeAll(QPointer<QWidget>());
    for (auto& o : m_overlays) {
        if (o->geometry() != rect())
            o->setGeometry(rect());
        o->raise();
    }
}

void Window::removeLayer(ViewController* vc)
{
    m_layers.removeAll(vc);
    // Also removes entries for destroyed controllers. A view is hidden and detached only if it was
    // loaded, so removal never forces a load.
    m_layers.removeAll(QPointer<ViewController>());
    if (vc->isViewLoaded()) {
        vc->view()->hide();
        vc->view()->setParent(nullptr);
    }
}

ViewController* Window::topPresentedViewController() const
{
    ViewController* v = m_root;
    while (v && v->presentedViewController())
        v = v->presentedViewController();
    return v;
}

ViewController* Window::topVisibleViewController() const
{
    ViewController* v = topPresentedViewController();
    // Alternates between a container's visible child (the top of a navigation stack or the
    // selected tab) and that screen's presented chain. Example: tabs, then a navigation stack,
    // then X, which presents Y, gives Y. It stops at a screen that is not a container or a
    // container with no child.
    for (;;) {
        ViewController* top = nullptr;
        if (auto* nav = qobject_cast<NavigationController*>(v))
            top = nav->topViewController();
        else if (auto* tabs = qobject_cast<TabBarController*>(v))
            top = tabs->selectedViewController(); // the selected tab's screen
        if (!top)
            break;
        v = top;
        while (v->presentedViewController())
            v = v->presentedViewController();
    }
    return v;
}

void Window::updateOrientation()
{
    // The top full-screen controller decides; a box over it does not.
    Orientation wanted = Orientation::Portrait;
    // Scans from the top; the first layer that is the root or full screen decides, and only
    // exactly Landscape gives landscape. The window is resized only when the orientation changes.
    for (int i = m_layers.size() - 1; i >= 0; --i) {
        ViewController* vc = m_layers[i];
        if (!vc)
            continue;
        if (vc == m_root || vc->presentationStyle() == PresentationStyle::FullScreen) {
            Orientation s = vc->supportedInterfaceOrientations();
            wanted = s == Orientation::Landscape ? Orientation::Landscape : Orientation::Portrait;
            break;
        }
    }
    if (wanted != m_orientation) {
        m_orientation = wanted;
        applySize(ViewController::screenSize(wanted));
    }
}

void Window::layoutLayers()
{
    updateOrientation();
    const QRect r = rect();
    bool covered = false;
    // Works from the top down: once a root or full-screen layer has been handled, every layer
    // below it is hidden. With root, full-screen A and box B, B and A stay visible and the root is
    // hidden.
    for (int i = m_layers.size() - 1; i >= 0; --i) {
        ViewController* vc = m_layers[i];
        if (!vc || !vc->isViewLoaded())
            continue;
        QWidget* v = vc->view();
        v->setVisible(!covered);
        if (!covered) {
            if (v->geometry() != r)
                v->setGeometry(r);
            if (auto* nav = qobject_cast<NavigationController*>(vc)) {
                // Screens in a navigation stack are sized to the window here, and then the bar is
                // redrawn.
                for (auto* child : nav->viewControllers())
                    if (child->isViewLoaded() && child->view()->size() != r.size())
                        child->view()->resize(r.size());
                nav->refreshBar();
            }
        }
        if (vc == m_root || vc->presentationStyle() == PresentationStyle::FullScreen)
            covered = true;
    }
    // Raising in list order makes the stacking order match m_layers from bottom to top.
    for (auto& vc : m_layers)
        if (vc && vc->isViewLoaded())
            vc->view()->raise();
    raiseOverlays();
}

void Window::showNotice(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("windowNotice"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background:rgba(0,0,0,180);color:white;border-radius:8px;padding:8px;font-size:14px"));
    // Leaves 30 points on each side and 60 above the bottom edge; the label removes itself after
    // two seconds.
    const int w = width() - 60;
    label->setFixedWidth(w);
    label->adjustSize();
    label->move(30, height() - label->height() - 60);
    label->show();
    label->raise();
    pos::afterSeconds(2.0, label, [label] { label->deleteLater(); });
}

QImage Window::snapshot() const
{
    // Twice the pixel size with a device pixel ratio of 2 renders at double resolution in logical
    // coordinates; white shows through transparent areas. render is not const, hence the
    // const_cast.
    QImage img(size() * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2.0);
    img.fill(Qt::white);
    QPainter p(&img);
    const_cast<Window*>(this)->render(&p);
    return img;
}
