#pragma once
#include "ViewController.h"

#include <functional>

class QLabel;
class QPushButton;

// The box screen: a dimming mask and a centred panel with one or two buttons.
class PopupViewController : public ViewController {
    Q_OBJECT
public:
    PopupViewController(const QString& title, const QString& message, const QString& ok, const QString& cancel,
                        std::function<void()> okAction, std::function<void()> cancelAction);

    QString message() const { return m_message; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void close(const std::function<void()>& action);
    QString m_message, m_ok, m_cancel;
    std::function<void()> m_okAction, m_cancelAction;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
