/*
 * Adds the signed SMS-receipt operation. It signs over a fixed parameter list, checks the request
 * step by step and records each accepted request in the fixtures. The order of the checks fixes
 * which code a faulty request gets.
 */
#include "BackendSms.h"
#include "BackendPeer.h"

#include <QJsonArray>

namespace sim {

void addSmsReceiptOperation(BackendPeer& peer)
{
    BackendPeer::Operation sms;
    sms.handler = [&peer](const HttpRequest& req, const QMap<QString, QString>& form) {
        // The signed parameters, in signing order. These names, including "termianl_no", must
        // match the request's parameter names exactly.
        const QStringList order{QStringLiteral("shopperid"),   QStringLiteral("tel"),
                                QStringLiteral("batch_number"), QStringLiteral("pos_traceno"),
                                QStringLiteral("merchant_no"),  QStringLiteral("termianl_no")};
        const QJsonObject merchant = peer.merchantBy(QStringLiteral("shopperid"), form.value(QStringLiteral("shopperid")));
        // An unknown merchant gets "1116" before any signature check, so a bad mac on an unknown
        // merchant is never reported as "3331".
        if (merchant.isEmpty())
            return BackendPeer::rsp(QStringLiteral("1116"), QStringLiteral("该商户不存在"));
        if (!BackendPeer::macMatches(req.formPairs(), order, merchant.value(QStringLiteral("merchantKey")).toString()))
            return BackendPeer::rsp(QStringLiteral("3331"), QStringLiteral("Mac交易失败"));
        if (form.value(QStringLiteral("version")).isEmpty())
            return BackendPeer::rsp(QStringLiteral("1113"), QStringLiteral("版本号为空"));
        // A sale is found by its batch, trace, merchant and terminal numbers;
        // without any one of them there is none to send a receipt of.
        for (const char* key : {"batch_number", "pos_traceno", "merchant_no", "termianl_no"})
            if (form.value(QLatin1String(key)).isEmpty())
                return BackendPeer::rsp(QStringLiteral("1112"), QStringLiteral("交易不存在，不能发送短信"));
        // The signed fields are stored, and the version is not. Each accepted request appends one
        // entry to "smsReceipts", including repeats.
        QJsonObject sent;
        for (const QString& name : order)
            sent.insert(name, form.value(name));
        // Fixtures are only reachable as a copy, so the updated array is written back through
        // setFixtures.
        QJsonObject fixtures = peer.fixtures();
        QJsonArray list = fixtures.value(QStringLiteral("smsReceipts")).toArray();
        list.append(sent);
        fixtures.insert(QStringLiteral("smsReceipts"), list);
        peer.setFixtures(fixtures);
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("短信发送成功"));
    };
    peer.addOperation(kSmsReceiptRoute, sms);
}

} // namespace sim
