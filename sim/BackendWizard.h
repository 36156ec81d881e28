#pragma once
// The back end's answers to the face-sign wizard, under the fixtures' key
// "wizard", in the "returnCode" convention:
// - querymerchant (tel): an invitation of "invitations" gives "0000" with its
//   "status" and "shopperinform"; an unknown number "2222".
// - ajaxsid (identityId): "0000" free; "1111" when a merchant's "idNo" or
//   "registeredIds" holds it; an entry of "refusedIds" its own code and "msg";
//   a number not 15 digits or 17 digits and a digit or upper-case "X": "2002".
// - merchantreg carrying "settlementtype" (the wizard's body, 30 parameters for
//   an individual, 32 for an enterprise, in their fixed order): "0000" and the
//   form recorded under "registrations"; "1001" when the mobile number belongs
//   to a merchant or an earlier registration; "8888" with "msg" for a card of
//   "refusedCards" or a body out of order. Any other merchantreg goes to the
//   handler registered before.
#include <QString>
#include <QStringList>

namespace sim {

class BackendPeer;

inline const QString kQuerymerchantRoute = QStringLiteral("/small_agent/appmerchantcontroller.htm?method=querymerchant");
inline const QString kAjaxsidRoute = QStringLiteral("/small_agent/appLogin.htm?method=ajaxsid");
inline const QString kWizardMerchantregRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=merchantreg");

// The wizard's registration parameters in order; the enterprise adds licenseNo and scompany.
QStringList wizardRegistrationOrder(bool enterprise);

void addWizardOperations(BackendPeer& peer);

} // namespace sim
