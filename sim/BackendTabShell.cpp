/*
 * Wraps two routes already present on the peer. The login handler it replaces is captured first
 * and called for numbers not among the fixtures' tabShell accounts. The balance handler is called
 * first, and its accepted reply is extended with a credit line.
 */
#include "BackendTabShell.h"
#include "BackendLogin.h"
#include "BackendPeer.h"
#include "BackendWithdrawal.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sim {

namespace {
// Returns the first account whose mobile matches exactly. It returns an empty object when none
// matches or the fixtures have no tabShell accounts.
QJsonObject tabShellAccount(const BackendPeer& peer, const QString& mobile)
{
    const QJsonArray accounts = peer.fixtures().value(kTabShellFixtures).toObject().value(QStringLiteral("accounts")).toArray();
    for (const auto& a : accounts)
        if (a.toObject().value(QStringLiteral("mobile")).toString() == mobile)
            return a.toObject();
    return {};
}

HttpReply oldStyle(const QString& code, const QString& msg, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("returnCode"), code);
    extra.insert(QStringLiteral("msg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}
} // namespace

void addTabShellOperations(BackendPeer& peer)
{
    const RoutedPeer::Handler liveLogin = peer.routeHandler(kLoginRoute);
    peer.addRoute(kLoginRoute, [&peer, liveLogin](const HttpRequest& req) {
        QString tel, password;
        // The first tel and the first password win when repeated. isNull tells a key not yet seen
        // from one sent with an empty value.
        for (const auto& p : req.formPairs()) {
            if (p.first == QLatin1String("tel") && tel.isNull())
                tel = p.second;
            else if (p.first == QLatin1String("password") && password.isNull())
                password = p.second;
        }
        const QJsonObject account = tabShellAccount(peer, tel);
        // With no earlier login route, the refusal uses BackendPeer::rsp instead of
        // returnCode/msg.
        if (account.isEmpty())
            return liveLogin ? liveLogin(req) : BackendPeer::rsp(QStringLiteral("0001"), kLoginRefused);
        if (tel.isEmpty() || account.value(QStringLiteral("password")).toString() != password)
            return oldStyle(QStringLiteral("0001"), kLoginRefused);
        const QString code = account.value(QStringLiteral("returnCode")).toString();
        // Code "1111" replies with scompany, shopperid and merchantKey taken from the merchant
        // named by the account's shopperid.
        if (code == QLatin1String("1111")) {
            // Logged in as a merchant of the fixtures: its name, identifier and key.
            const QJsonObject m = peer.merchantBy(QStringLiteral("shopperid"), account.value(QStringLiteral("shopperid")).toString());
            if (m.isEmpty())
                return oldStyle(QStringLiteral("0002"), QStringLiteral("商户不存在"));
            QJsonObject extra;
            for (const char* key : {"scompany", "shopperid", "merchantKey"})
                extra.insert(QLatin1String(key), m.value(QLatin1String(key)));
            return oldStyle(code, QStringLiteral("登录成功"), extra);
        }
        // Anything else the account says, as it says it (status, profile, limits,
        // a refusal code of its own with its "msg").
        QJsonObject extra = account;
        // These keys are removed so the password and control fields are never echoed back as
        // profile fields.
        for (const char* key : {"mobile", "password", "returnCode", "msg", "reply"})
            extra.remove(QLatin1String(key));
        // A "reply" string is sent verbatim as the body, and every other account field is ignored.
        if (account.contains(QStringLiteral("reply")))
            return HttpReply::json(account.value(QStringLiteral("reply")).toString().toUtf8());
        // Without "msg", only returnCode is sent, and the account's other fields are dropped.
        if (!account.contains(QStringLiteral("msg")))
            return HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("returnCode"), code}}).toJson(QJsonDocument::Compact));
        return oldStyle(code, account.value(QStringLiteral("msg")).toString(), extra);
    });

    // The balance operation checks the mac itself (signed over merchantId and
    // traceNo); an accepted reply gains the merchant's credit line.
    const RoutedPeer::Handler balance = peer.routeHandler(kD0AvailableRoute);
    // Without a balance route there is nothing to extend, so only the login is wrapped.
    if (!balance)
        return;
    peer.addRoute(kD0AvailableRoute, [&peer, balance](const HttpRequest& req) {
        HttpReply reply = balance(req);
        // A body that is not a JSON object parses to an empty object, has no rspCode and passes
        // through unchanged.
        QJsonObject o = QJsonDocument::fromJson(reply.body).object();
        if (o.value(QStringLiteral("rspCode")).toString() != QLatin1String("0000"))
            return reply;
        QString merchantId;
        for (const auto& p : req.formPairs())
            if (p.first == QLatin1String("merchantId")) {
                merchantId = p.second;
                break;
            }
        const QJsonValue line =
            peer.fixtures().value(kTabShellFixtures).toObject().value(QStringLiteral("creditLines")).toObject().value(merchantId);
        // No entry for this merchantId leaves the reply as it was. Otherwise the entry is inserted
        // with whatever JSON type it has.
        if (line.isUndefined())
            return reply;
        o.insert(QStringLiteral("creditLine"), line);
        reply.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return reply;
    });
}

} // namespace sim
