/*
 * Wraps the picture peer's uploadphoto route, so the wizard's photograph upload is checked here
 * and every other upload reaches the handler that was on the route before. isWizardPhotoUpload
 * tells the two apart by the form's first field. The wizard path then rejects an identity already
 * registered, compares the field names against a fixed order built from wizardPhotoKeys, and
 * requires the images to decode through HttpRequest::imageField. Nothing is stored: the outcome
 * appears only in the reply and in lcSimWizard log lines, which show the identity masked.
 */
#include "BackendWizardSubmit.h"
#include "BackendOnboarding.h"
#include "BackendPeer.h"
#include "WebPeers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSimWizard, "pos.sim.wizard")

namespace sim {

namespace {
HttpReply returnCode(const QString& code, const QString& msg)
{
    const QJsonObject o{{QStringLiteral("returnCode"), code}, {QStringLiteral("msg"), msg}};
    return HttpReply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// The keys' order is part of the expected field order, so inserting or reordering keys changes
// what the upload accepts.
QStringList wizardPhotoKeys(bool enterprise)
{
    QStringList keys{QStringLiteral("handIdentityCardPhoto"), QStringLiteral("frontIdentityCardPhoto"),
                     QStringLiteral("reverseIdentityCardPhoto"), QStringLiteral("storePhoto"),
                     QStringLiteral("settlementCardPhoto"), QStringLiteral("creditCardPhoto")};
    if (enterprise)
        keys << QStringLiteral("licensePhoto") << QStringLiteral("instorePhoto");
    return keys;
}

bool isWizardPhotoUpload(const HttpRequest& req)
{
    // The wizard names the merchant first; the registration's form ends with it.
    const auto pairs = req.formPairs();
    // An empty form never counts as the wizard's.
    return !pairs.isEmpty()
           && (pairs.first().first == QLatin1String("identityId") || pairs.first().first == QLatin1String("shopperType"));
}

void addWizardSubmitOperations(BackendPeer& backend, PicturePeer& picture)
{
    // Captured by pointer, so the BackendPeer must outlive the picture peer's route.
    BackendPeer* peer = &backend;
    // Read before addRoute replaces the route.
    const RoutedPeer::Handler registration = picture.routeHandler(kWizardUploadPhotoPath);
    picture.addRoute(kWizardUploadPhotoPath, [peer, registration](const HttpRequest& req) {
        // When there is no earlier handler, every upload goes through the wizard's checks.
        if (!isWizardPhotoUpload(req) && registration)
            return registration(req);
        const auto form = req.form();
        const QString identity = form.value(QStringLiteral("identityId"));
        // Any shopperType other than "0", including a missing one, is treated as enterprise.
        const bool enterprise = form.value(QStringLiteral("shopperType")) != QLatin1String("0");
        // Read from the fixtures' "registration" object, which is separate from the "wizard"
        // object used by the back-end wizard operations.
        const QJsonArray registered =
            peer->fixtures().value(QStringLiteral("registration")).toObject().value(QStringLiteral("registeredIds")).toArray();
        // Only string entries equal to the identity match.
        if (registered.contains(identity))
            return returnCode(QStringLiteral("1001"), QStringLiteral("电话号码已存在"));
        // The fields in their fixed order, the client's version and type behind them.
        QStringList names;
        for (const auto& pair : req.formPairs())
            names << pair.first;
        // The first two fields swap places by type: an enterprise sends shopperType first. An
        // individual therefore expects 2 + 6 + 1 + 2 = 11 names, and an enterprise 13.
        QStringList expected = enterprise ? QStringList{QStringLiteral("shopperType"), QStringLiteral("identityId")}
                                          : QStringList{QStringLiteral("identityId"), QStringLiteral("shopperType")};
        expected << wizardPhotoKeys(enterprise) << QStringLiteral("signaturePhoto") << QStringLiteral("version")
                 << QStringLiteral("type");
        if (names != expected) {
            qCInfo(lcSimWizard) << "uploadphoto: fields out of order" << names;
            return returnCode(QStringLiteral("8888"), QStringLiteral("参数有误"));
        }
        // A photograph given must be one; an empty value is a slot left empty.
        QString firstMissing;
        int photos = 0;
        const QStringList images = wizardPhotoKeys(enterprise) << QStringLiteral("signaturePhoto");
        for (const QString& key : images) {
            // given looks at the raw value, while readable requires Base64 that decodes to
            // JPEG-marked bytes. A non-empty value that does not decode is rejected at once with
            // its key.
            const bool given = !req.rawFormValue(key).isEmpty();
            const bool readable = !req.imageField(key).isEmpty();
            if (given && !readable) {
                qCInfo(lcSimWizard) << "uploadphoto: unreadable" << key << "for" << maskedNumber(identity);
                return returnCode(QStringLiteral("8888"), QStringLiteral("照片无法读取: %1").arg(key));
            }
            // The signature must be readable if it is given, but it may be empty and is never
            // counted.
            if (key == QLatin1String("signaturePhoto"))
                continue;
            if (readable)
                ++photos;
            else if (firstMissing.isEmpty())
                firstMissing = key;
        }
        // An individual gives all six; an enterprise may leave one of its eight out.
        if (photos < (enterprise ? 7 : 6)) {
            // firstMissing is the first empty slot in key order. With storePhoto and
            // creditCardPhoto both empty on an individual, the msg names storePhoto.
            qCInfo(lcSimWizard) << "uploadphoto: no readable" << firstMissing << "for" << maskedNumber(identity);
            return returnCode(QStringLiteral("8888"), QStringLiteral("照片不全: %1").arg(firstMissing));
        }
        qCInfo(lcSimWizard) << "uploadphoto: accepted for" << maskedNumber(identity);
        return returnCode(QStringLiteral("0000"), QStringLiteral("上传成功"));
    });

}

} // namespace sim
