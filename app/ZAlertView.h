#pragma once
// Alerts in the platform's look: a small rounded panel with a title, a message
// and a row of buttons over a light dimming. ZAlertView is the system alert
// view (it lies over every screen, like the platform's own alert window);
// ZAlertController is the alert controller presented on a host screen.
#include "ViewController.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

class ZAlertView : public QWidget {
    Q_OBJECT
public:
    // Buttons: the cancel title (index 0) when given, then the others in order.
    ZAlertView(const QString& title, const QString& message, const QString& cancelButtonTitle,
               const QStringList& otherButtonTitles);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int numberOfButtons() const { return m_buttons.size(); }
    QString buttonTitleAtIndex(int index) const;
    QPushButton* buttonAtIndex(int index) const;
    bool isVisibleAlert() const { return m_shown; }

    // Lies over the key window's screens; false when there is no key window.
    bool showAlert();
    // Closes the alert as if that button had been tapped, without telling anyone.
    void dismissWithClickedButtonIndex(int index, bool animated);

signals:
    // A tap on a button; the alert then closes.
    void clickedButtonAtIndex(int index);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    QString m_title, m_message;
    QWidget* m_panel = nullptr;
    QList<QPushButton*> m_buttons;
    bool m_shown = false;
};

// One button of the hosted alert.
struct ZAlertAction {
    QString title;
    std::function<void()> handler;
};

class ZAlertController : public ViewController {
    Q_OBJECT
public:
    ZAlertController(const QString& title, const QString& message, QList<ZAlertAction> actions);

    QString message() const { return m_message; }
    QList<ZAlertAction> actions() const { return m_actions; }
    QPushButton* buttonAtIndex(int index) const;

protected:
    void loadView() override;

private:
    QString m_message;
    QList<ZAlertAction> m_actions;
    QList<QPushButton*> m_buttons;
};

namespace zalert {
// Builds the alert panel centred in `parent`; onTap gets the button index.
// cancelFirst: buttons[0] is a cancel button, shown right of the other in a row of two.
QWidget* buildPanel(QWidget* parent, const QString& title, const QString& message, const QStringList& buttons,
                    bool cancelFirst, int boldIndex, QList<QPushButton*>* made, std::function<void(int)> onTap);
} // namespace zalert
