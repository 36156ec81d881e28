#pragma once
// A full-screen notice that a sale or a balance inquiry failed: the headline,
// the reason spelled out from the host's response code, and "确  认" back to
// the home screen.
#include "ZBaseViewController.h"

class QLabel;
class QPushButton;

class FailViewController : public ZBaseViewController {
    Q_OBJECT
public:
    explicit FailViewController(QObject* parent = nullptr);

    void setContent(const QString& content) { m_content = content; }
    QString content() const { return m_content; }
    void setReason(const QString& reason) { m_reason = reason; }
    QString reason() const { return m_reason; }

    // The reason line for a response code (empty: no answer came).
    static QString reasonText(const QString& reason);

    void confirmButtonAction();

    QLabel* warningLabel() const { return m_warningLabel; }
    QLabel* warningImageView() const { return m_warningImageView; }
    QLabel* reasonLabel() const { return m_reasonLabel; }
    QPushButton* confirmButton() const { return m_confirmButton; }

protected:
    void createUI() override;
    void viewDidLoad() override;

private:
    QString m_content;
    QString m_reason;
    QLabel* m_warningImageView = nullptr;
    QLabel* m_warningLabel = nullptr;
    QLabel* m_reasonLabel = nullptr;
    QPushButton* m_confirmButton = nullptr;
};
