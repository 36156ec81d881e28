#pragma once
// A row of tabs along the bottom (49 points) and the screen of the selected
// tab above it, in the manner of the phone platform's tab bar controller. Each
// tab's screen (most often a navigation stack) fills the space above the bar;
// only the selected one is shown and gets the appearance callbacks.
#include "ViewController.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>

// What a tab shows: a title under an image, each in a normal and a selected look.
struct TabBarItem {
    QString title;
    QPixmap image;
    QPixmap selectedImage;
    QColor titleColor;         // invalid: the bar's default grey
    QColor selectedTitleColor; // invalid: the bar's tint
};

// One tab of the bar: a button whose text is the tab's title.
class TabBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabBarButton(QWidget* parent = nullptr);
    void setItem(const TabBarItem& item);
    const TabBarItem& item() const { return m_item; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setSelectionIndicator(const QPixmap& indicator) { m_indicator = indicator; update(); }
    void setTint(const QColor& tint) { m_tint = tint; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TabBarItem m_item;
    QPixmap m_indicator;
    QColor m_tint = QColor(0, 122, 255);
    bool m_selected = false;
};

// The bar itself: background, tint and the selection indicator drawn under the selected tab.
class TabBar : public QWidget {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);
    QList<TabBarButton*> buttons() const { return m_buttons; }
    TabBarButton* button(int index) const { return m_buttons.value(index); }
    int count() const { return int(m_buttons.size()); }

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& tint);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    QPixmap selectionIndicatorImage() const { return m_indicator; }
    void setSelectionIndicatorImage(const QPixmap& image);

    void setItems(const QList<TabBarItem>& items);
    void setItem(int index, const TabBarItem& item);
    void setSelectedIndex(int index);

signals:
    void tapped(int index);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QList<TabBarButton*> m_buttons;
    QColor m_tint = QColor(0, 122, 255);
    QColor m_barTint = QColor(248, 248, 248);
    QPixmap m_indicator;
};

class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject* parent = nullptr);

    static constexpr int kTabBarHeight = 49;

    // The tabs' screens in order; the first is selected.
    void setViewControllers(const QList<ViewController*>& vcs);
    QList<ViewController*> viewControllers() const;
    ViewController* selectedViewController() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    TabBar* tabBar();
    // The item of tab `index` (0-based), as the bar shows it.
    TabBarItem tabBarItem(int index) const { return m_items.value(index); }
    void setTabBarItem(int index, const TabBarItem& item);

    // The tab bar controller that holds the screen (through its navigation
    // stack), or null when none does.
    static TabBarController* enclosing(const ViewController* vc);

    bool isTabBarHidden() const { return m_barHidden; }
    void setTabBarHidden(bool hidden);

    void beginAppearance(bool appearing, bool animated) override;
    void endAppearance(bool appearing, bool animated) override;

signals:
    void selectionChanged(int index);

protected:
    void loadView() override;

private:
    void attach(ViewController* vc);
    void layoutChildren();
    QList<QPointer<ViewController>> m_tabs;
    QList<TabBarItem> m_items;
    TabBar* m_bar = nullptr;
    int m_selected = -1;
    bool m_barHidden = false;
};
