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

bool isJpeg(const QString& base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() > 4 && decoded.decoded.startsWith("\xFF\xD8");
}

// What the peer needs of a registration; the rest may be empty (no wizard
// step fills eviceNumber, and the same-day fields depend on the profile).
const QStringList kRequired = {QStringLiteral("tel"),        QStringLiteral("cardProvince"), QStringLiteral("cardCity"),
                               QStringLiteral("billCity"),   QStringLiteral("shopperType"),  QStringLiteral("Name"),
                               QStringLiteral("clientName"), QStringLiteral("identityId"),   QStringLiteral("industryType"),
                               QStringLiteral("address"),    QStringLiteral("billName"),     QStringLiteral("bankCard"),
                               QStringLiteral("branchBankName"), QStringLiteral("billProvince"), QStringLiteral("licenseNo"),
                               QStringLiteral("scompany")};
} // namespace

QStringList wizardMerchantregOrder(bool enterprise)
{
    QStringList order{QStringLiteral("tel"), QStringLiteral("cardProvince"), QStringLiteral("cardCity"),
                      QStringLiteral("billCity"), QStringLiteral("shopperType"), QStringLiteral("fee")};
    if (enterprise)
        order << QStringLiteral("licenseNo");
    order << QStringLiteral("eviceNumber") << QStringLiteral("Name") << QStringLiteral("clientName")
          << QStringLiteral("identityId") << QStringLiteral("industryType") << QStringLiteral("address")
          << QStringLiteral("billName") << QStringLiteral("shopperLimit") << QStringLiteral("bankCard")
          << QStringLiteral("branchBankName") << QStringLiteral("shopperidp") << QStringLiteral("billProvince")
          << QStringLiteral("settlementtype");
    if (enterprise)
        order << QStringLiteral("scompany");
    order << QStringLiteral("t0type") << QStringLiteral("t1type") << QStringLiteral("t0fixedamount")
          << QStringLiteral("t0additionfee") << QStringLiteral("t0topamount") << QStringLiteral("t0minamount")
          << QStringLiteral("t0maxamount") << QStringLiteral("t0Fee") << QStringLiteral("t1fee")
          << QStringLiteral("t1topamount") << QStringLiteral("cardType");
    return order;
}

QStringList wizardPhotoKeys(bool enterprise)
{
    QStringList keys{QStringLiteral("handIdentityCardPhoto"), QStringLiteral("frontIdentityCardPhoto"),
                     QStringLiteral("reverseIdentityCardPhoto"), QStringLiteral("storePhoto"),
                     QStringLiteral("settlementCardPhoto"), QStringLiteral("creditCardPhoto")};
    if (enterprise)
        keys << QStringLiteral("licensePhoto") << QStringLiteral("instorePhoto");
    return keys;
}

void addWizardSubmitOperations(BackendPeer& backend, PicturePeer& picture)
{
    BackendPeer* peer = &backend;
    picture.addRoute(kWizardUploadPhotoPath, [peer](const HttpRequest& req) {
        const auto form = req.form();
        const QString identity = form.value(QStringLiteral("identityId"));
        const bool enterprise = form.value(QStringLiteral("shopperType")) != QLatin1String("0");
        const QJsonArray registered =
            peer->fixtures().value(QStringLiteral("registration")).toObject().value(QStringLiteral("registeredIds")).toArray();
        if (registered.contains(identity))
            return returnCode(QStringLiteral("1001"), QStringLiteral("电话号码已存在"));
        for (const QString& key : wizardPhotoKeys(enterprise)) {
            if (!isJpeg(form.value(key))) {
                qCInfo(lcSimWizard) << "uploadphoto: no readable" << key << "for" << maskedNumber(identity);
                return returnCode(QStringLiteral("8888"), QStringLiteral("照片不全: %1").arg(key));
            }
        }
        qCInfo(lcSimWizard) << "uploadphoto: accepted for" << maskedNumber(identity);
        return returnCode(QStringLiteral("0000"), QStringLiteral("上传成功"));
    });

    BackendPeer::Operation merchantreg;
    merchantreg.handler = [peer](const HttpRequest& req, const QMap<QString, QString>& form) {
        const auto pairs = req.formPairs();
        const bool enterprise = form.value(QStringLiteral("shopperType")) == QLatin1String("1");
        const QStringList order = wizardMerchantregOrder(enterprise);
        // The app's client adds "version" and "type" after the record's parameters.
        QStringList names;
        for (const auto& p : pairs)
            if (p.first != QLatin1String("version") && p.first != QLatin1String("type"))
                names << p.first;
        if (names != order) {
            for (int i = 0; i < order.size(); ++i)
                if (names.value(i) != order.at(i))
                    return returnCode(QStringLiteral("8888"), QStringLiteral("参数有误: %1").arg(order.at(i)));
            return returnCode(QStringLiteral("8888"), QStringLiteral("参数有误: %1").arg(names.value(order.size())));
        }
        for (const QString& name : kRequired)
            if (order.contains(name) && form.value(name).isEmpty())
                return returnCode(QStringLiteral("8888"), QStringLiteral("参数不全: %1").arg(name));
        for (const QString& name : order)
            if (form.value(name) == QLatin1String("(null)"))
                return returnCode(QStringLiteral("8888"), QStringLiteral("参数有误: %1").arg(name));
        // A number that already belongs to a registered merchant (one whose
        // registration is not still open).
        const QJsonObject owner = peer->merchantBy(QStringLiteral("mobile"), form.value(QStringLiteral("tel")));
        if (!owner.isEmpty() && owner.value(QStringLiteral("flag")).toString() != QLatin1String("1"))
            return returnCode(QStringLiteral("1001"), QStringLiteral("电话号码已存在"));
        qCInfo(lcSimWizard) << "merchantreg:" << order.size() << "parameters, card" << maskedNumber(form.value(QStringLiteral("bankCard")));
        return returnCode(QStringLiteral("0000"), QStringLiteral("注册成功"));
    };
    backend.addOperation(kWizardMerchantregRoute, merchantreg);
}

} // namespace sim
