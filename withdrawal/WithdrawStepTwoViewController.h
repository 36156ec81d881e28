#pragma once
// "提现": a one-screen same-day withdrawal offered after a sale. Reads the
// withdrawable amount, takes an amount, checks it and sends the withdrawal;
// a success is confirmed in a box and the amount is read again.
#include "ServeForVCOfTextfield.h"
#include "ViewController.h"

#include <QPointer>

class AmountTextField;
class QLabel;
class QPushButton;

class WithdrawStepTwoViewController : public ViewController {
    Q_OBJECT
public:
    explicit WithdrawStepTwoViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    void networkingOfGainAvailableAmount();
    void parseDataOfGainAvailableAmount(const QByteArray& body);
    void nextButtonAction();
    void networking(const QString& completedAmount);
    void parseData(const QByteArray& body);
    bool textFieldShouldChange(TextRange range, const QString& replacement) const;
    void textFieldDidEndEditing();
    bool textFieldShouldReturn();

    AmountTextField* amountOfInputTextfield() const { return m_amount; }
    QLabel* withdrawNumberLabel() const { return m_withdrawNumber; }
    QPushButton* nextButton() const { return m_next; }
    QString balance() const { return m_balance; }
    bool isWithdrawing() const { return m_withdrawing; }

    static inline const QString kEndEditingMessage = QStringLiteral("请正确输入提现金额(最多保留两位小数)");

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    AmountTextField* m_amount = nullptr;
    QLabel* m_withdrawNumber = nullptr;
    QPushButton* m_next = nullptr;
    QPointer<ServeForVCOfTextfield> m_serve;
    QString m_balance;
    bool m_withdrawing = false;
};

// "交易完成": a screen with only its title.
class WithdrawStepThreeViewController : public ViewController {
    Q_OBJECT
public:
    explicit WithdrawStepThreeViewController(QObject* parent = nullptr);

protected:
    void viewDidLoad() override;
};
