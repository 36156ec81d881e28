/*
 * Serves the terminal list and binding from the fixtures' "terminals" map, and the card-BIN lookup
 * from a fixed table. bindTerminal writes the whole fixture object back through setFixtures, so a
 * binding made here appears in later list replies. ownerOf scans every merchant's list, so the
 * bind operation refuses a serial already held by anyone.
 */
#include "BackendTerminals.h"
#include "BackendPeer.h"
#include "WebPeers.h"

#include <QJsonDocument>

namespace sim {

namespace {
const QString kTerminals = QStringLiteral("terminals");

// Each row becomes the lookup's "data" object. All fields are sent as strings, and cardLen is
// converted with QString::number.
struct CardBinRow {
    const char* bin;
    const char* id;
    const char* cardName;
    const char* cardType;
    const char* cardTypeName;
    const char* issCode;
    const char* issName;
    int cardLen;
};
// Two debit cards and a credit card of the demo banks.
const CardBinRow kCardBins[] = {
    {"622202", "1001", "牡丹灵通卡", "01", "借记卡", "01020000", "中国工商银行", 19},
    {"621700", "1002", "龙卡储蓄卡", "01", "借记卡", "01050000", "中国建设银行", 19},
    {"625955", "2001", "招商银行信用卡", "02", "贷记卡", "03080000", "招商银行", 16},
    // The registration's made-up cards: a debit and a credit card.
    {"990101", "9901", "远川借记卡", "0", "借记卡", "99010000", "远川银行", 19},
    {"990202", "9902", "远川信用卡", "1", "贷记卡", "99010000", "远川银行", 16},
};

// Each reply carries the same code and message under both rspCode/rspMsg and returnCode/msg.
HttpReply both(const QString& code, const QString& msg, QJsonObject extra = {})
{
    // The list screens read "returnCode"/"msg", the driver "rspCode".
    extra.insert(QStringLiteral("rspCode"), code);
    extra.insert(QStringLiteral("rspMsg"), msg);
    extra.insert(QStringLiteral("returnCode"), code);
    extra.insert(QStringLiteral("msg"), msg);
    return HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

HttpReply returnCode(const QString& code, const QString& msg)
{
    return HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("returnCode"), code}, {QStringLiteral("msg"), msg}})
                               .toJson(QJsonDocument::Compact));
}

// Returns the mobile key of the first list holding the serial, compared exactly against TERMNO. It
// returns an empty string when the serial is unbound.
QString ownerOf(const BackendPeer& peer, const QString& serial)
{
    const QJsonObject all = peer.fixtures().value(kTerminals).toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        for (const auto& t : it.value().toArray())
            if (t.toObject().value(QStringLiteral("TERMNO")).toString() == serial)
                return it.key();
    return {};
}
} // namespace

void bindTerminal(BackendPeer& peer, const QString& mobile, const QString& serial)
{
    // Copies the fixtures, appends to the mobile's list (creating it if absent) and writes
    // everything back. It does no duplicate check itself; the bind operation calls ownerOf first.
    QJsonObject fixtures = peer.fixtures();
    QJsonObject all = fixtures.value(kTerminals).toObject();
    QJsonArray list = all.value(mobile).toArray();
    // A fresh binding waits for both reviews (0 not yet reviewed, 1 passed, 2 failed).
    list.append(QJsonObject{{QStringLiteral("TERMNO"), serial},
                            {QStringLiteral("FIRSTVERIFY"), QStringLiteral("0")},
                            {QStringLiteral("LASTVERIFY"), QStringLiteral("0")},
                            {QStringLiteral("NAME"), QStringLiteral("蓝牙刷卡器")}});
    all.insert(mobile, list);
    fixtures.insert(kTerminals, all);
    peer.setFixtures(fixtures);
}

void addTerminalOperations(BackendPeer& peer)
{
    BackendPeer::Operation list;
    list.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString tel = form.value(QStringLiteral("tel"));
        // An empty or unknown tel gets "9001". A known merchant with no bindings gets an empty
        // devicelist with count 0, and pages is always 1.
        if (tel.isEmpty() || peer.merchantBy(QStringLiteral("mobile"), tel).isEmpty())
            return both(QStringLiteral("9001"), QStringLiteral("商户不存在"));
        const QJsonArray devices = peer.fixtures().value(kTerminals).toObject().value(tel).toArray();
        return both(QStringLiteral("0000"), QStringLiteral("查询成功"),
                    {{QStringLiteral("devicelist"), devices}, {QStringLiteral("count"), devices.size()}, {QStringLiteral("pages"), 1}});
    };
    peer.addOperation(kTerminalListRoute, list);

    BackendPeer::Operation bind;
    bind.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString tel = form.value(QStringLiteral("tel"));
        const QString serial = form.value(QStringLiteral("deviceNum"));
        // The serial is checked first, so a request missing both tel and deviceNum gets "1111".
        if (serial.isEmpty())
            return returnCode(QStringLiteral("1111"), QStringLiteral("设备号为空"));
        if (tel.isEmpty() || peer.merchantBy(QStringLiteral("mobile"), tel).isEmpty())
            return returnCode(QStringLiteral("2222"), QStringLiteral("绑定失败"));
        if (!ownerOf(peer, serial).isEmpty())
            return returnCode(QStringLiteral("3333"), QStringLiteral("设备号已存在"));
        bindTerminal(peer, tel, serial);
        return returnCode(QStringLiteral("0000"), QStringLiteral("绑定成功"));
    };
    peer.addOperation(kBindingRoute, bind);
}

void addCardBinLookup(CardBinPeer& peer)
{
    peer.addRoute(kCardBinPath, [](const HttpRequest& request) {
        // For example, 6222020000000000000 matches 622202 and answers id 1001 with cardLen "19".
        // An empty card number matches no prefix and gets "N".
        const QString cardNo = request.queryValue(QStringLiteral("cardNo"));
        for (const auto& row : kCardBins) {
            if (!cardNo.startsWith(QLatin1String(row.bin)))
                continue;
            const QJsonObject data{
                {QStringLiteral("id"), QString::fromUtf8(row.id)},
                {QStringLiteral("cardBin"), QString::fromUtf8(row.bin)},
                {QStringLiteral("cardBinLen"), QStringLiteral("6")},
                {QStringLiteral("cardLen"), QString::number(row.cardLen)},
                {QStringLiteral("cardName"), QString::fromUtf8(row.cardName)},
                {QStringLiteral("cardType"), QString::fromUtf8(row.cardType)},
                {QStringLiteral("cardTypeName"), QString::fromUtf8(row.cardTypeName)},
                {QStringLiteral("issCode"), QString::fromUtf8(row.issCode)},
                {QStringLiteral("issName"), QString::fromUtf8(row.issName)},
                {QStringLiteral("issuerCode"), QString::fromUtf8(row.issCode)},
            };
            return HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("retCode"), QStringLiteral("Y")},
                                                             {QStringLiteral("data"), data}})
                                       .toJson(QJsonDocument::Compact));
        }
        return HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("retCode"), QStringLiteral("N")},
                                                         {QStringLiteral("retMsg"), QStringLiteral("未找到卡BIN")}})
                                   .toJson(QJsonDocument::Compact));
    });
}

} // namespace sim
