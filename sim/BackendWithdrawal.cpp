/*
 * Registers four same-day withdrawal operations on a BackendPeer: summary, withdrawable amount,
 * fee quote and withdrawal. Each handler reads one merchant's account from the fixtures' "d0"
 * object and answers through BackendPeer::rsp. An account is read as a copy by account and written
 * back whole by storeAccount, so every change reaches the peer only through setFixtures. Each
 * handler first asks scripted, which can replace the answer, add a delay or, for withdraw only,
 * have the withdrawal applied and the connection dropped. Money is handled as qint64 cents:
 * simCents and valueCents read amounts in, and centsText writes yuan text back out.
 */
#include "BackendWithdrawal.h"
#include "BackendPeer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace sim {

namespace {
const QString kD0 = QStringLiteral("d0");
const QString kAccepted = QStringLiteral("acceptedWithdrawals");

// Takes the sign off first so the division and remainder work on a non-negative value, then pads
// the remainder to two digits: -1505 gives "-15.05" and 7 gives "0.07".
QString centsText(qint64 c)
{
    const QString sign = c < 0 ? QStringLiteral("-") : QString();
    const qint64 m = c < 0 ? -c : c;
    return sign + QString::number(m / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(m % 100, 2, 10, QLatin1Char('0'));
}

// A fixture value (text or number) as cents.
qint64 valueCents(const QJsonValue& v)
{
    // Anything that is neither a string nor a number, or text that simCents rejects, leaves 0. A
    // number is first printed with two decimals, so 12.5 becomes "12.50" and then 1250.
    qint64 c = 0;
    if (v.isString())
        simCents(v.toString(), &c);
    else if (v.isDouble())
        simCents(QString::number(v.toDouble(), 'f', 2), &c);
    return c;
}

// A missing "d0" object or an unknown merchant gives an empty object, and the handlers take that
// as an unknown account.
QJsonObject account(BackendPeer& peer, const QString& merchantId)
{
    return peer.fixtures().value(kD0).toObject().value(merchantId).toObject();
}

// QJsonObject values are copies, so the nested inserts below only take effect once the rebuilt
// fixtures are handed back through setFixtures.
void storeAccount(BackendPeer& peer, const QString& merchantId, const QJsonObject& acc)
{
    QJsonObject f = peer.fixtures();
    QJsonObject d0 = f.value(kD0).toObject();
    d0.insert(merchantId, acc);
    f.insert(kD0, d0);
    peer.setFixtures(f);
}

// The account's records; made once from "recordCount" when no list is given.
QJsonArray records(BackendPeer& peer, const QString& merchantId)
{
    // A stored "recordList" wins, even an empty one. Otherwise "recordCount" records are generated
    // (0 when the key is absent) and saved, so later pages and withdrawals see the same list.
    QJsonObject acc = account(peer, merchantId);
    if (acc.contains(QStringLiteral("recordList")))
        return acc.value(QStringLiteral("recordList")).toArray();
    QJsonArray list;
    const int n = acc.value(QStringLiteral("recordCount")).toInt();
    const QDateTime start(QDate(2026, 12, 14), QTime(18, 0, 0));
    for (int i = 0; i < n; ++i) {
        // The amounts are deterministic: i=1 gives 13719 cents ("137.19"), with a commission of
        // 200 + 13719/200 = 268 cents ("2.68").
        const qint64 amount = 10000 + (i * 3719) % 250000; // 100.00 .. 2600.00
        QJsonObject r;
        // Trace for i=0: (0*7+2)%4 = 2 and 0%5 = 0, so "0". For i=1: 9%4 = 1, so "1". For i=2:
        // 16%4 = 0 and 2%5 = 2, so "2".
        r.insert(QStringLiteral("status"), QString::number((i * 7 + 2) % 4 == 1 ? 1 : (i % 5 == 0 ? 0 : 2)));
        // Each record is 5400 s older than the one before it, so the list runs newest first.
        // Withdrawals keep that order by prepending.
        r.insert(QStringLiteral("timestamp"), start.addSecs(-i * 5400).toString(QStringLiteral("yyyyMMddHHmmss")));
        r.insert(QStringLiteral("amount"), centsText(amount));
        r.insert(QStringLiteral("commission"), centsText(200 + amount / 200));
        list.append(r);
    }
    acc.insert(QStringLiteral("recordList"), list);
    storeAccount(peer, merchantId, acc);
    return list;
}

// The scripted answer of an operation, when the account has one.
bool scripted(const QJsonObject& acc, const QString& op, HttpReply* out, bool* applyThenDrop = nullptr)
{
    // No entry for the operation means the normal answer with no delay. The delay is written into
    // out even when false is returned, and that is how the handlers carry a delay-only script onto
    // their normal reply.
    const QJsonObject a = acc.value(QStringLiteral("answers")).toObject().value(op).toObject();
    if (a.isEmpty())
        return false;
    // Only a caller that passes the flag (withdraw) honours applyThenDrop. For the other callers
    // the entry falls through to the body and rspCode checks.
    if (applyThenDrop && a.value(QStringLiteral("applyThenDrop")).toBool()) {
        *applyThenDrop = true;
        return false;
    }
    const int delay = a.value(QStringLiteral("delayMs")).toInt();
    // When an entry has both "body" and "rspCode", "body" wins.
    if (a.contains(QStringLiteral("body"))) {
        *out = HttpReply::json(a.value(QStringLiteral("body")).toString().toUtf8());
        out->delayMs = delay;
        return true;
    }
    if (a.contains(QStringLiteral("rspCode"))) {
        *out = BackendPeer::rsp(a.value(QStringLiteral("rspCode")).toString(), a.value(QStringLiteral("rspMsg")).toString());
        out->delayMs = delay;
        return true;
    }
    // Only a delay: the normal answer, late.
    out->delayMs = delay;
    return false;
}

// The rate defaults to 50 basis points when the key is absent, and the result is rounded half up
// to the cent before feeFixed is added. Example: 20000 cents at 50 bp gives (1000000 + 5000) /
// 10000 = 100, plus a fixed 200, which is "3.00".
QString fee(const QJsonObject& acc, qint64 amount)
{
    const qint64 basisPoints = acc.value(QStringLiteral("feeBasisPoints")).toInt(50);
    const qint64 fixed = valueCents(acc.value(QStringLiteral("feeFixed")));
    return centsText((amount * basisPoints + 5000) / 10000 + fixed);
}
} // namespace

bool simCents(const QString& text, qint64* cents)
{
    // Accepts an optional minus, 1 to 15 integer digits, and optionally a dot with one or two
    // digits. Spaces, a leading "+", ".5" and "5." are all rejected. Fifteen digits times 100
    // stays well inside qint64.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,15})(?:\\.(\\d{1,2}))?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    // The fraction is padded on the right: "1.5" gives 150 and "3" gives 300. On a failed match
    // *cents is left untouched.
    QString frac = m.captured(3);
    while (frac.size() < 2)
        frac += QLatin1Char('0');
    const qint64 v = m.captured(2).toLongLong() * 100 + frac.toLongLong();
    *cents = m.captured(1).isEmpty() ? v : -v;
    return true;
}

void addWithdrawalOperations(BackendPeer& peer)
{
    BackendPeer::Operation summary;
    summary.signOrder = {QStringLiteral("merchantId"), QStringLiteral("page"), QStringLiteral("pageSize")};
    summary.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString id = form.value(QStringLiteral("merchantId"));
        const QJsonObject acc = account(peer, id);
        HttpReply r;
        if (scripted(acc, QStringLiteral("summary"), &r))
            return r;
        if (acc.isEmpty())
            return BackendPeer::rsp(QStringLiteral("0001"), QStringLiteral("商户账户不存在"));
        // Page is at least 1 and size is clamped to 1..100, so missing or non-numeric values give
        // page 1 with size 1. With 25 records and size 10, page 3 holds indexes 20..24, and page 4
        // is an empty slice while total still says 25.
        const int page = qMax(1, form.value(QStringLiteral("page")).toInt());
        const int size = qBound(1, form.value(QStringLiteral("pageSize")).toInt(), 100);
        const QJsonArray all = records(peer, id);
        QJsonArray slice;
        // The bounds are computed in 64 bits, so a very large page number cannot wrap around.
        for (qint64 i = qint64(page - 1) * size; i < qMin<qint64>(all.size(), qint64(page) * size); ++i)
            slice.append(all[int(i)]);
        QJsonObject extra;
        // Values are copied as stored (text or number). Inserting an absent key's undefined value
        // removes that key, so missing fields are left out of the answer.
        for (const char* key : {"amount", "availableAmount", "limitperday", "d0AuditValue", "freezeAmount"})
            extra.insert(QLatin1String(key), acc.value(QLatin1String(key)));
        extra.insert(QStringLiteral("total"), all.size());
        extra.insert(QStringLiteral("recordList"), slice);
        HttpReply ok = BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), extra);
        // Carries the delay of a delay-only script onto the normal answer.
        ok.delayMs = r.delayMs;
        return ok;
    };
    peer.addOperation(kD0SummaryRoute, summary);

    BackendPeer::Operation available;
    available.signOrder = {QStringLiteral("merchantId"), QStringLiteral("traceNo")};
    available.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QJsonObject acc = account(peer, form.value(QStringLiteral("merchantId")));
        HttpReply r;
        if (scripted(acc, QStringLiteral("available"), &r))
            return r;
        if (acc.isEmpty())
            return BackendPeer::rsp(QStringLiteral("0001"), QStringLiteral("商户账户不存在"));
        HttpReply ok = BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"),
                                        {{QStringLiteral("availableAmount"), acc.value(QStringLiteral("availableAmount"))}});
        ok.delayMs = r.delayMs;
        return ok;
    };
    peer.addOperation(kD0AvailableRoute, available);

    BackendPeer::Operation commission; // not signed
    commission.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QJsonObject acc = account(peer, form.value(QStringLiteral("merchantId")));
        HttpReply r;
        if (scripted(acc, QStringLiteral("commission"), &r))
            return r;
        // This route uses its own codes for an unknown account and for a bad amount, unlike the
        // other three routes.
        if (acc.isEmpty())
            return BackendPeer::rsp(QStringLiteral("11110005"), QStringLiteral("该MPOS商户不存在"));
        qint64 amount = 0;
        if (!simCents(form.value(QStringLiteral("amount")), &amount))
            return BackendPeer::rsp(QStringLiteral("11110001"), QStringLiteral("参数不完整"));
        HttpReply ok = BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"),
                                        {{QStringLiteral("commission"), fee(acc, amount)}});
        ok.delayMs = r.delayMs;
        return ok;
    };
    peer.addOperation(kD0CommissionRoute, commission);

    BackendPeer::Operation withdraw;
    withdraw.signOrder = {QStringLiteral("merchantId"), QStringLiteral("curType"), QStringLiteral("amount"),
                          QStringLiteral("remark"), QStringLiteral("traceNo")};
    withdraw.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString id = form.value(QStringLiteral("merchantId"));
        QJsonObject acc = account(peer, id);
        HttpReply r;
        bool drop = false;
        // For applyThenDrop, scripted returns false and sets drop, so the withdrawal still goes
        // through every check below and is applied before the connection is dropped.
        if (scripted(acc, QStringLiteral("withdraw"), &r, &drop))
            return r;
        if (acc.isEmpty())
            return BackendPeer::rsp(QStringLiteral("0001"), QStringLiteral("商户账户不存在"));
        qint64 amount = 0;
        // An amount that fails to parse, an amount that is not positive, and any curType other
        // than exactly "CNY" all share code 0002.
        if (!simCents(form.value(QStringLiteral("amount")), &amount) || amount <= 0
            || form.value(QStringLiteral("curType")) != QLatin1String("CNY"))
            return BackendPeer::rsp(QStringLiteral("0002"), QStringLiteral("提现金额格式错误"));
        // The balance may be stored as text or as a number. A missing balance reads as 0, so every
        // withdrawal from such an account fails with 0003.
        const qint64 availableCents = valueCents(acc.value(QStringLiteral("availableAmount")));
        // Withdrawing exactly the balance is allowed: 50000 available and 50000 withdrawn leaves
        // "0.00".
        if (amount > availableCents)
            return BackendPeer::rsp(QStringLiteral("0003"), QStringLiteral("提现金额超过可提现额度"));
        const QString trace = form.value(QStringLiteral("traceNo"));
        // A duplicate is a matching traceNo and merchantId pair, so the same traceNo under another
        // merchant is accepted. Rejected attempts never reach the log, so a failed trace number
        // can be retried.
        for (const auto& w : peer.fixtures().value(kAccepted).toArray())
            if (w.toObject().value(QStringLiteral("traceNo")).toString() == trace
                && w.toObject().value(QStringLiteral("merchantId")).toString() == id)
                return BackendPeer::rsp(QStringLiteral("0004"), QStringLiteral("流水号重复"));

        // Applied: less to withdraw, one more record, logged.
        QJsonArray list = records(peer, id);
        // Re-read after records(), which may just have generated a list and stored it into this
        // same account.
        acc = account(peer, id);
        // The new balance is always stored as text, even if it was a number before.
        acc.insert(QStringLiteral("availableAmount"), centsText(availableCents - amount));
        QJsonObject rec;
        rec.insert(QStringLiteral("status"), QStringLiteral("0"));
        rec.insert(QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
        rec.insert(QStringLiteral("amount"), centsText(amount));
        rec.insert(QStringLiteral("commission"), fee(acc, amount));
        // Prepending keeps the list newest first, so page 1 of the summary shows this withdrawal
        // first.
        list.prepend(rec);
        acc.insert(QStringLiteral("recordList"), list);
        storeAccount(peer, id, acc);
        // The fixtures are fetched again after storeAccount, so the account change is not
        // overwritten when the log is saved.
        QJsonObject f = peer.fixtures();
        QJsonArray accepted = f.value(kAccepted).toArray();
        accepted.append(QJsonObject{{QStringLiteral("merchantId"), id},
                                    {QStringLiteral("traceNo"), trace},
                                    {QStringLiteral("amount"), form.value(QStringLiteral("amount"))}});
        f.insert(kAccepted, accepted);
        peer.setFixtures(f);
        // By this point the balance, the record and the log have all changed, so the client gets
        // no answer for a withdrawal that did take effect.
        if (drop) {
            HttpReply gone;
            gone.dropConnection = true;
            return gone;
        }
        HttpReply ok = BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("提现申请已受理"));
        ok.delayMs = r.delayMs;
        return ok;
    };
    peer.addOperation(kD0WithdrawRoute, withdraw);
}

} // namespace sim
