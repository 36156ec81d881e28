#pragma once
// The end of a registration and of a resubmission: the image service's
// photograph upload (uploadphoto.do) and update (updatephoto.do), and the back
// end's new merchant record (merchantreg) and corrected record (updateshopper).
//
// Every image value must decode as a JPEG, and every body must carry its
// parameters in the operation's fixed order; a body that does not is refused
// with a code of its own, so that a test sees it. The peer keeps what it
// accepted: the photograph sets by their "photoid", and the merchant's review
// state ("flag" of the fixture merchant) moves to "3" (under review) after an
// accepted record.
//
// Fixtures: the top-level key "submission" may hold "recordReply":
// "returnCode" to have the two record operations answer "returnCode"/"msg"
// instead of "rspCode"/"rspMsg". merchantreg finds the merchant by "tel"
// (its "mobile"), updateshopper by "shopperid"; identity numbers listed in
// "registration"."registeredIds" or held by another merchant are refused ("1111").
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace sim {

class BackendPeer;
class PicturePeer;

inline const QString kUploadphotoPath = QStringLiteral("/image_pos/uploadphoto.do");
inline const QString kUpdatephotoPath = QStringLiteral("/image_pos/updatephoto.do");
inline const QString kMerchantregRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=merchantreg");
inline const QString kUpdateshopperRoute = QStringLiteral("/small_agent/appmerchantController.htm?method=updateshopper");

// The photograph sets the image service holds, owned by the picture peer.
class SubmissionStore : public QObject {
    Q_OBJECT
public:
    explicit SubmissionStore(QObject* parent) : QObject(parent) {}
    struct PhotoSet {
        QString identityId;
        QString shopperType;
        QMap<QString, QByteArray> jpegs; // by form key, "signaturePhoto" included
    };
    QMap<QString, PhotoSet> photoSets() const { return m_sets; }
    static SubmissionStore* of(const PicturePeer& picture);

private:
    friend void addSubmissionOperations(BackendPeer& backend, PicturePeer& picture);
    QMap<QString, PhotoSet> m_sets;
    int m_next = 1;
};

void addSubmissionOperations(BackendPeer& backend, PicturePeer& picture);

// The photograph keys of each slot, in slot order: with same-day withdrawal
// open the credit card is the sixth slot and the licence the seventh; otherwise
// the licence is the sixth.
QStringList photoKeysInSlotOrder(bool openT0);

} // namespace sim
