/*
 * Builds the back-office answers from data computed on demand rather than stored. Each merchant's
 * trade, withdrawal and settlement records and its messages are derived from an index and a fixed
 * base date, so every call returns the same lists. The three record queries find the merchant from
 * the signature over the received form, filter by amount in cents and return one page. The
 * password and SMS-code operations look the merchant up by mobile and reply under "returnCode"
 * instead of "rspCode". addRecordsPeers registers separate one-route peers for the receipt, help,
 * web-site and store pages.
 */
#include "BackendRecords.h"
#include "BackendPeer.h"
#include "SimHost.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

namespace sim {

namespace {

QString pick(const QMap<QString, QString>& form, const QString& key) { return form.value(key); }

// The merchant's records of one kind, newest first: yuan amounts as the back end writes them.
QJsonArray recordsOf(const QString& shopperid, int kind)
{
    QJsonArray out;
    // Record i is stamped 7 hours before record i-1, counting back from this base, so the list
    // comes out newest first.
    const QDateTime base(QDate(2026, 12, 14), QTime(10, 30, 0));
    for (int i = 0; i < kRecordCount; ++i) {
        QJsonObject r;
        // Example: i=3 gives 1, i=5 gives 0, i=9 gives 3, and i=0 gives 2.
        const int status = (i % 5 == 3) ? 1 : (i % 7 == 5 ? 0 : (i % 11 == 9 ? 3 : 2));
        // The modulo applies before the 1000 is added. Example: i=0, kind=1 gives 1000 + 3737 =
        // 4737 cents, written "47.37", with a fee of 4737*6/1000 = 28 cents, written "0.28".
        const qint64 cents = 1000 + 3737LL * (i + 1) * kind % 250000;
        const qint64 fee = cents * 6 / 1000;
        // Settlement records (kind 3) never carry status 3; it becomes 2.
        r.insert(QStringLiteral("status"), QString::number(kind == 3 ? qMin(status, 2) : status));
        r.insert(QStringLiteral("timestamp"), base.addSecs(-i * 3600 * 7).toString(QStringLiteral("yyyyMMddHHmmss")));
        r.insert(QStringLiteral("amount"), QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')));
        r.insert(QStringLiteral("commission"), QStringLiteral("%1.%2").arg(fee / 100).arg(fee % 100, 2, 10, QLatin1Char('0')));
        // Example: shopperid ending 5678, kind 2, i=0 gives "56782000001".
        r.insert(QStringLiteral("orderId"), QStringLiteral("%1%2%3").arg(shopperid.right(4)).arg(kind).arg(i + 1, 6, 10, QLatin1Char('0')));
        out << r;
    }
    return out;
}

// Yuan text to cents; -1 when it is not a plain amount.
qint64 cents(const QString& yuan)
{
    // Example: "12.5" gives 1250, "12" gives 1200 and "12.345" gives 1234, since the fraction is
    // padded or cut to two digits. "abc" gives -1.
    const int dot = yuan.indexOf(QLatin1Char('.'));
    bool ok = false;
    const qint64 whole = (dot < 0 ? yuan : yuan.left(dot)).toLongLong(&ok);
    if (!ok)
        return -1;
    QString frac = dot < 0 ? QString() : yuan.mid(dot + 1);
    frac = (frac + QStringLiteral("00")).left(2);
    return whole * 100 + frac.toInt();
}

BackendPeer::Operation recordQuery(BackendPeer& peer, int kind)
{
    BackendPeer::Operation op;
    op.handler = [&peer, kind](const HttpRequest& req, const QMap<QString, QString>& form) {
        // Record queries carry no signOrder. The merchant is found here from the whole signed form
        // instead.
        const QJsonObject merchant = peer.signingMerchant(req);
        if (merchant.isEmpty())
            // The collection lists read their failure text under "resultMessage".
            return BackendPeer::rsp(BackendPeer::kBadMac, QStringLiteral("签名校验失败"),
                                    {{QStringLiteral("resultMessage"), QStringLiteral("签名校验失败")}});
        // An absent bound and an unparseable bound both become -1, and -1 puts no limit on that
        // side.
        const qint64 minC = form.value(QStringLiteral("minAmount")).isEmpty() ? -1 : cents(form.value(QStringLiteral("minAmount")));
        const qint64 maxC = form.value(QStringLiteral("maxAmount")).isEmpty() ? -1 : cents(form.value(QStringLiteral("maxAmount")));
        QJsonArray matching;
        for (const QJsonValue& v : recordsOf(merchant.value(QStringLiteral("shopperid")).toString(), kind)) {
            const qint64 c = cents(v.toObject().value(QStringLiteral("amount")).toString());
            if ((minC >= 0 && c < minC) || (maxC >= 0 && c > maxC))
                continue;
            matching << v;
        }
        // Example: with 27 records, page 2 of size 20 takes indices 20 to 26, which is 7 records.
        // A page beyond the end gives an empty list. "total" always counts every match, not just
        // the page.
        const int page = qMax(1, pick(form, QStringLiteral("page")).toInt());
        const int size = qMax(1, pick(form, QStringLiteral("pageSize")).toInt());
        QJsonArray list;
        for (int i = (page - 1) * size; i < qMin(int(matching.size()), page * size); ++i)
            list << matching[i];
        QJsonObject extra;
        extra.insert(QStringLiteral("total"), matching.size());
        extra.insert(QStringLiteral("recordList"), list);
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), extra);
    };
    return op;
}

HttpReply codeReply(const QString& code, const QString& msgKey, const QString& msg)
{
    // The message text goes under whatever key the caller names ("rspMsg" or "msg"), beside
    // "returnCode".
    QJsonObject o;
    o.insert(QStringLiteral("returnCode"), code);
    o.insert(msgKey, msg);
    return HttpReply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject message(int i)
{
    QJsonObject m;
    // Message i gets id "M" plus i+1 in four digits, e.g. "M0003" for i=2. The details operation
    // reverses this.
    m.insert(QStringLiteral("INFORMATIONID"), QStringLiteral("M%1").arg(i + 1, 4, 10, QLatin1Char('0')));
    static const QStringList themes = {
        QStringLiteral("系统升级通知"), QStringLiteral("<b>重要</b>：费率优惠 100% 返还"), QStringLiteral("春节期间结算安排"),
        QStringLiteral("新版本上线"), QStringLiteral("安全提示"), QStringLiteral("读卡器使用说明")};
    // Themes repeat every six messages, and message i is dated i days before the fixed date.
    m.insert(QStringLiteral("THEME"), themes[i % themes.size()]);
    m.insert(QStringLiteral("CREATEDATE"), QDate(2026, 12, 14).addDays(-i).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00"));
    // The first three are unread; one read state comes as a number, one as text.
    m.insert(QStringLiteral("FLAG"), i < 3 ? QStringLiteral("1") : (i == 5 ? QStringLiteral("0") : QStringLiteral("2")));
    return m;
}

QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>%2</body></html>").arg(title, body);
}

// A peer that answers only the one path it is given, for hosts that need a single page.
class PagePeer : public RoutedPeer {
public:
    PagePeer(const QString& role, const QString& path, std::function<HttpReply(const HttpRequest&)> h)
        : RoutedPeer(role)
    {
        addRoute(path, std::move(h));
    }
};

HttpReply html(const QString& text)
{
    HttpReply r;
    r.body = text.toUtf8();
    // Sets an HTML content type in place of the JSON one HttpReply::json would give.
    r.contentType = "text/html;charset=UTF-8";
    return r;
}

} // namespace

void addRecordsOperations(BackendPeer& peer)
{
    peer.addOperation(kTradeRoute, recordQuery(peer, 1));
    peer.addOperation(kWithdrawRoute, recordQuery(peer, 2));
    peer.addOperation(kSettleRoute, recordQuery(peer, 3));

    // The password is set for the mobile number named: the back end asks for
    // no proof of the old password or of the SMS code.
    BackendPeer::Operation setPassword;
    setPassword.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString tel = form.value(QStringLiteral("tel"));
        const QString password = form.value(QStringLiteral("password"));
        // An empty tel is rejected before any lookup, so it cannot match a merchant whose mobile
        // is empty.
        if (tel.isEmpty() || peer.merchantBy(QStringLiteral("mobile"), tel).isEmpty())
            return codeReply(QStringLiteral("0001"), QStringLiteral("rspMsg"), QStringLiteral("用户不存在"));
        // Only the length is checked. Any text of six or more characters is stored as the new
        // password.
        if (password.size() < 6)
            return codeReply(QStringLiteral("0002"), QStringLiteral("rspMsg"), QStringLiteral("密码格式不正确"));
        peer.updateMerchant(QStringLiteral("mobile"), tel, {{QStringLiteral("password"), password}});
        return codeReply(QStringLiteral("0000"), QStringLiteral("rspMsg"), QStringLiteral("修改成功"));
    };
    peer.addOperation(QStringLiteral("/small_agent/appLogin.htm?method=updatepassword"), setPassword);

    BackendPeer::Operation sendCode;
    sendCode.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        // Nothing is actually sent. Every registered mobile gets "0000", and checkCode then
        // expects kSmsCode.
        if (peer.merchantBy(QStringLiteral("mobile"), form.value(QStringLiteral("tel"))).isEmpty())
            return codeReply(QStringLiteral("0002"), QStringLiteral("msg"), QStringLiteral("该手机号未注册"));
        return codeReply(QStringLiteral("0000"), QStringLiteral("msg"), QStringLiteral("验证码已发送"));
    };
    peer.addOperation(QStringLiteral("/small_agent/appForgetPwd.htm?method=telvalidate"), sendCode);

    BackendPeer::Operation checkCode;
    checkCode.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        if (peer.merchantBy(QStringLiteral("mobile"), form.value(QStringLiteral("tel"))).isEmpty())
            return codeReply(QStringLiteral("0002"), QStringLiteral("msg"), QStringLiteral("该手机号未注册"));
        if (form.value(QStringLiteral("smsCode")) != kSmsCode)
            return codeReply(QStringLiteral("0003"), QStringLiteral("msg"), QStringLiteral("验证码错误"));
        return codeReply(QStringLiteral("0000"), QStringLiteral("msg"), QStringLiteral("验证成功"));
    };
    peer.addOperation(QStringLiteral("/small_agent/appForgetPwd.htm?method=validateSmsCode"), checkCode);

    // Messages: 10 a page; a merchant the back end does not know has none.
    BackendPeer::Operation themes;
    themes.handler = [&peer](const HttpRequest&, const QMap<QString, QString>& form) {
        const bool known = !peer.merchantBy(QStringLiteral("shopperid"), form.value(QStringLiteral("merchantNo"))).isEmpty();
        // Example: 12 messages give (12+9)/10 = 2 pages. Page 2 holds indices 10 and 11. An
        // unknown merchant gets 0 pages and an empty list.
        const int count = known ? kMessageCount : 0;
        const int pages = (count + 9) / 10;
        const int pg = qMax(1, form.value(QStringLiteral("Page")).toInt());
        QJsonArray list;
        for (int i = (pg - 1) * 10; i < qMin(count, pg * 10); ++i)
            list << message(i);
        QJsonObject map;
        map.insert(QStringLiteral("page"), pg);
        map.insert(QStringLiteral("pages"), pages);
        map.insert(QStringLiteral("list"), list);
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), {{QStringLiteral("appInformationThemeMap"), map}});
    };
    peer.addOperation(QStringLiteral("/small_agent/appInformation.htm?method=findAppInformationTheme"), themes);

    BackendPeer::Operation details;
    details.handler = [](const HttpRequest&, const QMap<QString, QString>& form) {
        const QString id = form.value(QStringLiteral("informationId"));
        // Example: "M0003" gives i = 2. Any id that does not start with "M", or whose number falls
        // outside 1 to kMessageCount, gets "0001".
        const int i = id.mid(1).toInt() - 1;
        if (!id.startsWith(QLatin1Char('M')) || i < 0 || i >= kMessageCount)
            return BackendPeer::rsp(QStringLiteral("0001"), QStringLiteral("消息不存在"));
        const QJsonObject m = message(i);
        QJsonObject map;
        map.insert(QStringLiteral("THEME"), m.value(QStringLiteral("THEME")));
        map.insert(QStringLiteral("CREATEDATE"), m.value(QStringLiteral("CREATEDATE")));
        // Every message shares this content. Only the theme and the date differ.
        map.insert(QStringLiteral("CONTENT"),
                   QStringLiteral("<p>尊敬的商户：</p><p>自即日起，使用本系统收款的商户可享受<b>手续费 100% 返还</b>优惠，"
                                  "详情请咨询客服热线。</p><p style=\"color:#888\">维塔ZMPOS运营中心</p>"));
        return BackendPeer::rsp(QStringLiteral("0000"), QStringLiteral("查询成功"), {{QStringLiteral("appInformationDetailsMap"), map}});
    };
    peer.addOperation(QStringLiteral("/small_agent/appInformation.htm?method=findAppInformationDetails"), details);
}

void addRecordsPeers(SimHost& host)
{
    host.addPeer(new PagePeer(QStringLiteral("hosts/ereceipt"), kReceiptPath, [](const HttpRequest& req) {
        // The order number arrives as the raw query string. It is percent-decoded here and
        // HTML-escaped before it goes into the page.
        const QString order = QUrl::fromPercentEncoding(req.query.toUtf8());
        return html(page(QStringLiteral("电子签购单"),
                         QStringLiteral("<h3 align=\"center\">POS签购单</h3><table width=\"100%\" cellpadding=\"4\">"
                                        "<tr><td>商户名称</td><td align=\"right\">维塔便利店</td></tr>"
                                        "<tr><td>订单号</td><td align=\"right\">%1</td></tr>"
                                        "<tr><td>交易类型</td><td align=\"right\">消费</td></tr>"
                                        "<tr><td>交易结果</td><td align=\"right\">交易成功</td></tr></table>"
                                        "<p align=\"center\">持卡人签名：已签名</p>")
                             .arg(order.toHtmlEscaped())));
    }));
    host.addPeer(new PagePeer(QStringLiteral("hosts/help"), QStringLiteral("/App_message/index.html"), [](const HttpRequest&) {
        return html(page(QStringLiteral("使用帮助"),
                         QStringLiteral("<h3>使用帮助</h3><p><b>如何收款？</b><br>连接读卡器，在首页点击“我要收款”，输入金额后请持卡人刷卡或插卡并输入密码。</p>"
                                        "<p><b>如何提现？</b><br>在首页点击“D0理财提现”，按提示申请当天提现。</p>"
                                        "<p><b>忘记密码怎么办？</b><br>在登录页点击“忘记密码？”，通过短信验证码重设密码。</p>")));
    }));
    host.addPeer(new PagePeer(QStringLiteral("hosts/websitePage"), QStringLiteral("/App_website/index.html"), [](const HttpRequest&) {
        return html(page(QStringLiteral("官方网站"),
                         QStringLiteral("<h2 align=\"center\">维塔ZMPOS</h2><p>移动收款，安全便捷。</p><p>客服热线：400-888-8888</p>")));
    }));
    host.addPeer(new PagePeer(QStringLiteral("hosts/store"), QStringLiteral("/lookup"), [](const HttpRequest&) {
        // Gives a single store result, whose version and link the client reads from "results".
        return HttpReply::json(R"({"resultCount":1,"results":[{"version":"9.9.9","trackViewUrl":"https://apps.example/app"}]})");
    }));
}

} // namespace sim
