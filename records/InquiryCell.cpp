/*
 * Builds one parentless row widget for an InquiryRecord. The amounts are turned into cents, and
 * the paid-out figure is the amount minus the fee. The status text comes from
 * InquiryViewController::statusText for the query kind. The object name marks status "2" rows, and
 * the style sheet's selector uses that name. For trades (kind 1), successful rows get a disclosure
 * mark, and the caller places and owns the widget.
 */
#include "InquiryCell.h"
#include "InquiryViewController.h"
#include "RecordsSupport.h"

#include <QLabel>

namespace records {

QWidget* makeRecordCell(const InquiryRecord& r, int dependency, int width)
{
    auto* w = new QWidget;
    w->setObjectName(r.status == QLatin1String("2") ? QStringLiteral("SucInquiryCell") : QStringLiteral("InquiryCell"));
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1{background:white;border-bottom:1px solid rgb(224,224,224)}").arg(w->objectName()));
    const int W = width;
    auto label = [w](const QString& text, const QRect& rect, const char* name, const QString& style, Qt::Alignment a) {
        auto* l = new QLabel(text, w);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(rect);
        l->setAlignment(a);
        l->setStyleSheet(style + QStringLiteral(";background:transparent"));
        return l;
    };
    // Whole cents avoid floating-point drift. An amount "12.50" with a fee "0.38" gives 1250 - 38
    // = 1212, shown as "12.12".
    const qint64 amount = yuanToCents(r.amount), fee = yuanToCents(r.procedure);
    // Kind 1 ends its right-aligned labels at W - 30, leaving room for the mark at W - 24 to W -
    // 8; the other kinds use W - 12.
    const int right = dependency == 1 ? W - 30 : W - 12;
    label(r.date, QRect(12, 8, W / 2 + 20, 20), "dateLabel", QStringLiteral("font-size:13px;color:rgb(74,74,74)"), Qt::AlignLeft | Qt::AlignVCenter);
    label(QStringLiteral("￥%1").arg(centsText(amount)), QRect(12, 30, W / 2, 24), "amountLabel",
          QStringLiteral("font-size:18px;color:rgb(34,34,34)"), Qt::AlignLeft | Qt::AlignVCenter);
    label(QStringLiteral("实际到账: ￥%1").arg(centsText(amount - fee)), QRect(12, 56, W / 2 + 20, 18), "paidLabel",
          QStringLiteral("font-size:12px;color:rgb(74,74,74)"), Qt::AlignLeft | Qt::AlignVCenter);
    label(QStringLiteral("手续费: %1元").arg(centsText(fee)), QRect(W / 2, 56, right - W / 2, 18), "feeLabel",
          QStringLiteral("font-size:12px;color:rgb(74,74,74)"), Qt::AlignRight | Qt::AlignVCenter);
    const QString status = InquiryViewController::statusText(dependency, r.status);
    // Success is status "2" after trimming, and it chooses between the green and the red status
    // colour.
    const bool good = r.status.trimmed() == QLatin1String("2");
    label(status, QRect(W / 2, 8, right - W / 2, 40), "statusLabel",
          good ? QStringLiteral("font-size:15px;color:rgb(0,160,80)") : QStringLiteral("font-size:15px;color:rgb(220,60,50)"),
          Qt::AlignRight | Qt::AlignVCenter);
    // Only successful trades get the mark, filling the row's 81-point height.
    if (dependency == 1 && good)
        label(QStringLiteral("›"), QRect(W - 24, 0, 16, 81), "disclosure", QStringLiteral("font-size:26px;color:rgb(190,190,190)"),
              Qt::AlignCenter);
    return w;
}

} // namespace records
