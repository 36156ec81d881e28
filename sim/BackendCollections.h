#pragma once
// Today's collections of the simulated back end: a signed, paged list of the
// day's trades; failures carry their text under "resultMessage".
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kTodayTradeRoute = QStringLiteral("/small_agent/recordAppController/todayTradeRecord.htm");

// Fixtures: "todayTrades" {merchantId: [items]} (none: 3 generated items);
// "todayTradeAnswer" {"rspCode", "resultMessage"} answers every request with that failure.
void addCollectionOperations(BackendPeer& peer);

} // namespace sim
