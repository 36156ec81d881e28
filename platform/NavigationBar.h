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
    QLabel* titleLabel() const { return m_title; }

signals:
    void backTapped();
    void rightTapped();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* m_title;
    QPushButton* m_back;
    QPushButton* m_right;
};
