/*
 * Sends the SMS receipt request and turns the JSON reply into a status and message. requestBody
 * builds and signs the form. sendMsgWithAccount posts it to the app host and passes the reply
 * through readReply to its callback. MobileMsgMgr wraps this, sending any nonzero status to
 * WebErrProcessor before its own callback, and giving that callback an empty message on success.
 */
#include "MobileMsgMgr.h"

#include "DefaultMessage.h"
#include "FormBody.h"
#include "Networking.h"
#include "PeerValue.h"
#include "SaleLog.h"
#include "Settings.h"
#include "UploadImageMgr.h"
#include "WebErrProcessor.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct CodeRow {
    const char* code;
    const char* text; // null: success
};
// A row with null text is the one success code. Every other listed code maps to its own message.
const CodeRow kCodes[] = {
    {"0000", nullptr},
    {"1111", "交易失败，不能发送短信"},
    {"1112", "交易不存在，不能发送短信"},
    {"1113", "版本号为空"},
    {"1114", "短信发送失败1"},
    {"1115", "短信发送失败2"},
    {"1116", "该商户不存在"},
    {"3331", "Mac交易失败"},
};
} // namespace

FormBody MobileMsgWeb::requestBody(const QString& shopperid, const QString& batchNumber, const QString& tracNo,
                                   const QString& merchantNo, const QString& termNo, const QString& tel,
                                   const QString& merchantKey)
{
    // The phone number comes second; the key signs and is never sent.
    FormBody body{{QStringLiteral("shopperid"), shopperid},       {QStringLiteral("tel"), tel},
                  {QStringLiteral("batch_number"), batchNumber},  {QStringLiteral("pos_traceno"), tracNo},
                  {QStringLiteral("merchant_no"), merchantNo},    {QStringLiteral("termianl_no"), termNo}};
    // The key is used only to sign, so it never appears as a field of the body.
    body.sign(merchantKey);
    return body;
}

std::pair<int, QString> MobileMsgWeb::readReply(const QByteArray& reply)
{
    // An empty reply is a failure of its own kind, with no message.
    if (reply.isEmpty())
        return {WebErrNoBody, QString()};
    const QJsonValue v = QJsonDocument::fromJson(reply).object().value(QStringLiteral("rspCode"));
    const QString code = peer::value(v);
    // Only a string rspCode is looked up. A numeric one, even 0000, falls through to the
    // unknown-code text.
    if (v.isString())
        for (const auto& row : kCodes)
            if (code == QLatin1String(row.code))
                return {row.text ? int(WebErrServerCode) : 0, row.text ? QString::fromUtf8(row.text) : QString()};
    return {WebErrServerCode, UploadImageWeb::unknownCodeText(code)};
}

void MobileMsgWeb::sendMsgWithAccount(const QString& shopperid, const QString& batchNumber, const QString& tracNo,
                                      const QString& merchantNo, const QString& termNo, const QString& tel, Done done)
{
    const FormBody body = requestBody(shopperid, batchNumber, tracNo, merchantNo, termNo, tel,
                                      DefaultMessage::shareDefaultMessage()->merchantKey());
    // The address is rebuilt on every call from the app role's host and port in Settings, followed
    // by kPath.
    const QString url = QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::App),
                                                          QLatin1String(kPath));
    // The callback copies done by value, so it still holds it when the reply arrives after this
    // call has returned.
    Networking::networkingWithHTTPOfPostTo(url, body.encoded(), [done](const QByteArray& reply) {
        const auto [status, message] = readReply(reply);
        qCDebug(lcSale) << "SMS receipt:" << status;
        if (done)
            done(status, message);
    });
}

MobileMsgMgr::MobileMsgMgr()
    : m_web(std::make_shared<MobileMsgWeb>())
{
}

void MobileMsgMgr::sendMsgWithAccount(const QString& shopperid, const QString& batchNumber, const QString& tracNo,
                                      const QString& merchantNo, const QString& termNo, const QString& tel,
                                      MobileMsgWeb::Done done)
{
    m_web->sendMsgWithAccount(shopperid, batchNumber, tracNo, merchantNo, termNo, tel,
                              [done](int status, const QString& message) {
                                  // The failure box is shown before the caller hears of it.
                                  if (status != 0)
                                      WebErrProcessor().handleErrStatus(status, message);
                                  if (done)
                                      done(status, status == 0 ? QString() : message);
                              });
}
