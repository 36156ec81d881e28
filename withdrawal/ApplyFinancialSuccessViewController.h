#pragma once
// "D0理财提现提交成功": after an accepted withdrawal. The summary block read
// again, a notice, and the button that opens the D0 withdrawal record query
// with the withdrawal screens taken off the stack.
#include "AcountModel.h"
#include "ApplySummaryBlock.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

class QPushButton;

class ApplyFinancialSuccessViewController : public ViewController {
    Q_OBJECT
public:
    explicit ApplyFinancialSuccessViewController(QObject* parent = nullptr);

    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    void networking();
    void parseData(const QByteArray& body);
    void submitBtnAction();

    const ApplySummaryBlock& summary() const { return m_summary; }
    QPushButton* submitButton() const { return m_button; }

    // The record query, opened by class name.
    static constexpr ScreenOpening kRecordQueries = ScreenOpening::of<InquiryScreen>("InquiryViewController");
    static constexpr ScreenOpening kOpenings[] = {kRecordQueries};

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void creatUI();
    void createSuccessView();
    QWidget* m_content = nullptr;
    ApplySummaryBlock m_summary;
    AcountModel m_acountModel;
    QPushButton* m_button = nullptr;
};
