/*
 * Builds, signs and sends the withdrawal requests, and reads their replies. Each body is a
 * FormBody of the merchant's id and fields, signed with the merchant key where the request carries
 * a mac. The available-amount, commission and withdrawal requests show a dark HUD until their
 * reply, and the withdrawal goes through the once-only post. readReply turns a reply into an
 * Outcome: either success, or a title and message chosen per operation, with Withdraw marking
 * answers whose effect cannot be known. Two further helpers pad an amount to two decimals and
 * check an amount against the withdrawable balance in whole cents.
 */
#include "WithdrawalRequests.h"
#include "AcountModel.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "Money.h"
#include "ServeForVCOfTextfield.h"
#include "Networking.h"
#include "PeerText.h"
#include "PeerValue.h"
#include "Settings.h"
#include "ZUIAction.h"

namespace {
DefaultMessage* dm()
{
    return DefaultMessage::shareDefaultMessage();
}

// The reply's code as text (a number reads as its digits); absent: empty.
QString codeOf(const json::Reply& r)
{
    return json::unchangedText(r.object, QStringLiteral("rspCode"));
}

QString messageOf(const json::Reply& r)
{
    return json::unchangedText(r.object, QStringLiteral("rspMsg"));
}

void postWithHud(const QString& path, const QString& body, WithdrawalRequests::BackData back, bool once = false)
{
    ZUIAction::showDarkHUD();
    // The HUD is dismissed inside the reply callback before back runs, so it closes even when back
    // is empty.
    auto done = [back](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (back)
            back(reply);
    };
    // once selects the post that is not repeated. Only sendWithdraw passes true.
    if (once)
        Networking::networkingWithHTTPOfPostOnceTo(WithdrawalRequests::url(path), body, std::move(done));
    else
        Networking::networkingWithHTTPOfPostTo(WithdrawalRequests::url(path), body, std::move(done));
}
} // namespace

QString WithdrawalRequests::traceNo()
{
    // The result is "LS" followed by the local year, month, day, hour, minute and second, 16
    // characters in all.
    return QStringLiteral("LS") + pos::Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString WithdrawalRequests::completeAmount(const QString& amount)
{
    // Without a dot, "12" becomes "12.00". One decimal turns "12.5" into "12.50", and a trailing
    // dot turns "12." into "12.00". Two or more decimals are returned unchanged.
    const int dot = amount.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return amount + QStringLiteral(".00");
    const int decimals = amount.size() - dot - 1;
    if (decimals == 1)
        return amount + QStringLiteral("0");
    if (decimals == 0)
        return amount + QStringLiteral("00");
    return amount;
}

QString WithdrawalRequests::url(const QString& path)
{
    // The scheme is always http, and path is appended directly after the host and port taken from
    // the settings.
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::App), path);
}

FormBody WithdrawalRequests::accountSummaryBody(int page)
{
    FormBody body{{QStringLiteral("merchantId"), dm()->shopperid()},
                  {QStringLiteral("page"), QString::number(page)},
                  {QStringLiteral("pageSize"), QString::number(kPageSize)}};
    // sign adds the mac field, computed with the merchant key over the three fields.
    body.sign(dm()->merchantKey());
    return body;
}

FormBody WithdrawalRequests::availableAmountBody(const QString& trace)
{
    FormBody body{{QStringLiteral("merchantId"), dm()->shopperid()}};
    // Signed over merchantId and traceNo; sent with mac before traceNo.
    FormBody signing{{QStringLiteral("merchantId"), dm()->shopperid()}, {QStringLiteral("traceNo"), trace}};
    signing.sign(dm()->merchantKey());
    // The mac from the signing copy moves into the sent body, which then carries merchantId, mac
    // and traceNo in that order.
    body.add(QStringLiteral("mac"), signing.value(QStringLiteral("mac")));
    body.add(QStringLiteral("traceNo"), trace);
    return body;
}

FormBody WithdrawalRequests::commissionBody(const QString& amount)
{
    // The commission body is sent unsigned.
    return FormBody{{QStringLiteral("merchantId"), dm()->shopperid()}, {QStringLiteral("amount"), amount}};
}

FormBody WithdrawalRequests::withdrawBody(const QString& completedAmount, const QString& trace)
{
    FormBody body{{QStringLiteral("merchantId"), dm()->shopperid()},
                  {QStringLiteral("curType"), QStringLiteral("CNY")},
                  {QStringLiteral("amount"), completedAmount},
                  {QStringLiteral("remark"), QStringLiteral("提现")},
                  {QStringLiteral("traceNo"), trace}};
    // The mac is computed over a copy holding the five fields in this order. The returned body
    // then repeats those fields with the mac inserted.
    const QString mac = FormBody(body).sign(dm()->merchantKey()).value(QStringLiteral("mac"));
    // The body puts mac before traceNo.
    return FormBody{{QStringLiteral("merchantId"), dm()->shopperid()},
                    {QStringLiteral("curType"), QStringLiteral("CNY")},
                    {QStringLiteral("amount"), completedAmount},
                    {QStringLiteral("remark"), QStringLiteral("提现")},
                    {QStringLiteral("mac"), mac},
                    {QStringLiteral("traceNo"), trace}};
}

void WithdrawalRequests::sendAccountSummary(int page, BackData back)
{
    // The account summary is posted without the HUD, and back runs only when it is set.
    Networking::networkingWithHTTPOfPostTo(url(kAccountSummaryPath), accountSummaryBody(page).encoded(),
                                           [back](const QByteArray& reply) {
                                               if (back)
                                                   back(reply);
                                           });
}

void WithdrawalRequests::sendAvailableAmount(BackData back)
{
    postWithHud(kAvailableAmountPath, availableAmountBody(traceNo()).encoded(), std::move(back));
}

void WithdrawalRequests::sendCommission(const QString& amount, BackData back)
{
    postWithHud(kCommissionPath, commissionBody(amount).encoded(), std::move(back));
}

void WithdrawalRequests::sendWithdraw(const QString& completedAmount, BackData back)
{
    // Never sent twice: a lost answer leaves the outcome open, it does not repeat the withdrawal.
    postWithHud(kWithdrawPath, withdrawBody(completedAmount, traceNo()).encoded(), std::move(back), true);
}

WithdrawalRequests::Outcome WithdrawalRequests::readReply(Operation op, const QByteArray& body)
{
    Outcome o;
    o.reply = json::parseReply(body);
    // noReply and success come from the parsed reply. A success returns at once, with no title or
    // message.
    o.noReply = o.reply.empty;
    o.success = o.reply.succeeded();
    if (o.success)
        return o;
    // The code is read only from a reply that parsed; otherwise it stays empty.
    const QString code = o.reply.ok ? codeOf(o.reply) : QString();
    switch (op) {
    case Operation::AccountSummary:
        // No reply: each screen says its own.
        if (o.noReply)
            break;
        o.title = kWarmTitle;
        // Code 0099 has its own text. Any other code shows the server's rspMsg through
        // peertext::shown, with kServerError as the fallback.
        o.message = code == QLatin1String("0099") ? QStringLiteral("与第三方交互时，发生网络错误")
                                                  : peertext::shown(messageOf(o.reply), kServerError);
        break;
    case Operation::AvailableAmount:
        // Only a missing reply gets a title here. A refusal leaves the title empty, and the screen
        // then shows nothing.
        if (o.noReply) {
            o.title = kTitle;
            o.message = QStringLiteral("服务器连接异常!!!");
            o.alertSeconds = 10;
        }
        break;
    case Operation::Commission: {
        static const QList<QPair<QString, QString>> texts = {
            {QStringLiteral("11110001"), QStringLiteral("APP系统参数未完整提供，请联系维塔客服")},
            {QStringLiteral("11110002"), QStringLiteral("系统响应出错，请稍后再试")},
            {QStringLiteral("11110010"), QStringLiteral("该MPOS商户账户不存在，请联系维塔客服")},
            {QStringLiteral("11110005"), QStringLiteral("该MPOS商户不存在，请联系维塔客服")},
        };
        if (o.noReply) {
            o.title = kTitle;
            o.message = kServerError;
            break;
        }
        // A code outside the table leaves the title empty, so no box follows.
        for (const auto& t : texts)
            if (t.first == code) {
                o.title = kTitle;
                o.message = t.second;
            }
        break;
    }
    case Operation::Withdraw: {
        // An answer that cannot be read is no answer: the request may have
        // reached the back end and been applied. So is a code that is not a
        // text (a number, null, a list) and a refusal without a readable text.
        const bool codeIsText = o.reply.ok && o.reply.object.value(QStringLiteral("rspCode")).isString();
        const QString message = messageOf(o.reply);
        if (codeIsText && code == QLatin1String("1001")) {
            o.title = kTitle;
            o.message = QStringLiteral("资金托管系统数据库异常");
        } else if (o.noReply || !codeIsText || !peer::has(code) || !peer::has(message)) {
            o.unknown = true;
            o.title = kTitle;
            o.message = kUnknownOutcome;
        } else {
            o.title = kWarmTitle;
            // A readable refusal shows the server's own message, passed through peertext::cut.
            o.message = peertext::cut(message);
        }
        break;
    }
    }
    return o;
}

void WithdrawalRequests::fillAccount(AcountModel& model, const json::Reply& reply)
{
    // All four amounts are kept as the reply's texts, with no conversion.
    model.availableAmount = json::unchangedText(reply.object, QStringLiteral("availableAmount"));
    model.balanceAmount = json::unchangedText(reply.object, QStringLiteral("amount"));
    model.limitAmount = json::unchangedText(reply.object, QStringLiteral("limitperday"));
    model.pendingAmount = json::unchangedText(reply.object, QStringLiteral("d0AuditValue"));
}

WithdrawalRequests::AmountCheck WithdrawalRequests::checkAmount(const QString& balance, const QString& amount)
{
    // The withdrawable amount exactly as written: "0.004" is not zero, and
    // "100.005" admits 100.00 but not 100.01 (a whole number of cents is
    // above it exactly when it is above its value cut down to the cent).
    const money::LeadingNumber available = money::leadingNumber(balance);
    // The balance is checked before the amount, so with nothing available any amount, even a
    // malformed one, gives NothingAvailable.
    if (available.zero)
        return AmountCheck::NothingAvailable;
    // The amount must pass both the "rate" text check and the cents parse. Failing either gives
    // BadAmount.
    if (!ServeForVCOfTextfield::validateNumber(amount, QStringLiteral("rate")))
        return AmountCheck::BadAmount;
    const auto cents = money::parseCents(amount);
    if (!cents)
        return AmountCheck::BadAmount;
    // For example, a balance of "50" gives 5000 cents: "50.00" is Ok and "50.01" (5001) is
    // OverLimit.
    if (*cents > available.floorCents)
        return AmountCheck::OverLimit;
    return AmountCheck::Ok;
}
