/*
 * Builds the summary block out of plain child widgets at fixed pixel positions, then fills its
 * value labels from an account model. build must run before show, because show writes through the
 * label pointers that build sets. The two helpers in the anonymous namespace only create a styled
 * label or a filled strip.
 */
#include "ApplySummaryBlock.h"
#include "AcountModel.h"
#include "WithdrawalLook.h"

#include <QLabel>
#include <QWidget>

using namespace withdrawal_look;

namespace {
// Makes a child label with the given stylesheet and alignment; the parent owns it.
QLabel* label(QWidget* parent, const QString& text, const QString& style, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAlignment(align);
    return l;
}

// A filled strip used as a separator; its rectangle is in the parent's coordinates.
QWidget* line(QWidget* parent, const QRect& r, const QColor& c)
{
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    fill(w, c);
    return w;
}
} // namespace

void ApplySummaryBlock::build(QWidget* parent, int W, const QString& name, const QString& mobile)
{
    const QString bold18 = QStringLiteral("font-size:18px;font-weight:bold");
    const QString bold16 = QStringLiteral("font-size:16px;font-weight:bold");

    auto* band = new QWidget(parent);
    band->setObjectName(QStringLiteral("nameBand"));
    band->setGeometry(0, 16, W, 52);
    fill(band, Qt::white);
    nameLabel = label(band, name, bold18, Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setGeometry(16, 0, W / 2, 51);
    userTelephone = label(band, mobile, bold18, Qt::AlignRight | Qt::AlignVCenter);
    userTelephone->setObjectName(QStringLiteral("userTelephone"));
    userTelephone->setGeometry(W / 2, 0, W / 2 - 14, 51);
    line(band, QRect(0, 51, W, 1), kLine);

    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("amountBox"));
    box->setGeometry(0, 68, W, 161);
    fill(box, Qt::white);
    // The rule under the amount box is the separator colour at half opacity, lighter than the rule
    // under the name band.
    QColor halfLine = kLine;
    halfLine.setAlphaF(0.5);
    line(box, QRect(0, 160, W, 1), halfLine);
    auto* title = label(box, QStringLiteral("D0理财提现可用额度："), bold16, Qt::AlignLeft | Qt::AlignVCenter);
    title->setGeometry(16, 12, 177, 23);
    valueLabel = label(box, QString(), QStringLiteral("font-size:20px;color:red"), Qt::AlignRight | Qt::AlignVCenter);
    valueLabel->setObjectName(QStringLiteral("valueLabel"));
    valueLabel->setGeometry(W / 2, 8, W / 2 - 16, 30);

    // The grid: white cells on the half-grey background, so that the gaps read as lines.
    auto* grid = new QWidget(box);
    grid->setObjectName(QStringLiteral("figureGrid"));
    // The attribute lets the stylesheet paint the grey background that shows through the gaps
    // between the white cells.
    grid->setAttribute(Qt::WA_StyledBackground, true);
    grid->setGeometry(16, 48, W - 32, 98);
    grid->setStyleSheet(QStringLiteral("#figureGrid{border:0.5px solid black;border-radius:3px;background:rgba(189,189,189,128)}"));
    // Column boundaries are computed in floating point and truncated per column, so rounding does
    // not add up across the three cells.
    const double colW = (W - 32) / 3.0;
    const QStringList titles = {QStringLiteral("当天余额"), QStringLiteral("授信额度"), QStringLiteral("待处理金额")};
    QLabel* values[3];
    for (int c = 0; c < 3; ++c) {
        // Each cell starts one pixel right of its boundary and ends one or two pixels short of the
        // next. With W 375, colW is 114.33, so the cells sit at x 1, 115 and 229, each 113 wide,
        // leaving one grey pixel between them and at both outer edges.
        const int x = int(c * colW) + (c > 0 ? 1 : 1);
        const int w = int((c + 1) * colW) - int(c * colW) - (c < 2 ? 1 : 2);
        auto* t = label(grid, titles[c], bold16 + QStringLiteral(";background:white"), Qt::AlignCenter);
        t->setGeometry(x, 1, w, 48);
        values[c] = label(grid, QStringLiteral("¥0.00"), bold16 + QStringLiteral(";background:white"), Qt::AlignCenter);
        values[c]->setGeometry(x, 50, w, 47);
    }
    todayValue = values[0];
    overdrawn = values[1];
    correspondence = values[2];
    todayValue->setObjectName(QStringLiteral("todayValue"));
    overdrawn->setObjectName(QStringLiteral("overdrawn"));
    correspondence->setObjectName(QStringLiteral("correspondence"));
}

void ApplySummaryBlock::show(const AcountModel& m)
{
    // Each value is the back end's string with a yen sign in front, with no parsing or formatting,
    // so an empty field shows the sign alone.
    valueLabel->setText(QStringLiteral("¥") + m.availableAmount);
    todayValue->setText(QStringLiteral("¥") + m.balanceAmount);
    overdrawn->setText(QStringLiteral("¥") + m.limitAmount);
    correspondence->setText(QStringLiteral("¥") + m.pendingAmount);
}
