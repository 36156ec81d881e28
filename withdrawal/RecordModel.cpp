/*
 * Turns one list item of a reply into a RecordModel and maps status texts to the words each list
 * shows. Field texts come through peer::value and the timestamp is reformatted for display.
 * statusText turns the status into an integer and uses it to index a fixed table for each list
 * kind.
 */
#include "RecordModel.h"
#include "PeerValue.h"

#include <QDateTime>


QString RecordModel::description() const
{
    return QStringLiteral("status = %1 \n date = %2 \n amount = %3").arg(m_status, m_date, m_amount);
}

QString RecordModel::displayDate(const QString& timestamp)
{
    // A timestamp that does not match yyyyMMddHHmmss exactly gives an invalid time, and so an
    // empty date.
    const QDateTime t = QDateTime::fromString(timestamp, QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return QString();
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

RecordModel RecordModel::fromReplyItem(const QJsonObject& item, bool withOrderId)
{
    RecordModel r;
    r.setStatus(peer::value(item, QStringLiteral("status")));
    r.setDate(displayDate(peer::value(item, QStringLiteral("timestamp"))));
    r.setAmount(peer::value(item, QStringLiteral("amount")));
    r.setProcedure(peer::value(item, QStringLiteral("commission")));
    // Without withOrderId the order identifier stays empty.
    if (withOrderId)
        r.setOrderId(peer::value(item, QStringLiteral("orderId")));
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
    static const QString overview[] = {QStringLiteral("提现处理中"), QStringLiteral("提现失败已退回"),
                                       QStringLiteral("提现打款成功"), QStringLiteral("提现审核不通过")};
    // A status of "2" in a Trade list gives 交易成功. A status of "3" in a Settlement list gives none,
    // because that table has only three entries. Negative values also give none.
    const qint64 v = peer::integerValue(status);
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
    case Kind::WithdrawalOverview:
        if (v >= 0 && v < 4)
            return overview[v];
        break;
    }
    return std::nullopt;
}
