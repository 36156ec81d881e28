#include "BackendLogin.h"
#include "BackendPeer.h"

namespace sim {

void addLoginOperation(BackendPeer& peer)
{
    BackendPeer::Operation login;
    login.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString tel = form.value(QStringLiteral("tel"));
        const QJsonObject merchant = peer.merchantBy(QStringLiteral("mobile"), tel);
        if (tel.isEmpty() || merchant.isEmpty()
            || merchant.value(QStringLiteral("password")).toString() != form.value(QStringLiteral("password")))
            return BackendPeer::rsp(QStringLiteral("0001"), kLoginRefused);
        // Everything the back end knows of the merchant but the credentials:
        // review state, first-login mark, identity, key, bank fields, profile.
        QJsonObject reply = merchant;
        reply.remove(QStringLiteral("password"));
        reply.remove(QStringLiteral("mobile"));
        // A rejected merchant hears the reason of the rejection.
        const bool rejected = reply.value(QStringLiteral("flag")).toString() == QLatin1String("2")
                              && reply.contains(QStringLiteral("rejectReason"));
        const QString msg = rejected ? reply.value(QStringLiteral("rejectReason")).toString()
                            : reply.contains(QStringLiteral("rspMsg")) ? reply.value(QStringLiteral("rspMsg")).toString()
                                                                       : QStringLiteral("登录成功");
        return BackendPeer::rsp(QStringLiteral("0000"), msg, reply);
    };
    peer.addOperation(kLoginRoute, login);
}

} // namespace sim
