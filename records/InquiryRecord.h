#pragma once
// One row of a record query, from an element of the reply's "recordList".
#include <QJsonObject>
#include <QString>

struct InquiryRecord {
    QString status;    // "status", "0".."3"
    QString date;      // "timestamp" yyyyMMddHHmmss written as yyyy-MM-dd HH:mm:ss
    QString amount;    // "amount", yuan as sent
    QString procedure; // "commission", the fee, yuan as sent
    QString orderId;   // "orderId"

    static InquiryRecord fromReply(const QJsonObject& o);
};

namespace records {
// A yuan text ("12.5", "1500", "-3.456") in cents, rounded half away from zero
// at the third decimal; ok false when it is no number.
qint64 yuanToCents(const QString& yuan, bool* ok = nullptr);
// Cents as yuan with two decimals ("12.50").
QString centsText(qint64 cents);
} // namespace records
