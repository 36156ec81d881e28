#pragma once
// One money record of a list (a D0 withdrawal, a trade, a settlement) as the
// back end's "recordList" items give it; every field is text.
#include <QJsonObject>
#include <QString>
#include <optional>

class RecordModel {
public:
    QString status() const { return m_status; }
    void setStatus(const QString& v) { m_status = v; }
    // "yyyy-MM-dd HH:mm:ss"; empty when the item's timestamp did not parse.
    QString date() const { return m_date; }
    void setDate(const QString& v) { m_date = v; }
    // Yuan, as the back end wrote it.
    QString amount() const { return m_amount; }
    void setAmount(const QString& v) { m_amount = v; }
    // The fee in yuan, as the back end wrote it.
    QString procedure() const { return m_procedure; }
    void setProcedure(const QString& v) { m_procedure = v; }
    QString orderId() const { return m_orderId; }
    void setOrderId(const QString& v) { m_orderId = v; }

    // "status = %@ \n date = %@ \n amount = %@"
    QString description() const;

    // A record from one "recordList" item: status, the timestamp
    // ("yyyyMMddHHmmss", local time) as the display date, amount and
    // "commission" as the fee; the order identifier when asked for (record queries).
    static RecordModel fromReplyItem(const QJsonObject& item, bool withOrderId = false);
    static QString displayDate(const QString& timestamp);

    // Which list a record is shown in: the status texts differ. The
    // withdrawal overview's own row words the D0 states its own way.
    enum class Kind { D0Withdrawal, Trade, Settlement, WithdrawalOverview };
    // The status text of the list kind, from the integer value of the status
    // text (its leading digits; empty counts as 0). None: the owner leaves the
    // status label as it is.
    static std::optional<QString> statusText(Kind kind, const QString& status);

private:
    QString m_status;
    QString m_date;
    QString m_amount;
    QString m_procedure;
    QString m_orderId;
};
