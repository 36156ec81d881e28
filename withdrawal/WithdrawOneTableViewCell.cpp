/*
 * Draws one D0 withdrawal record as a table row, with the date and status on top, the amount and
 * the sum that arrives below, and the fee across the bottom. setRecord fills the money labels and
 * setStatusText fills the status. showD0Records hooks a TableView to a list of records, so each
 * row in sight dequeues one of these cells and fills it from its record.
 */
#include "WithdrawOneTableViewCell.h"
#include "Money.h"
#include "RecordModel.h"

#include <QGridLayout>
#include <QLabel>

WithdrawOneTableViewCell::WithdrawOneTableViewCell(QWidget* parent)
    : TableViewCell(parent)
    , m_dateLable(new QLabel(this))
    , m_amountLabel(new QLabel(this))
    , m_actualMoneyLabel(new QLabel(this))
    , m_procedureLabel(new QLabel(this))
    , m_statusLabel(new QLabel(this))
{
    setObjectName(kLayoutName);
    m_dateLable->setObjectName(QStringLiteral("dateLable"));
    m_amountLabel->setObjectName(QStringLiteral("amountLabel"));
    m_actualMoneyLabel->setObjectName(QStringLiteral("actualMoneyLabel"));
    m_procedureLabel->setObjectName(QStringLiteral("procedureLabel"));
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_dateLable->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:13px"));
    m_amountLabel->setStyleSheet(QStringLiteral("color:black;font-size:17px;font-weight:bold"));
    m_actualMoneyLabel->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:13px"));
    m_procedureLabel->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:13px"));
    m_statusLabel->setStyleSheet(QStringLiteral("color:rgb(0,92,162);font-size:15px"));
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_actualMoneyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_procedureLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Row 0 holds the date and status, row 1 the amount and arrival sum, row 2 the fee across both
    // columns, and row 3 the separator. Equal stretch gives each column half the width.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(15, 6, 15, 7);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    grid->addWidget(m_dateLable, 0, 0);
    grid->addWidget(m_statusLabel, 0, 1);
    grid->addWidget(m_amountLabel, 1, 0);
    grid->addWidget(m_actualMoneyLabel, 1, 1);
    grid->addWidget(m_procedureLabel, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The separator along the bottom edge.
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setStyleSheet(QStringLiteral("background:rgb(220,220,220)"));
    // Mouse events pass through the separator to the cell.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setFixedHeight(1);
    grid->addWidget(line, 3, 0, 1, 2, Qt::AlignBottom);
}

void WithdrawOneTableViewCell::setRecord(const RecordModel& record)
{
    m_dateLable->setText(record.date());
    // Exact in cents: no amount goes through binary floating point.
    const qint64 amount = money::leadingCents(record.amount());
    const qint64 fee = money::leadingCents(record.procedure());
    m_amountLabel->setText(QStringLiteral("￥") + money::formatCents(amount));
    m_actualMoneyLabel->setText(QStringLiteral("实际到账: ￥") + money::formatCents(amount - fee));
    m_procedureLabel->setText(QStringLiteral("手续费: %1元").arg(money::formatCents(fee)));
}

void WithdrawOneTableViewCell::setStatusText(const std::optional<QString>& text)
{
    // An empty optional blanks the label. Because cells are reused, leaving it untouched would
    // show another record's status.
    m_statusLabel->setText(text.value_or(QString()));
}

void WithdrawOneTableViewCell::showD0Records(TableView* table, const QList<RecordModel>* rows)
{
    // The factory is registered before any row is asked for, so the static_cast below meets only
    // cells of this class.
    table->registerCell(QStringLiteral("cell"), [] { return new WithdrawOneTableViewCell; });
    table->rowHeight = 70;
    // The list is held by pointer and read at each reload, so it must outlive the table's use of
    // these hooks, and changes to it show after reloadData.
    table->numberOfRows = [rows] { return int(rows->size()); };
    table->cellForRow = [table, rows](int row) -> TableViewCell* {
        auto* cell = static_cast<WithdrawOneTableViewCell*>(table->dequeueReusableCell(QStringLiteral("cell")));
        // Every row sets the key, record and status again, because a dequeued cell keeps whatever
        // its last row put there.
        cell->setKey(QStringLiteral("immediatelyQuery"));
        cell->setRecord((*rows)[row]);
        cell->setStatusText(RecordModel::statusText(RecordModel::Kind::D0Withdrawal, (*rows)[row].status()));
        return cell;
    };
}
