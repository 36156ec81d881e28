#pragma once
// The result of an approved card balance inquiry: the card number and the
// balance (with its sign: a debit balance shows negative), and "确  认" back to
// the home screen. The balance inquiry of the sale driver ends here.
#include "ZBaseViewController.h"

#include <TableView.h>

class QLabel;
class QPushButton;

// One row of the balance table: caption, value and a dashed rule below.
class MoneyTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kFontPx = 24;
    explicit MoneyTableViewCell(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    QLabel* photoView() const { return m_photoView; }
    // Puts the text in and gives up font size rather than characters when it
    // is wider than the label.
    void setContent(const QString& text, const QColor& color);

private:
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
    QLabel* m_photoView;
};

class BalanceViewController : public ZBaseViewController {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    explicit BalanceViewController(QObject* parent = nullptr);

    QString cardNo() const { return m_cardNo; }
    void setCardNo(const QString& cardNo) { m_cardNo = cardNo; }
    // Already formatted ("￥1234.56", "-￥12.30").
    QString amount() const { return m_amount; }
    void setAmount(const QString& amount) { m_amount = amount; }

    void confirmButtonAction();
    // The black bar with white items (nothing calls it).
    void setColor();

    TableView* balanceTV() const { return m_balanceTV; }
    QPushButton* confirmButton() const { return m_confirmButton; }
    MoneyTableViewCell* cellForRow(int row) const;

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

protected:
    void viewDidLoad() override;

private:
    void buildView();

    QString m_cardNo;
    QString m_amount;
    TableView* m_balanceTV = nullptr;
    QPushButton* m_confirmButton = nullptr;
};
