/*
 * Builds the back-end URLs from the Settings host of the App or CardBin role, sends form-encoded
 * POSTs or a GET through Networking, and turns each reply body into a WebErr status plus a device
 * list, a message or a CardInfo. The parsers are static and independent of the requests. The
 * request lambdas capture only the caller's block, so the TerminalWeb object need not outlive a
 * request. Every parser maps an empty body to WebErrNoReply.
 */
#include "TerminalWeb.h"

#include <FormBody.h>
#include <JsonText.h>
#include <Networking.h>
#include <SwipeInfo.h>
#include <WebErrProcessor.h>

#include <Settings.h>

#include <QJsonArray>

namespace {
// The message for a binding reply that cannot be parsed at all.
const QString kBindingFailed = QStringLiteral("服务器连接失败, 请稍后重试");

struct BindingText {
    const char* code;
    const char* text;
};
// Any other code that is not "0000" gets the generic text with the code appended.
const BindingText kBindingTexts[] = {
    {"1111", "设备号为空"},
    {"2222", "绑定失败"},
    {"3333", "设备号已存在"},
};
} // namespace

QString TerminalWeb::terminalListUrl()
{
    return QStringLiteral("http://%1/small_agent/appBundlingController.htm?method=selectdevice")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::App));
}

QString TerminalWeb::bindingUrl()
{
    return QStringLiteral("http://%1/small_agent/appBundlingController.htm?method=devicenumbunding")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::App));
}

QString TerminalWeb::cardBinUrl(const QString& cardNo)
{
    // The number must be 12 to 19 characters, all ASCII digits. Otherwise a null string is
    // returned, which queryCardInfo tests with isNull. For example, "6222 0000 1234" fails on the
    // spaces.
    if (cardNo.size() < 12 || cardNo.size() > 19)
        return {};
    for (QChar c : cardNo)
        if (c < u'0' || c > u'9')
            return {};
    return QStringLiteral("http://%1/web_cardbin/cardbin/get.lyt?cardNo=")
               .arg(pos::Settings::shared().hostAndPort(pos::HostRole::CardBin))
        + cardNo;
}

int TerminalWeb::parseTerminalList(const QByteArray& body, QList<DeviceModel>* list)
{
    if (body.isEmpty())
        return WebErrNoReply;
    const json::Reply reply = json::parseReply(body);
    // A reply that parses but reports failure gets the same status as malformed JSON.
    if (!reply.ok || !reply.succeeded())
        return WebErrUnreadable;
    // Devices are appended, not replaced. A null list is allowed and still yields success.
    for (const auto& v : reply.object.value(QStringLiteral("devicelist")).toArray())
        if (list)
            list->append(DeviceModel::fromJson(v.toObject()));
    return WebErrSuccess;
}

int TerminalWeb::parseBinding(const QByteArray& body, QString* message)
{
    if (body.isEmpty())
        return WebErrNoReply;
    const json::Reply reply = json::parseReply(body);
    if (!reply.ok) {
        if (message)
            *message = kBindingFailed;
        return WebErrServerCode;
    }
    const QString code = json::unchangedText(reply.object, QStringLiteral("returnCode"));
    // Only "0000" counts as success. An unknown code such as "4444" gives "添加设备失败,code= 4444".
    if (code == QLatin1String("0000"))
        return WebErrSuccess;
    QString text = QStringLiteral("添加设备失败,code= %1").arg(code);
    for (const auto& t : kBindingTexts)
        if (code == QLatin1String(t.code))
            text = QString::fromUtf8(t.text);
    if (message)
        *message = text;
    return WebErrServerCode;
}

int TerminalWeb::parseCardInfo(const QByteArray& body, std::shared_ptr<CardInfo>* info)
{
    if (body.isEmpty())
        return WebErrNoReply;
    const json::Reply reply = json::parseReply(body);
    // retCode must be exactly "Y". Anything else, or unparseable JSON, is a server-code failure.
    if (!reply.ok || json::unchangedText(reply.object, QStringLiteral("retCode")) != QLatin1String("Y"))
        return WebErrServerCode;
    const QJsonObject data = reply.object.value(QStringLiteral("data")).toObject();
    // An empty data object is still success, but *info is left untouched. Through queryCardInfo
    // this reaches the block as a null pointer.
    if (data.isEmpty())
        return WebErrSuccess;
    auto card = std::make_shared<CardInfo>();
    auto text = [&data](const char* key) { return json::unchangedText(data, QString::fromLatin1(key)); };
    card->setInfoId(text("id"));
    card->setCardBin(text("cardBin"));
    card->setCardBinLen(text("cardBinLen"));
    card->setCardLen(text("cardLen"));
    card->setCardName(text("cardName"));
    card->setCardType(text("cardType"));
    card->setCardTypeName(text("cardTypeName"));
    card->setIssCode(text("issCode"));
    card->setIssName(text("issName"));
    card->setIssuerCode(text("issuerCode"));
    // The card is only handed out when the caller gave somewhere to put it.
    if (info)
        *info = card;
    return WebErrSuccess;
}

void TerminalWeb::getTerminalListForTel(const QString& tel, ListBlock returnBlock)
{
    const FormBody body{{QStringLiteral("tel"), tel}};
    Networking::networkingWithHTTPOfPostTo(terminalListUrl(), body.encoded(), [returnBlock](const QByteArray& reply) {
        QList<DeviceModel> list;
        const int status = parseTerminalList(reply, &list);
        if (returnBlock)
            returnBlock(status, list);
    });
}

void TerminalWeb::addTerminal(const QString& deviceNum, const QString& tel, MessageBlock returnBlock)
{
    const FormBody body{{QStringLiteral("tel"), tel}, {QStringLiteral("deviceNum"), deviceNum}};
    Networking::sendAsynchronousRequestWithPost(bindingUrl(), body.encoded(), [returnBlock](const QByteArray& reply) {
        QString message;
        const int status = parseBinding(reply, &message);
        if (returnBlock)
            returnBlock(status, message);
    });
}

void TerminalWeb::queryCardInfo(const QString& cardNo, CardBlock returnBlock)
{
    // The URL carries the card number: it is never logged.
    const QString url = cardBinUrl(cardNo);
    // A rejected number calls the block synchronously, before any request is made, and reports
    // WebErrServerCode with no info.
    if (url.isNull()) {
        if (returnBlock)
            returnBlock(WebErrServerCode, nullptr);
        return;
    }
    Networking::networkingWithHttpOfGetTo(url, [returnBlock](const QByteArray& reply) {
        std::shared_ptr<CardInfo> info;
        const int status = parseCardInfo(reply, &info);
        if (returnBlock)
            returnBlock(status, info);
    });
}
