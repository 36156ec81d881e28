/*
 * Declares the bar widget that shows a navigation item's title and buttons and reports their taps
 * as backTapped, rightTapped and leftTapped, with accessors that hand out its child widgets.
 */
#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
struct NavigationItem;

// The system bar of a navigation stack: back button, title, one right button.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);
    void show(const NavigationItem& item, bool backVisible);
    QPushButton* backButton() const { return m_back; }
    QPushButton* rightButton() const { return m_right; }
    QPushButton* leftButton() const { return m_left; }
    QLabel* titleLabel() const { return m_title; }

signals:
    void backTapped();
    void rightTapped();
    void leftTapped();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* m_title;
    QPushButton* m_back;
    QPushButton* m_right;
    QPushButton* m_left = nullptr;
    bool m_leftIsText = false;
    QLabel* m_background = nullptr;
    QSize m_rightImageSize;
};
