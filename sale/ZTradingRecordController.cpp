/*
 * Shows one sample trade as caption/value rows in a table, through two screens that share
 * ZTradingTableScreen: a 13-row detail and a 5-row record. Each screen's viewDidLoad sets its
 * title and clears the trade and rows. createUI builds the table and connects its row-count and
 * cell callbacks to the screen. loadData fills the sample trade, rebuilds the rows through the
 * subclass's rowsFor and reloads the table. Rows are drawn by ZTradingDetailCell, which the table
 * reuses by identifier and which holds one ZTradingDetailView.
 */
#include "ZTradingRecordController.h"
#include "NavigationController.h"
#include "ResultArtwork.h"

#include <QLabel>
#include <QResizeEvent>

// Fixed values: both screens show this same trade whenever they load data.
ZTrading ZTrading::sample()
{
    ZTrading t;
    t.voucherNo = QStringLiteral("000123");
    t.referenceNo = QStringLiteral("123456789");
    t.serialNo = QStringLiteral("12345678901");
    t.money = QStringLiteral("999.99");
    t.type = QStringLiteral("消费");
    t.cardNo = QStringLiteral("6222021234567890");
    t.businessNo = QStringLiteral("ABCDEFGHIJKLM");
    t.businessName = QStringLiteral("1234567890123");
    t.terminalNo = QStringLiteral("ABCDEFGHIJKLM");
    t.datetime = QStringLiteral("20261214120");
    t.batchNo = QStringLiteral("000001");
    t.status = QStringLiteral("消费");
    t.authorizeCode = QStringLiteral("1234567");
    return t;
}

// ---- caption/value view and its cell ------------------------------------------------

ZTradingDetailView::ZTradingDetailView(QWidget* parent)
    : QWidget(parent)
    , m_titleLabel(new QLabel(this))
    , m_contentLabel(new QLabel(this))
    , m_line(new QLabel(this))
{
    // Object names let the labels be found by name; the value is bold to set it apart from its
    // caption.
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setStyleSheet(QStringLiteral("color:black;font-size:16px;background:transparent"));
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setStyleSheet(QStringLiteral("color:black;font-size:16px;font-weight:bold;background:transparent"));
    m_line->setObjectName(QStringLiteral("lineView"));
}

void ZTradingDetailView::setTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void ZTradingDetailView::setContent(const QString& content)
{
    m_content = content;
    m_contentLabel->setText(content);
}

void ZTradingDetailView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = width(), h = height();
    // Title: 20 in, 20 down, 75 wide, 5 above the bottom; the value after it,
    // centred on it; the dashed rule 1 above the bottom, 10 in from each side.
    const QRect title(20, 20, 75, std::max(0, h - 5 - 20));
    m_titleLabel->setGeometry(title);
    // Continuing the example, the value starts at 94+1+5 = 100 and ends 10 from the right edge.
    const int valueX = title.right() + 1 + 5;
    m_contentLabel->setGeometry(valueX, title.y(), std::max(0, w - valueX - 10), title.height());
    // The rule is 2 high and ends 1 above the bottom, so its top is at h-3.
    m_line->setGeometry(10, h - 1 - 2, std::max(0, w - 20), 2);
    // The dashed pixmap is rescaled on every resize to the rule's current width.
    m_line->setPixmap(ResultArtwork::image(QStringLiteral("xuxian"), m_line->size()));
}

ZTradingDetailCell::ZTradingDetailCell(QWidget* parent)
    : TableViewCell(parent)
    , m_view(new ZTradingDetailView(this))
{
}

ZTradingDetailCell* ZTradingDetailCell::cellWithTableView(TableView* tableView)
{
    // A dequeued cell of another type fails qobject_cast and is passed over, so the caller always
    // gets a ZTradingDetailCell.
    if (tableView)
        if (auto* cell = qobject_cast<ZTradingDetailCell*>(tableView->dequeueReusableCell(kIdentifier)))
            return cell;
    return new ZTradingDetailCell;
}

void ZTradingDetailCell::setModel(const ZCellModel& model)
{
    // The model is kept so the cell can hand it back; the view only gets the two strings.
    m_model = model;
    m_view->setTitle(model.title());
    m_view->setContent(model.content());
}

void ZTradingDetailCell::resizeEvent(QResizeEvent* e)
{
    TableViewCell::resizeEvent(e);
    // The inner view fills the whole cell and then lays out its own labels in its resize handler.
    m_view->setGeometry(rect());
}

// ---- the screens --------------------------------------------------------------------------

ZTradingTableScreen::ZTradingTableScreen(const QString& title, QObject* parent)
    : ZBaseViewController(parent)
    , m_screenTitle(title)
{
}

void ZTradingTableScreen::viewDidLoad()
{
    ZBaseViewController::viewDidLoad();
    setTitle(m_screenTitle);
    // Cleared on load, so nothing shows until loadData supplies the sample.
    m_trading = ZTrading();
    m_rows.clear();
}

void ZTradingTableScreen::createUI()
{
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int top = NavigationController::kBarHeight;
    m_tableView = new TableView(v);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    // The table starts under the navigation bar and fills the rest of the screen.
    m_tableView->setGeometry(0, top, screen.width(), screen.height() - top);
    m_tableView->rowHeight = ZTradingDetailCell::kHeight;
    // The factory serves the same identifier that cellWithTableView asks for when dequeuing.
    m_tableView->registerCell(ZTradingDetailCell::kIdentifier, [] { return new ZTradingDetailCell; });
    // Both callbacks read the current m_rows, so reloadData picks up rows rebuilt in loadData.
    m_tableView->numberOfRows = [this] { return tableViewNumberOfRowsInSection(); };
    m_tableView->cellForRow = [this](int row) -> TableViewCell* { return tableViewCellForRow(row); };
}

ZTradingDetailCell* ZTradingTableScreen::tableViewCellForRow(int row)
{
    ZTradingDetailCell* cell = ZTradingDetailCell::cellWithTableView(m_tableView);
    // value() gives a default model for a row past the list, which shows as empty caption and
    // value.
    cell->setModel(m_rows.value(row));
    return cell;
}

void ZTradingTableScreen::loadData()
{
    // Rebuilt, not appended: every appearance shows the trade's rows once.
    m_trading = ZTrading::sample();
    m_rows = rowsFor(m_trading);
    // Before createUI there is no table; the rows are ready for it when it is built.
    if (m_tableView)
        m_tableView->reloadData();
}

ZTradingDetailController::ZTradingDetailController(QObject* parent)
    : ZTradingTableScreen(QStringLiteral("交易详情"), parent)
{
}

QList<ZCellModel> ZTradingDetailController::rowsFor(const ZTrading& t) const
{
    // The list order is the display order, 13 rows from voucher number to authorization code.
    return {
        {QStringLiteral("凭证号:"), t.voucherNo},    {QStringLiteral("参考号:"), t.referenceNo},
        {QStringLiteral("流水号:"), t.serialNo},     {QStringLiteral("金额:"), t.money},
        {QStringLiteral("类型:"), t.type},           {QStringLiteral("卡号:"), t.cardNo},
        {QStringLiteral("商户号:"), t.businessNo},   {QStringLiteral("商户名:"), t.businessName},
        {QStringLiteral("终端号:"), t.terminalNo},   {QStringLiteral("日期:"), t.datetime},
        {QStringLiteral("批次号:"), t.batchNo},      {QStringLiteral("状态:"), t.status},
        {QStringLiteral("授权码:"), t.authorizeCode},
    };
}

zTradingRecordController::zTradingRecordController(QObject* parent)
    : ZTradingTableScreen(QStringLiteral("交易记录"), parent)
{
}

QList<ZCellModel> zTradingRecordController::rowsFor(const ZTrading& t) const
{
    // A shorter summary of the same trade: batch, amount, date, type and card, in that order.
    return {
        {QStringLiteral("批次号:"), t.batchNo},   {QStringLiteral("交易金额:"), t.money},
        {QStringLiteral("交易日期:"), t.datetime}, {QStringLiteral("交易类型:"), t.type},
        {QStringLiteral("交易卡号:"), t.cardNo},
    };
}
