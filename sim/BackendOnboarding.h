#pragma once
// The back end's registration operations: the region parameters (findparam),
// the bank list (querybank), a bank's branches in a city (querybankbranch) and
// the identity-number check (ajaxtelid).
//
// Data live in the fixtures under the top-level key "registration":
//   "provinces": [{provincial, provincialname}], "cities": [{areaid, city,
//   cityname, provincial, provincialname}], "banks": [{b2cDictId, dict, gbid}],
//   "branches": bank name -> city name -> [branch names],
//   "registeredIds": identity numbers already registered.
//   ajaxtelid: "tel", "sid" -> "0000" free, "1111" registered, "0001" no number.
//   querybankbranch: "city", "province", "bankname" (names) -> "0000" with
//     "bankbranch" (empty for a city without branches), "0002" unknown bank.
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kFindparamRoute = QStringLiteral("/small_agent/appReg.htm?method=findparam");
inline const QString kQuerybankRoute = QStringLiteral("/small_agent/bankController.htm?method=querybank");
inline const QString kQuerybankbranchRoute = QStringLiteral("/small_agent/bankController.htm?method=querybankbranch");
inline const QString kAjaxtelidRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=ajaxtelid");

void addOnboardingOperations(BackendPeer& peer);

// First 6 and last 4 kept: identity and card numbers in the peer's own log.
QString maskedNumber(const QString& number);

} // namespace sim
