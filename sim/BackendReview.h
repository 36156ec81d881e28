#pragma once
// The back end's review operations: the review state of a merchant
// (querystatus) and the stored registration record of a rejected merchant
// (queryshopper). Neither is signed.
//
// A merchant's review state is its "flag" in the fixtures ("0" approved, "1"
// not registered, "2" rejected, "3" under review); a rejection's reason is
// "rejectReason". The stored record is the merchant's "shopper" object (the
// back end's upper-case keys) with its fee terms in "remotefee".
//   querystatus: "shopperid" -> "0000" with "status" (the flag) and, for "0",
//     the merchant's data; for "2" the reason as "rspMsg"; "2222" for an
//     unknown merchant.
//   queryshopper: "shopperid", "tel" (the merchant's mobile) -> "0000" with
//     "shopper": [record] and "remotefee"; "0001" when the merchant is unknown,
//     the mobile is not its own or no record is stored.
// Either reply can be replaced for one merchant under the top-level key
// "review": {shopperid: {"querystatus": {reply}, "queryshopper": {reply}}}, so
// that a fixture can give numbers, nulls or missing keys as a back end might.
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kQuerystatusRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=querystatus");
inline const QString kQueryshopperRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=queryshopper");

void addReviewOperations(BackendPeer& peer);

} // namespace sim
