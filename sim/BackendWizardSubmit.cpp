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
    return !pairs.isEmpty()
           && (pairs.first().first == QLatin1String("identityId") || pairs.first().first == QLatin1String("shopperType"));
}

void addWizardSubmitOperations(BackendPeer& backend, PicturePeer& picture)
{
    BackendPeer* peer = &backend;
    const RoutedPeer::Handler registration = picture.routeHandler(kWizardUploadPhotoPath);
    picture.addRoute(kWizardUploadPhotoPath, [peer, registration](const HttpRequest& req) {
        if (!isWizardPhotoUpload(req) && registration)
            return registration(req);
        const auto form = req.form();
        const QString identity = form.value(QStringLiteral("identityId"));
        const bool enterprise = form.value(QStringLiteral("shopperType")) != QLatin1String("0");
        const QJsonArray registered =
            peer->fixtures().value(QStringLiteral("registration")).toObject().value(QStringLiteral("registeredIds")).toArray();
        if (registered.contains(identity))
            return returnCode(QStringLiteral("1001"), QStringLiteral("电话号码已存在"));
        for (const QString& key : wizardPhotoKeys(enterprise)) {
            if (req.imageField(key).isEmpty()) {
                qCInfo(lcSimWizard) << "uploadphoto: no readable" << key << "for" << maskedNumber(identity);
                return returnCode(QStringLiteral("8888"), QStringLiteral("照片不全: %1").arg(key));
            }
        }
        qCInfo(lcSimWizard) << "uploadphoto: accepted for" << maskedNumber(identity);
        return returnCode(QStringLiteral("0000"), QStringLiteral("上传成功"));
    });

}

} // namespace sim
