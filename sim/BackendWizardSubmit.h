#pragma once
// The face-sign wizard's two submissions, answered with "returnCode" and "msg":
//   the picture host's uploadphoto.do: "identityId", "shopperType" and one
//     photograph per slot (Base64 JPEG) with "signaturePhoto"; six slots for
//     shopperType "0", eight otherwise. "0000" accepted; "1001" an identity
//     number already registered (fixtures "registration"."registeredIds");
//     "8888" with the missing or unreadable slot named in "msg".
//   the back end's merchantreg: the record's 30 parameters (individual) or 32
//     (enterprise, with licenseNo and scompany), in their fixed order. "0000"
//     registered; "1001" the mobile number of a merchant whose registration
//     is not open (flag other than "1"); "8888"
//     with the first missing, misplaced or empty required parameter in "msg".
#include <QString>
#include <QStringList>

namespace sim {

class BackendPeer;
class PicturePeer;

inline const QString kWizardUploadPhotoPath = QStringLiteral("/image_pos/uploadphoto.do");
inline const QString kWizardMerchantregRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=merchantreg");

// The parameters of merchantreg in order, for an individual or an enterprise.
QStringList wizardMerchantregOrder(bool enterprise);
QStringList wizardPhotoKeys(bool enterprise);

void addWizardSubmitOperations(BackendPeer& backend, PicturePeer& picture);

} // namespace sim
