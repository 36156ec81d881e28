#pragma once
#include "ViewController.h"

#include <QList>
#include <QWidget>

// The phone's window: a phone-sized surface in logical points (375 x 667 by
// default, a setting), turned when the screen on top is landscape only.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    static Window* current(); // the key window, if any

    void setRootViewController(ViewController* vc);
    ViewController* rootViewController() const { return m_root; }
    void makeKeyAndVisible();

    // Top-most controller of the presentation chain (a box included).
    ViewController* topPresentedViewController() const;
    // The screen a user sees on top: through presentations and navigation stacks.
    ViewController* topVisibleViewController() const;

    Orientation orientation() const { return m_orientation; }
    // Shows a short notice over everything (e.g. a dialler or settings URL that was opened).
    void showNotice(const QString& text);

    // Renders the window at twice the point size.
    QImage snapshot() const;

    void layoutLayers();

    // Widgets that stay above every screen, sized to the window (the busy
    // indicator, system alert views). Removed when the widget is deleted.
    void addOverlay(QWidget* overlay);

    // Internal: called by the presentation machinery.
    void addLayer(ViewController* vc);
    void removeLayer(ViewController* vc);

private:
    void updateOrientation();
    void applySize(QSize size);
    void raiseOverlays();
    QList<QPointer<QWidget>> m_overlays;
    QPointer<ViewController> m_root;
    QList<QPointer<ViewController>> m_layers;
    Orientation m_orientation = Orientation::Portrait;
};
