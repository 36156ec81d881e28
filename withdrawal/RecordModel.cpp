#include "RecordModel.h"
#include "JsonText.h"

#include <QDateTime>

namespace {
// A reply value as text: a string unchanged, a number as its decimal text,
// absent or null as no value.
QString valueText(const QJsonObject& item, const QString& key)
{
    return json::unchangedText(item, key);
}

// Leading digits of the text as an integer; 0 when there are none.
int leadingInt(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 v = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && v < 1000000000)
        v = v * 10 + (text[i++].unicode() - '0');
    return int(negative ? -v : v);
}
} // namespace

QString RecordModel::description() const
{
    return QStringLiteral("status = %1 \n date = %2 \n amount = %3").arg(m_status, m_date, m_amount);
}

QString RecordModel::displayDate(const QString& timestamp)
{
    const QDateTime t = QDateTime::fromString(timestamp, QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return QString();
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

RecordModel RecordModel::fromReplyItem(const QJsonObject& item, bool withOrderId)
{
    RecordModel r;
    r.setStatus(valueText(item, QStringLiteral("status")));
    r.setDate(displayDate(valueText(item, QStringLiteral("timestamp"))));
    r.setAmount(valueText(item, QStringLiteral("amount")));
    r.setProcedure(valueText(item, QStringLiteral("commission")));
    if (withOrderId)
        r.setOrderId(valueText(item, QStringLiteral("orderId")));
    return r;
}

std::optional<QString> RecordModel::statusText(Kind kind, const QString& status)
{
    static const QString d0[] = {QStringLiteral("待审核"), QStringLiteral("失败"), QStringLiteral("成功"),
                                 QStringLiteral("审核不通过")};
    static const QString trade[] = {QStringLiteral("冻结"), QStringLiteral("交易失败"), QStringLiteral("交易成功"),
                                    QStringLiteral("充值取消")};
    static const QString settlement[] = {QStringLiteral("结算处理中"), QStringLiteral("结算打款失败"),
                                         QStringLiteral("结算打款成功")};
    const int v = leadingInt(status);
    switch (kind) {
    case Kind::D0Withdrawal:
        if (v >= 0 && v < 4)
            return d0[v];
        break;
    case Kind::Trade:
        if (v >= 0 && v < 4)
            return trade[v];
        break;
    case Kind::Settlement:
        if (v >= 0 && v < 3)
            return settlement[v];
        break;
    }
    return std::nullopt;
}
