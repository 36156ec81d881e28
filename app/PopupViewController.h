#pragma once
#include "ViewController.h"

#include <QRectF>
#include <functional>

class QLabel;
class QPushButton;

// The box screen: a dark mask over the host and a white panel with a title,
// a message and one or two buttons. Presented over the current context, so
// the host stays visible (and keeps its appearance state) under it.
class PopupViewController : public ViewController {
    Q_OBJECT
public:
    // cancel null (or empty): one button across the panel.
    PopupViewController(const QString& title, const QString& message, const QString& ok, const QString& cancel,
                        std::function<void()> okAction, std::function<void()> cancelAction);

    QString titleString() const { return title(); }
    QString message() const { return m_message; }
    QString ok() const { return m_ok; }
    QString cancel() const { return m_cancel; }

    QWidget* panel() const { return m_panel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The panel's frame in a view of that size, in points.
    static QRectF panelFrame(const QSizeF& view);
    static constexpr double kPanelHeight = 200;
    static constexpr double kPanelWidth = 2600.0 / 9;

    void okButtonAction();
    void cancelButtonAction();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void createUI();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QRect roundedPanelFrame(const QSize& view);
    void close(const std::function<void()>& action);
    QString m_message, m_ok, m_cancel;
    std::function<void()> m_okAction, m_cancelAction;
    QWidget* m_panel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_closing = false;
};
