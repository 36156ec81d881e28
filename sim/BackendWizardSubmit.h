#pragma once
// The face-sign wizard's photograph upload on the picture host
// (uploadphoto.do, the registration's route too), answered with "returnCode"
// and "msg". The wizard's form starts with "identityId" and "shopperType" and
// carries one photograph per slot (Base64 JPEG, or an empty value for a slot
// left empty) and "signaturePhoto": six slots for shopperType "0", all of them
// given, eight otherwise, at least seven given. "0000" accepted; "1001" an
// identity number already registered (fixtures "registration"."registeredIds");
// "8888" for fields out of their order, or with the missing or unreadable slot
// named in "msg". Any other upload
// goes to the handler registered before (the registration's).
#include <QString>
#include <QStringList>

namespace sim {

class BackendPeer;
class PicturePeer;
struct HttpRequest;

inline const QString kWizardUploadPhotoPath = QStringLiteral("/image_pos/uploadphoto.do");

QStringList wizardPhotoKeys(bool enterprise);
bool isWizardPhotoUpload(const HttpRequest& req);

// Registered after the registration's own upload, which it wraps.
void addWizardSubmitOperations(BackendPeer& backend, PicturePeer& picture);

} // namespace sim
