/*
 * Registers the face-sign wizard's three back-end operations on a BackendPeer and answers with
 * compact JSON objects that carry "returnCode" and "msg". All state lives in the fixtures'
 * "wizard" object: invitations and the refused lists are only read, while accepted registrations
 * are appended under "registrations" and written back with setFixtures. The registration handler
 * shares its route with an earlier handler, which it captures before replacing it and uses for any
 * form without "settlementtype". wizardRegistrationOrder provides the one list used both to check
 * the body's order and to pick the fields that are stored.
 */
#include "BackendWizard.h"
#include "BackendPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace sim {

namespace {
const QString kWizard = QStringLiteral("wizard");

// Returns a copy of the "wizard" object, empty when the key is absent, in which case every lookup
// below finds nothing.
QJsonObject wizardData(const BackendPeer& peer) { return peer.fixtures().value(kWizard).toObject(); }

// extra is taken by value, and the code and msg are inserted last, so they overwrite any keys of
// the same name in extra.
HttpReply returnCode(const QString& code, const QString& msg, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("returnCode"), code);
    extra.insert(QStringLiteral("msg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// The first entry whose value matches wins. Values are compared as strings, and a missing key
// reads as an empty string.
QJsonObject entryWith(const QJsonArray& list, const QString& key, const QString& value)
{
    for (const QJsonValue& v : list)
        if (v.toObject().value(key).toString() == value)
            return v.toObject();
    return {};
}

// Only string elements can match.
bool holds(const QJsonArray& list, const QString& value)
{
    for (const QJsonValue& v : list)
        if (v.toString() == value)
            return true;
    return false;
}
} // namespace

// The comparison in the registration handler is element by element, so spelling, case and position
// must match the client's body exactly, and names are kept as they stand.
QStringList wizardRegistrationOrder(bool enterprise)
{
    QStringList order{QStringLiteral("tel"),         QStringLiteral("cardProvince"), QStringLiteral("cardCity"),
                      QStringLiteral("billCity"),    QStringLiteral("shopperType"),  QStringLiteral("fee")};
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

void addWizardOperations(BackendPeer& peer)
{
    BackendPeer::Operation query;
    query.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        // Uses the first invitation whose "tel" equals the form's tel.
        const QJsonObject invitation = entryWith(wizardData(peer).value(QStringLiteral("invitations")).toArray(),
                                                 QStringLiteral("tel"), form.value(QStringLiteral("tel")));
        if (invitation.isEmpty())
            return returnCode(QStringLiteral("2222"), QStringLiteral("查询失败"));
        QJsonObject extra{{QStringLiteral("status"), invitation.value(QStringLiteral("status"))}};
        if (invitation.contains(QStringLiteral("shopperinform")))
            extra.insert(QStringLiteral("shopperinform"), invitation.value(QStringLiteral("shopperinform")));
        return returnCode(QStringLiteral("0000"), QStringLiteral("查询成功"), extra);
    };
    peer.addOperation(kQuerymerchantRoute, query);

    BackendPeer::Operation ajaxsid;
    ajaxsid.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString id = form.value(QStringLiteral("identityId"));
        // Accepts 15 digits, or 17 digits followed by a digit or an upper-case X. A lower-case x
        // gets 2002.
        static const QRegularExpression kept(QStringLiteral("^(\\d{15}|\\d{17}[0-9X])$"));
        if (!kept.match(id).hasMatch())
            return returnCode(QStringLiteral("2002"), QStringLiteral("身份证号码格式有误"));
        const QJsonObject data = wizardData(peer);
        // Being registered is checked before being refused, so a number that is in both gets 1111.
        if (!peer.merchantBy(QStringLiteral("idNo"), id).isEmpty() || holds(data.value(QStringLiteral("registeredIds")).toArray(), id))
            return returnCode(QStringLiteral("1111"), QStringLiteral("该身份证号码已注册"));
        const QJsonObject refused = entryWith(data.value(QStringLiteral("refusedIds")).toArray(), QStringLiteral("identityId"), id);
        // A refused entry's returnCode defaults to "2001" when it is not a string, and its msg is
        // empty when absent.
        if (!refused.isEmpty())
            return returnCode(refused.value(QStringLiteral("returnCode")).toString(QStringLiteral("2001")),
                              refused.value(QStringLiteral("msg")).toString());
        return returnCode(QStringLiteral("0000"), QStringLiteral("身份证号码可用"));
    };
    peer.addOperation(kAjaxsidRoute, ajaxsid);

    // Captured once at setup, before addOperation replaces the route. Forms without
    // "settlementtype" then reach the earlier handler, or get 9999 when there was none.
    const RoutedPeer::Handler before = peer.routeHandler(kWizardMerchantregRoute);
    BackendPeer::Operation reg;
    reg.handler = [&peer, before](const HttpRequest& req, const QMap<QString, QString>& form) {
        if (!form.contains(QStringLiteral("settlementtype"))) {
            if (before)
                return before(req);
            return BackendPeer::rsp(QStringLiteral("9999"), QStringLiteral("未知的请求"));
        }
        QStringList names;
        // Names are taken in wire order with duplicates kept, and the list comparison then rejects
        // any duplicate.
        for (const auto& pair : req.formPairs())
            names << pair.first;
        // The client adds its version and type after the record.
        if (names.size() >= 2 && names.last() == QLatin1String("type") && names.at(names.size() - 2) == QLatin1String("version"))
            names = names.mid(0, names.size() - 2);
        // Only "1" means enterprise. Every other value, including a missing one, is checked
        // against the individual list.
        const bool enterprise = form.value(QStringLiteral("shopperType")) == QLatin1String("1");
        // A missing, extra, repeated or reordered field all give 8888.
        if (names != wizardRegistrationOrder(enterprise))
            return returnCode(QStringLiteral("8888"), QStringLiteral("注册参数有误"));
        QJsonObject data = wizardData(peer);
        const QString tel = form.value(QStringLiteral("tel"));
        QJsonArray registrations = data.value(QStringLiteral("registrations")).toArray();
        // A tel conflict (1001) is reported before a refused card (8888).
        if (!peer.merchantBy(QStringLiteral("mobile"), tel).isEmpty() || !entryWith(registrations, QStringLiteral("tel"), tel).isEmpty())
            return returnCode(QStringLiteral("1001"), QStringLiteral("电话号码已存在"));
        const QJsonObject card = entryWith(data.value(QStringLiteral("refusedCards")).toArray(), QStringLiteral("bankCard"),
                                           form.value(QStringLiteral("bankCard")));
        if (!card.isEmpty())
            return returnCode(QStringLiteral("8888"), card.value(QStringLiteral("msg")).toString());
        // Only the listed fields are stored, each with its first value in the form.
        QJsonObject kept;
        for (const QString& name : wizardRegistrationOrder(enterprise))
            kept.insert(name, form.value(name));
        registrations.append(kept);
        data.insert(QStringLiteral("registrations"), registrations);
        QJsonObject fixtures = peer.fixtures();
        fixtures.insert(kWizard, data);
        peer.setFixtures(fixtures);
        return returnCode(QStringLiteral("0000"), QStringLiteral("注册成功"));
    };
    peer.addOperation(kWizardMerchantregRoute, reg);
}

} // namespace sim
