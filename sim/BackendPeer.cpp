/*
 * Keeps the simulated app host's fixture data and runs every registered operation through one
 * shared signature check before its handler. The constructor has each area add its routes through
 * addOperation. The wrapper that addOperation installs turns the form into a map. For operations
 * with a signOrder, it answers a bad mac with kBadMac before the handler runs. Handlers read and
 * change merchants through merchantBy and updateMerchant, which work on the "merchants" array held
 * in m_fixtures. Replies share the rspCode/rspMsg shape that rsp builds, and any route not added
 * gets "9999".
 */
#include "BackendPeer.h"
#include "BackendLogin.h"
#include "BackendOnboarding.h"
#include "BackendRecords.h"
#include "BackendWithdrawal.h"
#include "BackendTerminals.h"
#include "BackendCollections.h"
#include "BackendSms.h"
#include "BackendTabShell.h"
#include "BackendReview.h"
#include "BackendWizard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

namespace sim {

BackendPeer::BackendPeer(QObject* parent)
    : RoutedPeer(QStringLiteral("hosts/app"), parent)
{
    // Operations of each area are added where that area's peer code lives.
    addLoginOperation(*this);
    addRecordsOperations(*this);
    addWithdrawalOperations(*this);
    addTerminalOperations(*this);
    addOnboardingOperations(*this);
    addCollectionOperations(*this);
    addSmsReceiptOperation(*this);
    addTabShellOperations(*this);
    addReviewOperations(*this);
    // Last: the wizard answers its own merchantreg and hands the rest on.
    addWizardOperations(*this);
}

bool BackendPeer::loadFixtures(const QString& file)
{
    // An unreadable file or a document that is not a JSON object returns false and leaves the
    // fixtures already held unchanged.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return false;
    m_fixtures = doc.object();
    return true;
}

void BackendPeer::setFixtures(const QJsonObject& fixtures)
{
    m_fixtures = fixtures;
}

QJsonObject BackendPeer::merchantBy(const QString& field, const QString& value) const
{
    // Returns the first match in array order. A duplicate value in the fixtures hides the later
    // merchants.
    for (const auto& m : merchants()) {
        const QJsonObject o = m.toObject();
        const QJsonValue v = o.value(field);
        // A numeric field is compared as whole-number text, so a shopperid stored as the number
        // 10086 still matches the form value "10086".
        if ((v.isString() && v.toString() == value) || (v.isDouble() && QString::number(v.toDouble(), 'f', 0) == value))
            return o;
    }
    return {};
}

void BackendPeer::updateMerchant(const QString& field, const QString& value, const QJsonObject& changes)
{
    // Works on a copy of the array and writes the whole array back. Every entry whose field
    // matches gets the changes, not just the first.
    QJsonArray list = merchants();
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject o = list[i].toObject();
        // Only string-valued fields are compared here.
        if (o.value(field).toString() == value) {
            for (auto it = changes.begin(); it != changes.end(); ++it)
                o.insert(it.key(), it.value());
            list[i] = o;
        }
    }
    m_fixtures.insert(QStringLiteral("merchants"), list);
}

QString BackendPeer::md5Upper(const QString& text)
{
    // Hashes the UTF-8 bytes, so non-ASCII values sign the same way the app encodes them.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

bool BackendPeer::macMatches(const QList<QPair<QString, QString>>& form, const QStringList& order, const QString& key)
{
    QString mac;
    QStringList parts;
    // A name missing from the form still contributes "name=" with an empty value. When a name
    // repeats, its first value is used.
    for (const QString& name : order) {
        QString value;
        for (const auto& p : form)
            if (p.first == name) {
                value = p.second;
                break;
            }
        parts << name + QLatin1Char('=') + value;
    }
    // No break here, so the last "mac" pair in the form is the one compared.
    for (const auto& p : form)
        if (p.first == QLatin1String("mac"))
            mac = p.second;
    // An unknown merchant has no key and always fails here. Example: order {a,b} with a=1, b=2
    // hashes "a=1&b=2&merchantKey=K".
    if (mac.isEmpty() || key.isEmpty())
        return false;
    return md5Upper(parts.join(QLatin1Char('&')) + QStringLiteral("&merchantKey=") + key) == mac;
}

QJsonObject BackendPeer::signingMerchant(const HttpRequest& req) const
{
    QStringList parts;
    QString mac, merchantId, stel;
    // Signs the pairs in the order they arrived, up to the first "mac". Pairs after it are neither
    // signed nor read.
    for (const auto& p : req.formPairs()) {
        if (p.first == QLatin1String("mac")) {
            mac = p.second;
            break;
        }
        if (p.first == QLatin1String("merchantId"))
            merchantId = p.second;
        if (p.first == QLatin1String("stel"))
            stel = p.second; // the collection lists name the merchant by its login mobile
        parts << p.first + QLatin1Char('=') + p.second;
    }
    // Only when merchantId is absent and stel is present is the merchant looked up by mobile.
    const QJsonObject merchant = merchantId.isEmpty() && !stel.isEmpty() ? merchantBy(QStringLiteral("mobile"), stel)
                                                                          : merchantBy(QStringLiteral("shopperid"), merchantId);
    const QString key = merchant.value(QStringLiteral("merchantKey")).toString();
    if (mac.isEmpty() || key.isEmpty())
        return {};
    if (md5Upper(parts.join(QLatin1Char('&')) + QStringLiteral("&merchantKey=") + key) != mac)
        return {};
    return merchant;
}

HttpReply BackendPeer::rsp(const QString& code, const QString& msg, QJsonObject extra)
{
    // Inserted last, so a "rspCode" or "rspMsg" key in extra is overwritten.
    extra.insert(QStringLiteral("rspCode"), code);
    extra.insert(QStringLiteral("rspMsg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

void BackendPeer::addOperation(const QString& route, Operation op)
{
    addRoute(route, [this, op](const HttpRequest& req) {
        const auto pairs = req.formPairs();
        QMap<QString, QString> form;
        // When a key repeats, handlers see its first value.
        for (const auto& p : pairs)
            if (!form.contains(p.first))
                form.insert(p.first, p.second);
        if (!op.signOrder.isEmpty()) {
            // The merchant is named by op.merchantParam. An unknown one yields an empty key, which
            // macMatches rejects.
            const QJsonObject merchant = merchantBy(QStringLiteral("shopperid"), form.value(op.merchantParam));
            const QString key = merchant.value(QStringLiteral("merchantKey")).toString();
            if (!macMatches(pairs, op.signOrder, key))
                return rsp(kBadMac, QStringLiteral("签名校验失败"));
        }
        return op.handler(req, form);
    });
}

HttpReply BackendPeer::unknown(const HttpRequest&)
{
    return rsp(QStringLiteral("9999"), QStringLiteral("未知的请求"));
}

} // namespace sim
