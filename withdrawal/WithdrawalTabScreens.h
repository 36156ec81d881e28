#pragma once
// Two older views of the D0 withdrawal account that no screen opens: the
// withdrawal tab of the four-tab shell ("D0理财提现" with the summary, the
// first page of records and the way to the quick withdrawal) and the
// overview with rows of its own cell. Both read the first page of the
// account summary on every appearance; a failed read leaves what is shown.
#include "RecordModel.h"
#include "SummaryLoader.h"
#include "TableView.h"
#include "ViewController.h"

#include <QList>

class QLabel;
class QPushButton;
class TitleAndContentView;

// The overview's row: status, date, amount, amount received and fee, all
// amounts from integer cents.
class WithdrawTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit WithdrawTableViewCell(QWidget* parent = nullptr);
    // Fills the labels; a status without text clears the status label.
    void setRecord(const RecordModel& record);

    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* amountLabel() const { return m_amountLabel; }
    QLabel* realityAmountLabel() const { return m_realityAmountLabel; }
    QLabel* feeAmountLabel() const { return m_feeAmountLabel; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* m_statusLabel;
    QLabel* m_dateLabel;
    QLabel* m_amountLabel;
    QLabel* m_realityAmountLabel;
    QLabel* m_feeAmountLabel;
};

// What the two screens share: the first-page summary request and its reply.
class WithdrawalSummaryScreen : public ViewController {
    Q_OBJECT
public:
    using ViewController::ViewController;
    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    void networking();
    void parseData(const QByteArray& body);

    TableView* tableView() const { return m_tableView; }
    QPushButton* nextButton() const { return m_nextButton; }
    const QList<RecordModel>& listArray() const { return m_listArray; }
    // The button's background colour now.
    QColor nextButtonColor() const { return m_buttonColor; }

protected:
    // The reply's values into the summary labels.
    virtual void fillLabels(const QJsonObject& reply) = 0;
    void greyButton(bool interactive);

    TableView* m_tableView = nullptr;
    QPushButton* m_nextButton = nullptr;
    QList<RecordModel> m_listArray;
    QColor m_buttonColor;

private:
    SummaryLoader m_loader;
};

class WithDrawViewController : public WithdrawalSummaryScreen {
    Q_OBJECT
public:
    explicit WithDrawViewController(QObject* parent = nullptr);
    void nextButtonAction();

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* amountOfAviableLabel() const { return m_amountOfAviableLabel; }
    QLabel* amountOfLimitperday() const { return m_amountOfLimitperday; }
    QLabel* amountOfTradeLabel() const { return m_amountOfTradeLabel; }
    QLabel* freezeBalanceLabel() const { return m_freezeBalanceLabel; }
    QLabel* balanceLabel() const { return m_balanceLabel; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void fillLabels(const QJsonObject& reply) override;

private:
    void crecteUI();
    QWidget* makeSectionHeader();

    QLabel* m_nameLabel = nullptr;
    QLabel* m_amountOfAviableLabel = nullptr;
    QLabel* m_amountOfLimitperday = nullptr;
    QLabel* m_amountOfTradeLabel = nullptr;
    QLabel* m_freezeBalanceLabel = nullptr;
    QLabel* m_balanceLabel = nullptr;
    TitleAndContentView* m_availableView = nullptr;
    TitleAndContentView* m_waitingView = nullptr;
    TitleAndContentView* m_numberView = nullptr;
};

class WithdrawController : public WithdrawalSummaryScreen {
    Q_OBJECT
public:
    explicit WithdrawController(QObject* parent = nullptr);
    void nextButtonAction() {}

    QLabel* userNameLabel() const { return m_userNameLabel; }
    QLabel* userAccountLabel() const { return m_userAccountLabel; }
    QLabel* amountOfLimitperdayLabel() const { return m_amountOfLimitperdayLabel; }
    QLabel* amountTradeLabel() const { return m_amountTradeLabel; }
    QLabel* pendingLabel() const { return m_pendingLabel; }
    QLabel* balanceLabel() const { return m_balanceLabel; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void fillLabels(const QJsonObject& reply) override;

private:
    void createUI();

    QLabel* m_userNameLabel = nullptr;
    QLabel* m_userAccountLabel = nullptr;
    QLabel* m_amountOfLimitperdayLabel = nullptr;
    QLabel* m_amountTradeLabel = nullptr;
    QLabel* m_pendingLabel = nullptr;
    QLabel* m_balanceLabel = nullptr;
};
