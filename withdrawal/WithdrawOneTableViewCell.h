#pragma once
// The row of every money record list: date, amount, amount received, fee and
// a status label that the list's owner fills. Amounts are shown from integer
// cents read off the record's decimal texts.
#include "TableView.h"

#include <QList>

class QLabel;
class RecordModel;

class WithdrawOneTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit WithdrawOneTableViewCell(QWidget* parent = nullptr);

    // The list kind: "immediatelyQuery" (D0 withdrawals), "TRADE" (trades),
    // none for settlements. The texts are the same for every kind.
    void setKey(const QString& key) { m_key = key; }
    QString key() const { return m_key; }

    // Writes date, amount, amount received (amount - fee) and fee.
    void setRecord(const RecordModel& record);

    QLabel* dateLable() const { return m_dateLable; }
    QLabel* amountLabel() const { return m_amountLabel; }
    QLabel* actualMoneyLabel() const { return m_actualMoneyLabel; }
    QLabel* procedureLabel() const { return m_procedureLabel; }
    // Filled by the owner (RecordModel::statusText).
    QLabel* statusLabel() const { return m_statusLabel; }

    // Sets the status text of the kind, or clears the label when the status
    // has no text, so a reused row never shows the text of another record.
    void setStatusText(const std::optional<QString>& text);

    // The table shows the D0 withdrawal records of `rows` (read at every
    // reload; it outlives the table) in rows of this kind, 70 points high.
    static void showD0Records(TableView* table, const QList<RecordModel>* rows);

    static inline const QString kLayoutName = QStringLiteral("WithdrawOneTableViewCell");

private:
    QString m_key;
    QLabel* m_dateLable;
    QLabel* m_amountLabel;
    QLabel* m_actualMoneyLabel;
    QLabel* m_procedureLabel;
    QLabel* m_statusLabel;
};
