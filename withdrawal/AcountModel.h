#pragma once
// One account summary of the D0 withdrawal operations; every field is text as
// the back end wrote it ("%@" of the reply value).
#include <QString>

class AcountModel {
public:
    QString name;            // left unset by the withdrawal screens
    QString tel;             // left unset
    QString availableAmount; // "availableAmount": withdrawable today
    QString balanceAmount;   // "amount": the day's balance
    QString limitAmount;     // "limitperday": credit line
    QString pendingAmount;   // "d0AuditValue": waiting for processing
};
