#pragma once
// An earlier way of ending a sale: ResultController lists the result rows with
// a last row holding the amount and a submit button; ResultCell draws one row;
// ResultOfSwipingViewController is the "交易完成" page from which the merchant
// goes back to the amount keypad for the next sale or leaves to the home.
#include "ViewController.h"

#include <TableView.h>

#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;

class ResultCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    explicit ResultCell(QWidget* parent = nullptr);
    // A new cell as the row's layout makes it.
    static ResultCell* getInstance();
    // leftLabel "label:", rightLabel the value unchanged.
    void loadLeft(const QString& left, const QString& right);
    QLabel* leftLabel() const { return m_leftLabel; }
    QLabel* rightLabel() const { return m_rightLabel; }

private:
    QLabel* m_leftLabel;
    QLabel* m_rightLabel;
};

class ResultController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kLastRowHeight = 54;
    explicit ResultController(QObject* parent = nullptr);

    QList<QStringList> dataList() const { return m_dataList; }
    void setDataList(const QList<QStringList>& rows) { m_dataList = rows; }
    bool success() const { return m_success; }
    void setSuccess(bool success) { m_success = success; }
    QString amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }

    void submit();

    TableView* tableView() const { return m_tableView; }
    QWidget* lastCell() const { return m_lastCell; }
    QLabel* amountLabel() const { return m_amountLabel; }
    QPushButton* submitButton() const { return m_submitButton; }
    int numberOfRows() const { return int(m_dataList.size()) + 1; }
    int heightForRow(int row) const { return row < m_dataList.size() ? ResultCell::kHeight : kLastRowHeight; }

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<QStringList> m_dataList;
    bool m_success = false;
    QString m_amount;
    TableView* m_tableView = nullptr;
    TableViewCell* m_lastCell = nullptr;
    QLabel* m_amountLabel = nullptr;
    QPushButton* m_submitButton = nullptr;
};

class ResultOfSwipingViewController : public ViewController {
    Q_OBJECT
public:
    explicit ResultOfSwipingViewController(QObject* parent = nullptr);
    // The page for the sale pushed onto the caller's stack, without a back
    // button; nothing without a stack.
    static void pushFrom(ViewController* from, const QString& amount, const QList<QStringList>& rows);

    QList<QStringList> dataArray() const { return m_dataArray; }
    void setDataArray(const QList<QStringList>& rows) { m_dataArray = rows; }
    QString amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }

    // Back to the amount keypad with no amount, for the next sale.
    void continueCollectionButtonAction();
    void immediateButtonAction() {}
    void quitButtonAction();

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* cardNumberLabel() const { return m_cardNumberLabel; }
    QLabel* amountOfMoneyLabel() const { return m_amountOfMoneyLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* advertiseImageView() const { return m_advertiseImageView; }
    QWidget* oneBackView() const { return m_oneBackView; }
    QPushButton* immediatelyButton() const { return m_immediatelyButton; }
    QPushButton* nextSayButton() const { return m_nextSayButton; }
    QPushButton* continueButton() const { return m_continueButton; }
    QPushButton* quitButton() const { return m_quitButton; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<QStringList> m_dataArray;
    QString m_amount;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_cardNumberLabel = nullptr;
    QLabel* m_amountOfMoneyLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_advertiseImageView = nullptr;
    QWidget* m_oneBackView = nullptr;
    QPushButton* m_immediatelyButton = nullptr;
    QPushButton* m_nextSayButton = nullptr;
    QPushButton* m_continueButton = nullptr;
    QPushButton* m_quitButton = nullptr;
};
