#pragma once
// The back end's same-day (D0) withdrawal: account summary with the record
// pages, withdrawable amount, fee quote and withdrawal, answered from the
// fixtures' "d0" accounts (keyed by merchant identifier). An accepted
// withdrawal lowers the withdrawable amount, adds a record and is logged in
// the fixtures' "acceptedWithdrawals" (merchantId, traceNo, amount).
//
// Per account, "answers" can override an operation ("summary", "available",
// "commission", "withdraw") with {"rspCode", "rspMsg"}, a raw {"body"}, a
// {"delayMs"}, or for "withdraw" {"applyThenDrop": true}: the withdrawal is
// applied and the connection closes without an answer.
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kD0SummaryRoute = QStringLiteral("/small_agent/recordAppController/immediatelyMoney.htm");
inline const QString kD0AvailableRoute = QStringLiteral("/small_agent/recordAppController/balance.htm");
inline const QString kD0CommissionRoute = QStringLiteral("/small_agent/appCommissionCotroller.htm?method=d0Commission");
inline const QString kD0WithdrawRoute = QStringLiteral("/small_agent/recordAppController/t0withdraw.htm");

void addWithdrawalOperations(BackendPeer& peer);

// The peer's own reading of a yuan text into cents: digits, at most two
// decimals; false for anything else.
bool simCents(const QString& text, qint64* cents);

} // namespace sim
