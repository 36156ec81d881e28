#pragma once
// The back end as the older client of the four-tab shell reads it: the login
// answers "returnCode" and "msg" for the numbers of the fixtures' "tabShell"
// accounts ("1111" logged in, "0000" with a registration "status"), every
// other number as the live login; the balance reply carries the merchant's
// credit line ("tabShell" "creditLines", by merchant identifier) besides the
// withdrawable amount.
#include <QString>

namespace sim {

class BackendPeer;

inline const QString kTabShellFixtures = QStringLiteral("tabShell");

// Wraps the login and balance routes: add after the login and withdrawal operations.
void addTabShellOperations(BackendPeer& peer);

} // namespace sim
