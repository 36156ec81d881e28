// The rows of the result screens and the transaction parameter dictionary.
#include "PurchaseProcess.h"

#include "ErrMsgMgr.h"
#include "LYTConfig.h"
#include "TransactionUi.h"

#include <JNSwiperUtil.h>
#include <SecureBuffer.h>
#include <SwipeInfo.h>
#include <Settings.h>

#include <algorithm>

namespace {

// Scans the list in order, so with a duplicated index the first field wins. The present flag tells
// an absent field apart from one present with an empty value, which the empty return alone cannot.
QString valueOf(const FieldList& list, int index, bool* present = nullptr)
{
    for (const auto& f : list)
        if (f.index() == index) {
            if (present)
                *present = true;
            return f.value();
        }
    if (present)
        *present = false;
    return QString();
}

// True for a field that is present even when its value is empty; the result lists use this to
// decide whether a row appears at all.
bool has(const FieldList& list, int index)
{
    bool present = false;
    valueOf(list, index, &present);
    return present;
}

// Takes the issuer from the card info of the shared swipe data cache; without card info the row
// shows empty text.
QString issuerName()
{
    const CardInfoPtr info = SwipDataCache::sharedSwipData()->cardInfo();
    return info ? info->issName() : QString();
}

// Looks the response code up in the shared error dictionary; a code not in it falls back to the
// fixed "unrecognised error" text.
QString codeText(const QString& code)
{
    const auto& table = ErrMsgMgr::sharedErrMsgMgr()->transErrDictionary();
    const auto it = table.constFind(code);
    return it != table.constEnd() ? *it : QStringLiteral("未识别错误");
}

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The card number as the result screens show it: masked, the clear copy wiped.
QString maskedCard(const SwipeInfo* info)
{
    // Without swipe info the clear text is empty, and maskCardNumber then gives just "*****".
    QString clear = info ? info->plainAccount().copyToString() : QString();
    const QString masked = PurchaseProcess::maskCardNumber(clear);
    pos::secureWipe(clear);
    return masked;
}

} // namespace

// For 16 digits: tail 4, head clamp(12, 0, 6) = 6, so 6 digits, "*****", 4 digits. For 8 digits:
// head clamp(4, 0, 6) = 4, so each digit appears once. For 3 digits: tail 3, head 0, so "*****"
// and the 3 digits.
QString PurchaseProcess::maskCardNumber(const QString& pan)
{
    const qsizetype n = pan.size();
    const qsizetype tail = qMin<qsizetype>(4, n);
    const qsizetype head = std::clamp<qsizetype>(n - tail, 0, 6);
    return pan.left(head) + QStringLiteral("*****") + pan.right(tail);
}

// The length checks come first, so the slicing below always reads two month digits.
QString PurchaseProcess::hostDateText(const QString& mmdd, const QString& hhmmss, const QDateTime& requestDate)
{
    if (mmdd.size() != 4 || hhmmss.size() != 6 || !requestDate.isValid())
        return QString();
    // A request in December of year Y with host date "0102" gives year Y+1. A January request with
    // host "1231" gives Y-1.
    int year = requestDate.date().year();
    const int month = mmdd.left(2).toInt();
    const int requestMonth = requestDate.date().month();
    // The host's date may lie across the turn of the year from the request.
    if (month == 1 && requestMonth == 12)
        ++year;
    else if (month == 12 && requestMonth == 1)
        --year;
    // Parsing the whole date with its year also rejects impossible days, such as 0229 in a
    // non-leap year, and month 13; both give empty text.
    const QDateTime t = QDateTime::fromString(QString::number(year) + mmdd + hhmmss, QStringLiteral("yyyyMMddHHmmss"));
    return t.isValid() ? t.toString(kDateTimeFormat) : QString();
}

ResultRows PurchaseProcess::createResultList(const FieldList& fields)
{
    if (m_strAddress.isEmpty())
        m_strAddress = QString(QLatin1String(""));
    // Masked before any row is built, so only the masked form reaches the rows.
    const QString card = maskedCard(m_swipeInfo.get());
    auto& ui = SaleUi::shared();
    ResultRows rows;
    rows << QStringList{QStringLiteral("商户名称"), ui.merchantName ? ui.merchantName() : QString()};
    rows << QStringList{QStringLiteral("商户编号"), TransactionUi::shared().merchantId()};
    rows << QStringList{QStringLiteral("终端编号"), TransactionUi::shared().readerCsn()};
    rows << QStringList{QStringLiteral("卡号"), card};
    rows << QStringList{QStringLiteral("发卡行"), issuerName()};
    rows << QStringList{QStringLiteral("交易类别"), QStringLiteral("消费/SALE")};
    if (has(fields, 37))
        rows << QStringList{QStringLiteral("参考号"), valueOf(fields, 37)};
    // Without an answer (a lost one, re-confirmed) the rows the sale knows by
    // itself stay: its batch number and the moment of its request.
    const bool answered = !fields.empty();
    // The row is triggered by field 60 but shows the sale's own batch number, never the value of
    // field 60.
    if (has(fields, 60) || !answered)
        rows << QStringList{QStringLiteral("批次号"), m_batchNumber};
    if (has(fields, 38))
        rows << QStringList{QStringLiteral("授权码"), valueOf(fields, 38)};
    rows << QStringList{QStringLiteral("凭证号"), m_f11};
    rows << QStringList{QStringLiteral("流水号"), m_f11};
    // Field 13 is the host's MMdd and field 12 its HHmmss; both must be present for the host's
    // moment to be used.
    if (has(fields, 12) && has(fields, 13))
        rows << QStringList{QStringLiteral("日期/时间"), hostDateText(valueOf(fields, 13), valueOf(fields, 12), m_date)};
    else if (!answered && m_date.isValid())
        rows << QStringList{QStringLiteral("日期/时间"), m_date.toString(kDateTimeFormat)};
    // The amount comes from the sale, not from the answer, so a re-confirmed sale without fields
    // still shows it.
    rows << QStringList{QStringLiteral("交易金额"), JNSwiperUtil::formatMoney(m_amount, true)};
    rows << QStringList{QStringLiteral("交易位置"), m_strAddress};
    return rows;
}

// Merchant and terminal numbers come from LYTConfig here, while the success list takes them from
// TransactionUi.
ResultRows PurchaseProcess::createResultListForFailedByList(const FieldList& fields, const QString& reasonCode,
                                                            const QString& reasonDescr) const
{
    LYTConfig* config = LYTConfig::getInstance();
    const QString card = maskedCard(m_swipeInfo.get());
    auto& ui = SaleUi::shared();
    ResultRows rows;
    rows << QStringList{QStringLiteral("商户名称"), ui.merchantName ? ui.merchantName() : QString()};
    rows << QStringList{QStringLiteral("商户编号"), config ? config->merchantID() : QString()};
    rows << QStringList{QStringLiteral("终端编号"), config ? config->terminalID() : QString()};
    rows << QStringList{QStringLiteral("商户手机号"), pos::Settings::shared().string(QStringLiteral("mobile"))};
    rows << QStringList{QStringLiteral("卡号"), card};
    rows << QStringList{QStringLiteral("发卡行"), issuerName()};
    rows << QStringList{QStringLiteral("交易金额"), JNSwiperUtil::formatMoney(m_amount, true)};
    // No answer fields: the reason comes from the caller's code or description. With fields, the
    // reason comes from the host's field 39.
    if (fields.empty()) {
        rows << QStringList{QStringLiteral("日期/时间"), m_date.isValid() ? m_date.toString(kDateTimeFormat) : QString()};
        rows << QStringList{QStringLiteral("失败原因码"), reasonCode.isEmpty() ? QStringLiteral("-") : reasonCode};
        QString reason;
        // A given code wins over the description. With neither, the fixed "unknown error" text is
        // shown.
        if (!reasonCode.isEmpty())
            reason = codeText(reasonCode);
        else
            reason = reasonDescr.isEmpty() ? QStringLiteral("未知错误") : reasonDescr;
        rows << QStringList{QStringLiteral("失败原因"), reason};
    } else {
        if (has(fields, 12) && has(fields, 13))
            rows << QStringList{QStringLiteral("日期/时间"),
                                hostDateText(valueOf(fields, 13), valueOf(fields, 12), m_date)};
        const QString code = valueOf(fields, 39);
        rows << QStringList{QStringLiteral("失败原因码"), code.isEmpty() ? QStringLiteral("-") : code};
        rows << QStringList{QStringLiteral("失败原因"), codeText(code)};
    }
    return rows;
}

// The dictionary holds eight keys; values missing from config or fields become empty text.
TransParams PurchaseProcess::transParamsFor(const FieldList& fields) const
{
    LYTConfig* config = LYTConfig::getInstance();
    TransParams p;
    // With batch "000001" and field 37 "123456789012" the result is "000001-123456789012". Without
    // field 37 it is "000001-".
    p.insert(QStringLiteral("tran_id"), QStringLiteral("%1-%2").arg(m_batchNumber, valueOf(fields, 37)));
    p.insert(QStringLiteral("tran_num"), m_traceNum);
    // The stored request moment is split after eight characters: those eight go to tran_date, the
    // rest to tran_time.
    p.insert(QStringLiteral("tran_date"), m_dateStr.left(8));
    p.insert(QStringLiteral("tran_time"), m_dateStr.mid(8));
    p.insert(QStringLiteral("tran_type"), QStringLiteral("1"));
    p.insert(QStringLiteral("tran_flag"), QStringLiteral("0"));
    p.insert(QStringLiteral("merchant_no"), config ? config->merchantID() : QString());
    p.insert(QStringLiteral("termianl_no"), config ? config->terminalID() : QString());
    return p;
}
