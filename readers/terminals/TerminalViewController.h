/*
 * Declares the menu controller. The merchant number is a plain field that is only read when a row
 * is tapped. The two rows and their labels are created in setUI, so they are null until
 * viewDidLoad has run.
 */
#pragma once
// The terminal administration menu "终端管理": add a terminal (the device
// screen in its adding mode) or show every terminal of the merchant.
#include <ViewController.h>

#include <QString>

class QLabel;
class QPushButton;

class TerminalViewController : public ViewController {
    Q_OBJECT
public:
    explicit TerminalViewController(QObject* parent = nullptr);

    void setUI();
    void addTerminalButtonAction();
    void presentTerminalButtonAction();

    const QString& merchantNo() const { return m_merchantNo; }
    void setMerchantNo(const QString& m) { m_merchantNo = m; }
    QPushButton* addTerminalBackgroundView() const { return m_addTerminalBackgroundView; }
    QPushButton* presentTerminalBackgroundView() const { return m_presentTerminalBackgroundView; }

protected:
    void viewDidLoad() override;

private:
    QPushButton* makeRow(const QRect& frame, const QString& text, QLabel** label, QLabel** arrow);

    // Passed unchanged to whichever screen a row opens.
    QString m_merchantNo;
    QPushButton* m_addTerminalBackgroundView = nullptr;
    QPushButton* m_presentTerminalBackgroundView = nullptr;
    QLabel* m_addTerminalLabel = nullptr;
    QLabel* m_presentTerminalLabel = nullptr;
    QLabel* m_addTerminalImageView = nullptr;
    QLabel* m_presentTerminalImageView = nullptr;
};
