#pragma once
// A settlement account row: grey title on the left, bold value on the right.
#include "ApplyFinancialModel.h"
#include "TableView.h"

class QLabel;

class SettlementMessageCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SettlementMessageCell(int screenWidth, QWidget* parent = nullptr);
    void setApplyModel(const ApplyFinancialModel& model);
    ApplyFinancialModel applyModel() const { return m_model; }
    QLabel* leftLabel() const { return m_left; }
    QLabel* rightLabel() const { return m_right; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int m_screenWidth;
    ApplyFinancialModel m_model;
    QLabel* m_left;
    QLabel* m_right;
};
