/*
 * Registers the registration lookups on a BackendPeer, each reading the "registration" fixture
 * object. These cover provinces, cities and banks together, banks alone, branch names by bank and
 * city, and an identity-number check against registered ids. The identity number reaches the log
 * only through maskedNumber.
 */
#include "BackendOnboarding.h"
#include "BackendPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSimOnboarding, "pos.sim.onboarding")

namespace sim {

namespace {
const QString kRegistration = QStringLiteral("registration");

// A missing fixture yields an empty object, so every list comes back empty and every branch lookup
// fails.
QJsonObject registration(const BackendPeer& peer)
{
    return peer.fixtures().value(kRegistration).toObject();
}
} // namespace

// An 18-character number keeps its first 6 and last 4 with 8 stars between; 10 characters or fewer
// are starred entirely, and an empty one stays empty.
QString maskedNumber(const QString& number)
{
    if (number.size() <= 10)
        return QString(number.size(), QLatin1Char('*'));
    return number.left(6) + QString(number.size() - 10, QLatin1Char('*')) + number.right(4);
}

void addOnboardingOperations(BackendPeer& peer)
{
    BackendPeer::Operation findparam;
    findparam.handler = [&peer](const HttpRequest&, const QMap<QString, QString>&) {
        const QJsonObject r = registration(peer);
        // Fixture keys are answered under the route's own names.
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"),
                                {{QStringLiteral("ProvincialList"), r.value(QStringLiteral("provinces")).toArray()},
                                 {QStringLiteral("cityList"), r.value(QStringLiteral("cities")).toArray()},
                                 {QStringLiteral("bankList"), r.value(QStringLiteral("banks")).toArray()}});
    };
    peer.addOperation(kFindparamRoute, findparam);

    BackendPeer::Operation querybank;
    querybank.handler = [&peer](const HttpRequest&, const QMap<QString, QString>&) {
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"),
                                {{QStringLiteral("bank"), registration(peer).value(QStringLiteral("banks")).toArray()}});
    };
    peer.addOperation(kQuerybankRoute, querybank);

    BackendPeer::Operation branches;
    branches.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString bank = form.value(QStringLiteral("bankname"));
        const QJsonObject byBank = registration(peer).value(QStringLiteral("branches")).toObject();
        // An unknown bank answers 0002, but a known bank with an unknown city still answers 0000
        // with no rows.
        if (!byBank.contains(bank))
            return BackendPeer::rsp(QStringLiteral("0002"), QStringLiteral("未查询到该银行"));
        QJsonArray rows;
        // Each branch name is wrapped in its own object under "bankBranchName".
        for (const auto& name : byBank.value(bank).toObject().value(form.value(QStringLiteral("city"))).toArray())
            rows.append(QJsonObject{{QStringLiteral("bankBranchName"), name.toString()}});
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), {{QStringLiteral("bankbranch"), rows}});
    };
    peer.addOperation(kQuerybankbranchRoute, branches);

    BackendPeer::Operation ajaxtelid;
    ajaxtelid.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString sid = form.value(QStringLiteral("sid"));
        // Logged before the empty check, so an empty id is logged too.
        qCInfo(lcSimOnboarding).noquote() << "identity check for" << maskedNumber(sid);
        if (sid.isEmpty())
            return BackendPeer::rsp(QStringLiteral("0001"), QStringLiteral("身份证号为空"));
        // Matches the whole string against the list; a hit answers 1111 instead of 0000.
        if (registration(peer).value(QStringLiteral("registeredIds")).toArray().contains(QJsonValue(sid)))
            return BackendPeer::rsp(QStringLiteral("1111"), QStringLiteral("该身份证号码被注册过"));
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("可以注册"));
    };
    peer.addOperation(kAjaxtelidRoute, ajaxtelid);
}

} // namespace sim
