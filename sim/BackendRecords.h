#pragma once
// The back office of the simulated back end: the signed record queries, the
// password and SMS-code operations, the message centre;
// and the page peers of the receipt, help and web-site pages and the store's
// lookup service.
#include <QString>

namespace sim {

class BackendPeer;
class SimHost;

inline const QString kSmsCode = QStringLiteral("123456");
inline const QString kTradeRoute = QStringLiteral("/small_agent/recordAppController/historyTradeRecord.htm");
inline const QString kWithdrawRoute = QStringLiteral("/small_agent/recordAppController/t0withdrawRecord.htm");
inline const QString kSettleRoute = QStringLiteral("/small_agent/apptranT1/t_1.htm");
inline const QString kReceiptPath = QStringLiteral("/mpos_esignature/findESignature.do");
// Records each merchant has per kind; pages of 20 give 20 then 7.
constexpr int kRecordCount = 27;
// Messages per merchant, 10 a page.
constexpr int kMessageCount = 12;

void addRecordsOperations(BackendPeer& peer);
// The page peers ("hosts/ereceipt", "hosts/help", "hosts/websitePage", "hosts/store").
void addRecordsPeers(SimHost& host);

} // namespace sim
