/*
 * Answers the review-state and stored-record queries from each merchant's fixture entry. Either
 * answer can be replaced by a reply scripted in the fixtures. Both handlers first try scripted(),
 * so a scripted reply wins even for a merchant the fixtures do not list. Only without one do they
 * look the merchant up by "shopperid" and build the reply through BackendPeer::rsp.
 */
#include "BackendReview.h"
#include "BackendPeer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sim {

namespace {
// The reply a fixture gives in place of the peer's own, when there is one.
std::optional<HttpReply> scripted(const BackendPeer& peer, const QString& shopperid, const QString& operation)
{
    // Walks "review" → shopperid → operation. A missing key at any level yields a non-object, so
    // the built reply is used.
    const QJsonValue v = peer.fixtures().value(QStringLiteral("review")).toObject().value(shopperid).toObject().value(operation);
    if (!v.isObject())
        return std::nullopt;
    // The fixture object is sent exactly as written, with no rspCode or rspMsg added.
    return HttpReply::json(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}
} // namespace

void addReviewOperations(BackendPeer& peer)
{
    BackendPeer::Operation querystatus;
    querystatus.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString id = form.value(QStringLiteral("shopperid"));
        if (auto r = scripted(peer, id, QStringLiteral("querystatus")))
            return *r;
        // An empty shopperid is treated as unknown without a lookup.
        const QJsonObject m = id.isEmpty() ? QJsonObject() : peer.merchantBy(QStringLiteral("shopperid"), id);
        if (m.isEmpty())
            return BackendPeer::rsp(QStringLiteral("2222"), QStringLiteral("商户不存在"));
        const QString flag = m.value(QStringLiteral("flag")).toString();
        QJsonObject extra{{QStringLiteral("status"), flag}};
        if (flag == QLatin1String("2")) {
            // When there is no rejectReason, the merchant's own "rspMsg" field is used as the
            // reason.
            const QString reason = m.contains(QStringLiteral("rejectReason")) ? m.value(QStringLiteral("rejectReason")).toString()
                                                                              : m.value(QStringLiteral("rspMsg")).toString();
            return BackendPeer::rsp(QStringLiteral("0000"), reason, extra);
        }
        // Only an approved merchant gets its data. Flags "1" and "3" get the status alone.
        if (flag == QLatin1String("0")) {
            extra.insert(QStringLiteral("flag"), flag);
            // This reply names the card "bankNo" and the type "shopperType".
            extra.insert(QStringLiteral("bankNo"), m.value(QStringLiteral("bankno")));
            extra.insert(QStringLiteral("shopperType"), m.value(QStringLiteral("shoppertype")));
            // Copies only the keys the merchant actually has, so a missing key is absent from the
            // reply rather than null.
            for (const char* key : {"idNo", "name", "scompany", "bankname", "cardprovince", "cardcity", "branchBankName",
                                    "openT+0", "t0Fee", "t0fixedamount", "t0maxamount", "t0minamount"}) {
                const QString k = QString::fromLatin1(key);
                if (m.contains(k))
                    extra.insert(k, m.value(k));
            }
        }
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), extra);
    };
    peer.addOperation(kQuerystatusRoute, querystatus);

    BackendPeer::Operation queryshopper;
    queryshopper.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString id = form.value(QStringLiteral("shopperid"));
        if (auto r = scripted(peer, id, QStringLiteral("queryshopper")))
            return *r;
        const QJsonObject m = id.isEmpty() ? QJsonObject() : peer.merchantBy(QStringLiteral("shopperid"), id);
        // The record goes only to the merchant's own mobile.
        if (m.isEmpty() || m.value(QStringLiteral("mobile")).toString() != form.value(QStringLiteral("tel"))
            || !m.value(QStringLiteral("shopper")).isObject())
            return BackendPeer::rsp(QStringLiteral("0001"), QStringLiteral("未查询到商户信息"));
        // The single stored record is wrapped in a one-element array.
        QJsonObject extra{{QStringLiteral("shopper"), QJsonArray{m.value(QStringLiteral("shopper"))}}};
        if (m.contains(QStringLiteral("remotefee")))
            extra.insert(QStringLiteral("remotefee"), m.value(QStringLiteral("remotefee")));
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), extra);
    };
    peer.addOperation(kQueryshopperRoute, queryshopper);
}

} // namespace sim
