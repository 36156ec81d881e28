#pragma once
// "申请D0理财提现": the merchant asks for a same-day withdrawal. Shows the
// summary block, the amount field, the settlement account with the quoted
// fee, and sends the withdrawal; an accepted one leads to the submitted screen.
#include "AcountModel.h"
#include "ApplyFinancialModel.h"
#include "ApplySummaryBlock.h"
#include "ServeForVCOfTextfield.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

class AmountTextField;
class DefaultMessage;
class QPushButton;
class QScrollArea;
class TableView;

class ApplyFinancialWithdrawal : public ViewController {
    Q_OBJECT
public:
    explicit ApplyFinancialWithdrawal(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    void setDefaulMessage(DefaultMessage* dm) { m_defaulMessage = dm; }

    // The submit button.
    void successClick();
    // Amount field rules (true: the change is accepted) and keys.
    bool textFieldShouldChange(TextRange range, const QString& replacement) const;
    bool textFieldShouldReturn();
    void textFieldDidBeginEditing();
    void textFieldDidEndEditing();

    void networking();
    void networkingOfGainAvailableAmount();
    void commissionNetwork(const QString& amount);
    void network(const QString& completedAmount);
    void parseData(const QByteArray& body);
    void parseDataOfGainAvailableAmount(const QByteArray& body);
    void commissionParseData(const QByteArray& body);
    void parseDataSuc(const QByteArray& body);

    AmountTextField* inputValueLabel() const { return m_input; }
    QPushButton* submitButton() const { return m_submit; }
    TableView* messageTableView() const { return m_table; }
    QScrollArea* backScrollView() const { return m_backScrollView; }
    const ApplySummaryBlock& summary() const { return m_summary; }
    QList<ApplyFinancialModel> modelArray() const { return m_modelArray; }
    ApplyFinancialModel model6() const { return m_modelArray.value(5); }
    QString balance() const { return m_balance; }
    const AcountModel& acountModel() const { return m_acountModel; }
    // A withdrawal has been sent and its reply has not arrived yet.
    bool isWithdrawing() const { return m_withdrawing; }

    // The settlement card number as shown: first six, "******", last four.
    static QString maskedCardNumber(const QString& bankno);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void creatUI();
    void creatMessageView();
    void makeRows();
    void setFee(const QString& text);
    void refreshAfterUnknownOutcome();

    DefaultMessage* m_defaulMessage = nullptr;
    QScrollArea* m_backScrollView = nullptr;
    QWidget* m_content = nullptr;
    ApplySummaryBlock m_summary;
    AmountTextField* m_input = nullptr;
    QPushButton* m_submit = nullptr;
    TableView* m_table = nullptr;
    QList<ApplyFinancialModel> m_modelArray;
    QPointer<ServeForVCOfTextfield> m_serve;
    QString m_balance;
    AcountModel m_acountModel;
    bool m_withdrawing = false;
};
