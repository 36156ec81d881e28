#pragma once
// The back end's SMS receipt: a signed request naming a sale and a phone
// number; the signature is checked against the merchant's key ("3331" when it
// does not match), a request missing one of the sale's numbers names no sale
// ("1112"), and each receipt sent is recorded under the fixtures' key
// "smsReceipts" (shopperid, tel, batch_number, pos_traceno, merchant_no,
// termianl_no).
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kSmsReceiptRoute = QStringLiteral("/small_agent/appSmsController.htm?method=sendAppTranSms");

void addSmsReceiptOperation(BackendPeer& peer);

} // namespace sim
