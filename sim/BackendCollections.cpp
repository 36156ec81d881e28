/*
 * Registers the today's-trades operation on a BackendPeer. A scripted failure in the fixtures
 * overrides everything. Otherwise the request must come from a signing merchant, whose fixture
 * list, or three generated items, is cut to the requested page.
 */
#include "BackendCollections.h"
#include "BackendPeer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace sim {
namespace {

// The message slot stays empty and the failure text travels as the "resultMessage" field.
HttpReply failure(const QString& code, const QString& text)
{
    return BackendPeer::rsp(code, QString(), {{QStringLiteral("resultMessage"), text}});
}

} // namespace

void addCollectionOperations(BackendPeer& peer)
{
    BackendPeer::Operation today;
    today.handler = [&peer](const HttpRequest& req, const QMap<QString, QString>& form) {
        // Checked before the signature, so a scripted failure answers even unsigned requests.
        const QJsonObject scripted = peer.fixtures().value(QStringLiteral("todayTradeAnswer")).toObject();
        if (!scripted.isEmpty())
            return failure(scripted.value(QStringLiteral("rspCode")).toString(),
                           scripted.value(QStringLiteral("resultMessage")).toString());
        const QJsonObject merchant = peer.signingMerchant(req);
        // An empty object means no merchant matched the request's signature.
        if (merchant.isEmpty())
            return failure(BackendPeer::kBadMac, QStringLiteral("签名校验失败"));
        const QString id = merchant.value(QStringLiteral("shopperid")).toString();
        const QJsonObject all = peer.fixtures().value(QStringLiteral("todayTrades")).toObject();
        QJsonArray items;
        if (all.contains(id)) {
            items = all.value(id).toArray();
        } else {
            // Generated items get status "2", "1", "2" and amounts 88.50, 188.50, 288.50.
            for (int i = 0; i < 3; ++i)
                items << QJsonObject{{QStringLiteral("status"), QString::number(2 - i % 2)},
                                     {QStringLiteral("timestamp"), QStringLiteral("2026121409%1000").arg(10 + i * 7)},
                                     {QStringLiteral("amount"), QStringLiteral("%1.50").arg(88 + i * 100)},
                                     {QStringLiteral("commission"), QStringLiteral("0.53")}};
        }
        // Missing or non-numeric page and pageSize read as 0 and become 1.
        const int page = qMax(1, form.value(QStringLiteral("page")).toInt());
        const int size = qMax(1, form.value(QStringLiteral("pageSize")).toInt());
        QJsonArray list;
        // Page 2 of size 2 over 3 items yields only item 2; a page past the end is empty, while
        // "total" always counts every item.
        for (int i = (page - 1) * size; i < qMin(int(items.size()), page * size); ++i)
            list << items[i];
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"),
                                {{QStringLiteral("total"), items.size()}, {QStringLiteral("recordList"), list}});
    };
    // The handler holds peer by reference, so the peer must outlive its operations.
    peer.addOperation(kTodayTradeRoute, today);
}

} // namespace sim
