#include "BackendCollections.h"
#include "BackendPeer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace sim {
namespace {

// The peer's own check: every pair before "mac", then "&merchantKey=" and the key.
QJsonObject signer(const BackendPeer& peer, const HttpRequest& req)
{
    QStringList parts;
    QString mac, merchantId;
    for (const auto& p : req.formPairs()) {
        if (p.first == QLatin1String("mac")) {
            mac = p.second;
            break;
        }
        if (p.first == QLatin1String("merchantId"))
            merchantId = p.second;
        parts << p.first + QLatin1Char('=') + p.second;
    }
    const QJsonObject merchant = peer.merchantBy(QStringLiteral("shopperid"), merchantId);
    const QString key = merchant.value(QStringLiteral("merchantKey")).toString();
    if (mac.isEmpty() || key.isEmpty())
        return {};
    if (BackendPeer::md5Upper(parts.join(QLatin1Char('&')) + QStringLiteral("&merchantKey=") + key) != mac)
        return {};
    return merchant;
}

HttpReply failure(const QString& code, const QString& text)
{
    return BackendPeer::rsp(code, QString(), {{QStringLiteral("resultMessage"), text}});
}

} // namespace

void addCollectionOperations(BackendPeer& peer)
{
    BackendPeer::Operation today;
    today.handler = [&peer](const HttpRequest& req, const QMap<QString, QString>& form) {
        const QJsonObject scripted = peer.fixtures().value(QStringLiteral("todayTradeAnswer")).toObject();
        if (!scripted.isEmpty())
            return failure(scripted.value(QStringLiteral("rspCode")).toString(),
                           scripted.value(QStringLiteral("resultMessage")).toString());
        const QJsonObject merchant = signer(peer, req);
        if (merchant.isEmpty())
            return failure(BackendPeer::kBadMac, QStringLiteral("签名校验失败"));
        const QString id = merchant.value(QStringLiteral("shopperid")).toString();
        const QJsonObject all = peer.fixtures().value(QStringLiteral("todayTrades")).toObject();
        QJsonArray items;
        if (all.contains(id)) {
            items = all.value(id).toArray();
        } else {
            for (int i = 0; i < 3; ++i)
                items << QJsonObject{{QStringLiteral("status"), QString::number(2 - i % 2)},
                                     {QStringLiteral("timestamp"), QStringLiteral("2026121409%1000").arg(10 + i * 7)},
                                     {QStringLiteral("amount"), QStringLiteral("%1.50").arg(88 + i * 100)},
                                     {QStringLiteral("commission"), QStringLiteral("0.53")}};
        }
        const int page = qMax(1, form.value(QStringLiteral("page")).toInt());
        const int size = qMax(1, form.value(QStringLiteral("pageSize")).toInt());
        QJsonArray list;
        for (int i = (page - 1) * size; i < qMin(int(items.size()), page * size); ++i)
            list << items[i];
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"),
                                {{QStringLiteral("total"), items.size()}, {QStringLiteral("recordList"), list}});
    };
    peer.addOperation(kTodayTradeRoute, today);
}

} // namespace sim
