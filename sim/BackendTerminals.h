#pragma once
// The back end's terminal binding and the card-BIN lookup service.
//
// Bindings live in the fixtures under the top-level key "terminals": the
// login mobile number -> list of {TERMNO, FIRSTVERIFY, LASTVERIFY, NAME}. A
// reader serial belongs to at most one merchant.
//   terminal list: "tel" -> "rspCode"/"returnCode" "0000" with "devicelist"
//     ("9001" for an unknown merchant);
//   binding: "tel", "deviceNum" -> "returnCode" "0000" bound, "1111" no serial,
//     "2222" unknown merchant, "3333" serial already bound.
// The card-BIN lookup answers "retCode" "Y" with the card's "data" for the
// BINs of kCardBins, "N" for any other card number.
#include <QString>

namespace sim {

class BackendPeer;
class CardBinPeer;

inline const QString kTerminalListRoute = QStringLiteral("/small_agent/appBundlingController.htm?method=selectdevice");
inline const QString kBindingRoute = QStringLiteral("/small_agent/appBundlingController.htm?method=devicenumbunding");
inline const QString kCardBinPath = QStringLiteral("/web_cardbin/cardbin/get.lyt");

void addTerminalOperations(BackendPeer& peer);
void addCardBinLookup(CardBinPeer& peer);

// Binds a serial to a merchant's mobile number in the peer's fixtures.
void bindTerminal(BackendPeer& peer, const QString& mobile, const QString& serial);

} // namespace sim
