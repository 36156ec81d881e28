/*
 * A record query screen for three kinds, chosen by m_dependency (1 trades, 2 D0 withdrawals, 3
 * settlements), which must hold its value before the view loads because createUI reads it for the
 * title, the layout and the heading. Under a fixed filter panel, the calendar, empty-state and
 * list panels are switched by show/hide helpers so that at most one of them is visible. A query
 * validates the amounts and builds the form from queryPairs. It signs the form with an MD5 over
 * its plain text plus the merchant key and posts it to the kind's path. parseData then fills
 * m_listArray page by page and drops replies to requests that a newer one replaced. A successful
 * trade row opens its receipt page.
 */
#include "InquiryViewController.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "Encrypt.h"
#include "FilteredField.h"
#include "FormBody.h"
#include "Gestures.h"
#include "InquirySuccessWebController.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PageView.h"
#include "PeerValue.h"
#include "RecordsArtwork.h"
#include "RecordsSupport.h"
#include "ServeForVCOfTextfield.h"
#include "TableView.h"
#include "WithdrawOneTableViewCell.h"
#include "ZUIAction.h"

#include <QCalendarWidget>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>

namespace {
const QString kConnectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");
const int kPageSize = 20;
// Start dates older than this window before now are replaced by the window's start.
const qint64 kWindowSeconds = 2678400; // 31 days
// Used both to write the window start and to read back the start given, so the two compare in one
// format.
const QString kPattern = QStringLiteral("yyyyMMddHHmmss");
const int kPickerPanelHeight = 280;
// Also the height of the disclosure mark in a trade row.
const int kRowHeight = 81;
// How far the receipt page is raised above the content area.
const int kReceiptPageRise = 44;
const QString kSuccessCell = QStringLiteral("SucInquiryCell");
const QString kOtherCell = QStringLiteral("InquiryCell");

// A thin separator filled through records::paint, grey by default.
QWidget* line(QWidget* parent, const QRect& r, const QColor& c = QColor(211, 211, 211))
{
    auto* l = new QWidget(parent);
    records::paint(l, c.red(), c.green(), c.blue());
    l->setGeometry(r);
    return l;
}
} // namespace

// ---- screen ----

InquiryViewController::InquiryViewController(QObject* parent)
    : ViewController(parent)
{
}

// Any value other than 1, 2 or 3 gives an empty string; headingFor and pathFor use the same
// mapping.
QString InquiryViewController::titleFor(int d)
{
    switch (d) {
    case 1: return QStringLiteral("历史交易查询");
    case 2: return QStringLiteral("D0理财提现查询");
    case 3: return QStringLiteral("历史结算查询");
    }
    return QString();
}

QString InquiryViewController::headingFor(int d)
{
    switch (d) {
    case 1: return QStringLiteral("历史交易查询明细");
    case 2: return QStringLiteral("历史D0理财提现查询明细");
    case 3: return QStringLiteral("历史结算查询明细");
    }
    return QString();
}

QString InquiryViewController::pathFor(int d)
{
    switch (d) {
    case 1: return QStringLiteral("/small_agent/recordAppController/historyTradeRecord.htm");
    case 2: return QStringLiteral("/small_agent/recordAppController/t0withdrawRecord.htm");
    case 3: return QStringLiteral("/small_agent/apptranT1/t_1.htm");
    }
    return QString();
}

// Kinds 1 and 2 map to their own columns, and every other value maps to settlements. A status the
// column does not know gives an empty string through value_or.
QString InquiryViewController::statusText(int d, const QString& status)
{
    const RecordModel::Kind kind =
        d == 1 ? RecordModel::Kind::Trade : (d == 2 ? RecordModel::Kind::D0Withdrawal : RecordModel::Kind::Settlement);
    return RecordModel::statusText(kind, status).value_or(QString());
}

void InquiryViewController::viewDidLoad()
{
    createUI();
}

void InquiryViewController::createUI()
{
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 254);
    // Click focus lets view()->setFocus() take focus away from an amount field, which ends its
    // editing.
    v->setFocusPolicy(Qt::ClickFocus);
    setTitle(titleFor(m_dependency));
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    const bool settle = m_dependency == 3;

    // The filter panel: date row, amount row (not for settlements), query button.
    m_oneBackView = new QWidget(v);
    m_oneBackView->setObjectName(QStringLiteral("oneBackView"));
    records::paint(m_oneBackView, 237, 248, 254);
    auto* rows = new QWidget(m_oneBackView);
    rows->setObjectName(QStringLiteral("filterRows"));
    rows->setAttribute(Qt::WA_StyledBackground);
    rows->setStyleSheet(QStringLiteral("#filterRows{background:white;border-top:1px solid rgb(211,211,211);"
                                       "border-bottom:1px solid rgb(211,211,211)}"));
    // Settlements have one 50-point row plus the border; the others have two rows with a 1-point
    // line between them, 50 + 1 + 50 = 101.
    const int rowsH = settle ? 51 : 101;
    rows->setGeometry(0, 0, W, rowsH);
    auto field = [&](const QString& placeholder, const QRect& r, const QString& name) {
        auto* f = new FilteredField(rows);
        f->setObjectName(name);
        f->setPlaceholderText(placeholder);
        f->setAlignment(Qt::AlignCenter);
        f->setGeometry(r);
        f->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;font-size:15px}"));
        return f;
    };
    const int half = W / 2;
    m_startTimeTextfield = field(QStringLiteral("开始日期"), QRect(0, 0, half, 50), QStringLiteral("startTimeTextfield"));
    m_endTimeTextfield = field(QStringLiteral("结束日期"), QRect(half + 1, 0, W - half - 1, 50), QStringLiteral("endTimeTextfield"));
    line(rows, QRect(half, 10, 1, 30)); // verticalView
    // The date fields are read-only and never take focus. A tap goes to
    // textFieldShouldBeginEditing, which opens the calendar instead of a keyboard.
    for (FilteredField* f : {m_startTimeTextfield, m_endTimeTextfield}) {
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::NoFocus);
        f->setCursor(Qt::PointingHandCursor);
        pos::onTap(f, [this, f] { textFieldShouldBeginEditing(f); });
    }
    if (!settle) {
        line(rows, QRect(0, 50, W, 1)); // bottomLineView
        m_minNumTextfield = field(QStringLiteral("最小金额(元)"), QRect(0, 51, half, 50), QStringLiteral("minNumTextfield"));
        m_maxNumTextfield = field(QStringLiteral("最大金额(元)"), QRect(half + 1, 51, W - half - 1, 50), QStringLiteral("maxNumTextfield"));
        line(rows, QRect(half, 61, 1, 30));
        for (FilteredField* f : {m_minNumTextfield, m_maxNumTextfield}) {
            f->setOnBeginEditing([this, f] { textFieldShouldBeginEditing(f); });
            // Digits only, or full stops only, in one edit.
            f->setShouldChange([](const QString&, TextRange, const QString& r) {
                // An empty replacement is a deletion and is always allowed. Pasting "12.5" is
                // refused because it mixes digits and a stop, while typing 1, 2, ., 5 one key at a
                // time passes. The full format is checked when the query is made.
                if (r.isEmpty())
                    return true;
                bool digits = true, stops = true;
                for (QChar c : r) {
                    digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
                    stops = stops && c == QLatin1Char('.');
                }
                return digits || stops;
            });
        }
        // Return on a valid minimum moves on to the maximum; otherwise the focus goes back to the
        // view.
        m_minNumTextfield->setOnReturn([this] {
            if (ServeForVCOfTextfield::validateNumber(m_minNumTextfield->text(), QStringLiteral("amount")))
                m_maxNumTextfield->setFocus();
            else
                view()->setFocus();
        });
        m_maxNumTextfield->setOnReturn([this] { view()->setFocus(); });
    }
    m_enquiriesBtn = new QPushButton(QStringLiteral("查询"), m_oneBackView);
    m_enquiriesBtn->setObjectName(QStringLiteral("enquiriesBtn"));
    m_enquiriesBtn->setGeometry(20, rowsH + 15, W - 40, 44);
    m_enquiriesBtn->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;"
                                                 "font-size:17px}QPushButton:pressed{color:rgb(180,180,180)}"));
    connect(m_enquiriesBtn, &QPushButton::clicked, this, [this] { inquiryBtnAciton(); });
    // The panel's height is rowsH + 15 + 44 + 5, which is 165 with two rows, and it sits 10 below
    // the bar.
    m_oneBackView->setGeometry(0, top + 10, W, rowsH + 15 + 44 + 5);

    // This order matters: the empty-state and list panels read m_oneBackView's geometry, so the
    // filter panel must exist first.
    createZeroView();
    createPickerView();
    createTableView();
}

void InquiryViewController::createZeroView()
{
    QWidget* v = view();
    const int W = v->width();
    const int y = m_oneBackView->geometry().bottom() + 1;
    m_fourBackView = new QWidget(v);
    m_fourBackView->setObjectName(QStringLiteral("fourBackView"));
    records::paint(m_fourBackView, 237, 248, 254);
    // The empty-state panel fills the view from the filter panel's lower edge down.
    m_fourBackView->setGeometry(0, y, W, v->height() - y);
    const int mid = m_fourBackView->height() / 2;
    auto* img = new QLabel(m_fourBackView);
    img->setPixmap(RecordsArtwork::image(QStringLiteral("查询_!"), QSize(120, 120)));
    // The picture spans mid - 90 to mid + 30, and the label starts 10 below it, at mid + 40.
    img->setGeometry(W / 2 - 60, mid - 30 - 60, 120, 120);
    auto* label = new QLabel(QStringLiteral("暂无查询记录"), m_fourBackView);
    label->setObjectName(QStringLiteral("zeroLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, mid - 30 + 60 + 10, W, 20);
    label->setStyleSheet(QStringLiteral("color:rgb(117,188,231);font-size:15px"));
    m_fourBackView->hide(); // transparent until a query comes back empty
}

void InquiryViewController::createPickerView()
{
    QWidget* v = view();
    const int W = v->width();
    m_twoBackView = new QWidget(v);
    m_twoBackView->setObjectName(QStringLiteral("twoBackView"));
    records::paint(m_twoBackView, 255, 255, 255);
    // A toolbar of 50 over the month grid, whose six weeks need a little
    // more than a wheel picker's 200 points.
    m_twoBackView->setGeometry(0, v->height(), W, kPickerPanelHeight);
    auto* bar = new QWidget(m_twoBackView);
    records::paint(bar, 240, 240, 240);
    bar->setGeometry(0, 0, W, 50);
    auto* cancel = new QPushButton(QStringLiteral("取消"), bar);
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    cancel->setGeometry(10, 5, 60, 40);
    auto* done = new QPushButton(QStringLiteral("完成"), bar);
    done->setObjectName(QStringLiteral("pickerDone"));
    done->setGeometry(W - 70, 5, 60, 40);
    for (QPushButton* b : {cancel, done})
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:rgb(0,122,255);font-size:17px}"));
    connect(cancel, &QPushButton::clicked, this, [this] { cancelBtnAction(); });
    connect(done, &QPushButton::clicked, this, [this] { okBtnAction(); });
    m_datePicker = new QCalendarWidget(m_twoBackView);
    m_datePicker->setObjectName(QStringLiteral("datePicker"));
    // Chinese names for the months and weekdays.
    m_datePicker->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_datePicker->setGridVisible(false);
    m_datePicker->setStyleSheet(QStringLiteral("QCalendarWidget QAbstractItemView{font-size:13px}"
                                               "QCalendarWidget QToolButton{font-size:14px}"));
    // Starts on today's date as pos::Clock gives it.
    m_datePicker->setSelectedDate(pos::Clock::instance().now().date());
    m_datePicker->setGeometry(0, 50, W, kPickerPanelHeight - 50);
    m_twoBackView->hide();
}

void InquiryViewController::createTableView()
{
    QWidget* v = view();
    const int W = v->width();
    m_threeBackView = new QWidget(v);
    m_threeBackView->setObjectName(QStringLiteral("threeBackView"));
    records::paint(m_threeBackView, 255, 255, 255);
    const int shownY = m_oneBackView->geometry().bottom() + 1 + 20;
    // Parked below the view while hidden. Its height is chosen so that, once moved to shownY, it
    // reaches the view's lower edge.
    m_threeBackView->setGeometry(0, v->height(), W, v->height() - shownY);
    m_numTitleLabel = new QLabel(headingFor(m_dependency), m_threeBackView);
    m_numTitleLabel->setObjectName(QStringLiteral("numTitleLabel"));
    m_numTitleLabel->setGeometry(10, 0, 200, 50);
    m_numTitleLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(51,51,51)"));
    m_totalNumLabel = new QLabel(QStringLiteral("0笔"), m_threeBackView);
    m_totalNumLabel->setObjectName(QStringLiteral("totalNumLabel"));
    m_totalNumLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalNumLabel->setGeometry(210, 0, W - 10 - 210, 50);
    m_totalNumLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(0,92,162)"));
    line(m_threeBackView, QRect(0, 50, W, 1));
    m_tableView = new TableView(m_threeBackView);
    m_tableView->setObjectName(QStringLiteral("inquiryTable"));
    m_tableView->setGeometry(0, 51, W, m_threeBackView->height() - 51);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* footer = new QWidget;
    footer->resize(W, 0);
    m_tableView->setTableFooterView(footer);
    // One row layout under both identifiers; rows come from the reuse queues.
    for (const QString& id : {kSuccessCell, kOtherCell})
        m_tableView->registerCell(id, [] { return new WithdrawOneTableViewCell; });
    m_tableView->rowHeight = kRowHeight;
    // The table reads its row count and cells through these callbacks, so m_listArray is the only
    // source of rows.
    m_tableView->numberOfRows = [this] { return int(m_listArray.size()); };
    m_tableView->cellForRow = [this](int row) { return cell(row); };
    m_tableView->didSelectRow = [this](int row) { tableViewDidSelectRow(row); };
    m_page = 1;
    m_listArray.clear();
    // A pull down reloads from page 1, and a pull up asks for the next page.
    m_tableView->setRefreshHandlers(this, [this] { headerRefresh(); }, [this] { footerRefresh(); });
    m_threeBackView->hide();
}

bool InquiryViewController::isZeroViewShown() const { return m_fourBackView->isVisible(); }
bool InquiryViewController::isListViewShown() const { return m_threeBackView->isVisible(); }
bool InquiryViewController::isDatePickerShown() const { return m_twoBackView->isVisible(); }

// Each show helper hides the other two panels first, so at most one of the three lower panels is
// visible after any show.
void InquiryViewController::showZeroView()
{
    hideListView();
    hideDatePickerView();
    m_fourBackView->show();
    m_fourBackView->raise();
}

void InquiryViewController::hideZeroView() { m_fourBackView->hide(); }

void InquiryViewController::showDatePickerView()
{
    // Taking focus first ends any amount field's editing before the calendar appears.
    view()->setFocus();
    hideListView();
    hideZeroView();
    m_twoBackView->move(0, view()->height() - kPickerPanelHeight);
    m_twoBackView->show();
    m_twoBackView->raise();
}

void InquiryViewController::hideDatePickerView()
{
    m_twoBackView->move(0, view()->height());
    m_twoBackView->hide();
}

void InquiryViewController::showListView()
{
    view()->setFocus();
    hideDatePickerView();
    hideZeroView();
    // The list panel is shown 20 below the filter panel, the same y that createTableView sized it
    // for.
    m_threeBackView->move(0, m_oneBackView->geometry().bottom() + 1 + 20);
    m_threeBackView->show();
    m_threeBackView->raise();
}

void InquiryViewController::hideListView()
{
    m_threeBackView->move(0, view()->height());
    m_threeBackView->hide();
}

// Records the tapped field so that okBtnAction knows where the date goes. For a date field it
// returns false, so no text editing starts. The field's yyyy/MM/dd text preselects the calendar,
// and empty or unreadable text falls back to today.
bool InquiryViewController::textFieldShouldBeginEditing(FilteredField* field)
{
    m_currentTextfield = field;
    if (field == m_startTimeTextfield || field == m_endTimeTextfield) {
        QDate current = QDate::fromString(field->text(), QStringLiteral("yyyy/MM/dd"));
        m_datePicker->setSelectedDate(current.isValid() ? current : pos::Clock::instance().now().date());
        showDatePickerView();
        return false;
    }
    // An amount field clears all three lower panels while it is being edited and returns true,
    // which lets the editing begin.
    hideZeroView();
    hideListView();
    hideDatePickerView();
    return true;
}

void InquiryViewController::okBtnAction()
{
    const QString text = m_datePicker->selectedDate().toString(QStringLiteral("yyyy/MM/dd"));
    // The calendar is only visible after a date field set m_currentTextfield, since editing an
    // amount field hides it. So the else branch means the end field.
    if (m_currentTextfield == m_startTimeTextfield)
        m_startTimeTextfield->setText(text);
    else
        m_endTimeTextfield->setText(text);
    hideDatePickerView();
}

void InquiryViewController::cancelBtnAction() { hideDatePickerView(); }

void InquiryViewController::inquiryBtnAciton()
{
    view()->setFocus();
    // Settlements have no amount fields, so they skip these checks. The minimum is checked before
    // the maximum; the first failure shows a box and stops before any HUD or request.
    if (m_dependency != 3) {
        const QString min = m_minNumTextfield->text(), max = m_maxNumTextfield->text();
        if (!min.isEmpty() && !ServeForVCOfTextfield::validateNumber(min, QStringLiteral("rate"))) {
            records::box(this, QStringLiteral("请正确输入初始金额(最多保留两位小数)"));
            return;
        }
        if (!max.isEmpty() && !ServeForVCOfTextfield::validateNumber(max, QStringLiteral("rate"))) {
            records::box(this, QStringLiteral("请正确输入结束金额(最多保留两位小数)"));
            return;
        }
    }
    // Passing true to networking makes this request's reply hide the HUD shown here.
    ZUIAction::showDarkHUD();
    m_page = 1;
    m_refreshString = QStringLiteral("headerRefresh");
    networking(true);
}

// A start within the 31 days before now, or in the future, is returned unchanged. An empty or
// unreadable start, or one older than the window, becomes the moment exactly 31 days before now: a
// start 40 days back is replaced, while one 10 days back is kept.
QString InquiryViewController::judgeDateIsOvertime(const QString& start)
{
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QDateTime now = pos::Clock::instance().now();
    const QString windowStart = zh.toString(now.addSecs(-kWindowSeconds), kPattern);
    if (start.isEmpty())
        return windowStart;
    const QDateTime t = zh.toDateTime(start, kPattern);
    if (!t.isValid() || t.secsTo(now) > kWindowSeconds)
        return windowStart;
    return start;
}

// Gives "&key=value", or nothing when the value is empty; settleJudgeIsEmpty always keeps the key,
// as "&key=" when the value is empty.
QString InquiryViewController::judgeIsEmpty(const QString& value, const QString& key)
{
    return value.isEmpty() ? QString() : QStringLiteral("&%1=%2").arg(key, value);
}

QString InquiryViewController::settleJudgeIsEmpty(const QString& value, const QString& key)
{
    return value.isEmpty() ? QStringLiteral("&%1=").arg(key) : QStringLiteral("&%1=%2").arg(key, value);
}

QList<QPair<QString, QString>> InquiryViewController::queryPairs() const
{
    // The yyyy/MM/dd text plus "000000", with the slashes removed, becomes the 14-digit
    // yyyyMMddHHmmss form at the day's first second; the end date gets 235959. An empty start
    // still yields the window start, so startTime is always sent.
    const QString start = m_startTimeTextfield->text().isEmpty()
        ? judgeDateIsOvertime(QString())
        : judgeDateIsOvertime(QString(m_startTimeTextfield->text() + QStringLiteral("000000")).remove(QLatin1Char('/')));
    const QString end = m_endTimeTextfield->text().isEmpty()
        ? QString()
        : QString(m_endTimeTextfield->text() + QStringLiteral("235959")).remove(QLatin1Char('/'));
    // These three are sent in every request, ahead of the filters.
    QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("merchantId"), DefaultMessage::shareDefaultMessage()->shopperid()},
        {QStringLiteral("page"), QString::number(m_page)},
        {QStringLiteral("pageSize"), QString::number(kPageSize)},
    };
    // Settlements send every filter, empty or not; the others only those that hold text.
    const bool settle = m_dependency == 3;
    auto add = [&](const QString& key, const QString& value) {
        if (settle || !value.isEmpty())
            pairs.append({key, value});
    };
    // For settlements the amount field pointers are null, so these pairs go out with empty values.
    add(QStringLiteral("minAmount"), m_minNumTextfield ? m_minNumTextfield->text() : QString());
    add(QStringLiteral("maxAmount"), m_maxNumTextfield ? m_maxNumTextfield->text() : QString());
    add(QStringLiteral("startTime"), start);
    add(QStringLiteral("endTime"), end);
    return pairs;
}

// The same pairs as the request, joined as key=value with '&' and without encoding.
QString InquiryViewController::parameterText() const
{
    QStringList parts;
    for (const auto& p : queryPairs())
        parts << p.first + QLatin1Char('=') + p.second;
    return parts.join(QLatin1Char('&'));
}

void InquiryViewController::networking(bool withHud)
{
    // Through the one form builder: values encoded in the body, raw in the signature.
    FormBody body;
    // queryPairs is read when the request is sent, so the current page and the current field texts
    // go out.
    for (const auto& p : queryPairs())
        body.add(p.first, p.second);
    const QString key = DefaultMessage::shareDefaultMessage()->merchantKey();
    // The merchant key joins only the signed text, as "&merchantKey=...", and is left out when it
    // is empty. The mac is added after signing, so it is not part of what it signs.
    const QString signing = body.plainText() + judgeIsEmpty(key, QStringLiteral("merchantKey"));
    body.add(QStringLiteral("mac"), Encrypt::md5FromString(signing));
    const QString url = QStringLiteral("http://%1%2").arg(records::appHost(), pathFor(m_dependency));
    // Each request carries its tag: a reply to a query that a newer one replaced is dropped.
    const quint64 tag = ++m_request;
    QPointer<InquiryViewController> self(this);
    // The HUD is dismissed even when the controller is gone, since that does not depend on self.
    Networking::networkingWithHTTPOfPostTo(url, body.encoded(), [self, tag, withHud](const QByteArray& reply) {
        // Only the request that showed the indicator hides it: a pull's reply
        // must not take away the indicator of a query still under way.
        if (withHud)
            ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply, tag);
    });
}

void InquiryViewController::headerRefresh()
{
    m_page = 1;
    m_refreshString = QStringLiteral("headerRefresh");
    // The reply then replaces the list instead of appending to it.
    networking();
}

void InquiryViewController::footerRefresh()
{
    m_refreshString = QStringLiteral("footerRefresh");
    // The page goes up before the send; if the load fails, failed() sets it back.
    ++m_page;
    networking();
}

void InquiryViewController::endRefreshing()
{
    // Both pull controls are ended, whichever pull started the load.
    m_tableView->endHeaderRefreshing();
    m_tableView->endRefreshing();
}

void InquiryViewController::parseData(const QByteArray& body, quint64 tag)
{
    // A replaced request's reply is dropped without ending the pull controls; the newer request's
    // reply ends them.
    if (tag != m_request)
        return;
    const json::Reply r = json::parseReply(body);
    auto failed = [this](const QString& message) {
        // The page that did not come is asked for again by the next load, and
        // the pull controls are free for it.
        if (m_refreshString == QLatin1String("footerRefresh"))
            m_page = qMax(1, m_pageOk);
        endRefreshing();
        records::box(this, message);
    };
    // An empty reply counts as a failed connection.
    if (r.empty) {
        failed(kConnectionFailed);
        return;
    }
    const QString code = r.ok ? records::text(r.object, QStringLiteral("rspCode")) : QString();
    // A reply that cannot be read, or any code other than "0000", fails. "0099" has its own
    // message; other codes go through peer::codeAndMessage, which falls back to the connection
    // message.
    if (!r.ok || code != QLatin1String("0000")) {
        if (code == QLatin1String("0099"))
            failed(QStringLiteral("与第三方交互时，发生网络错误"));
        else
            failed(peer::codeAndMessage(code, records::text(r.object, QStringLiteral("rspMsg")), kConnectionFailed));
        return;
    }
    const QString total = records::text(r.object, QStringLiteral("total"));
    // A zero total shows the empty-state panel, but parsing goes on, so the count label and the
    // list are still updated.
    if (peer::integerValue(total) == 0)
        showZeroView();
    m_totalNumLabel->setText(QStringLiteral("%1笔").arg(total));
    QList<RecordModel> rows;
    for (const QJsonValue& e : r.object.value(QStringLiteral("recordList")).toArray())
        rows << RecordModel::fromReplyItem(e.toObject(), true);
    // A pull up appends its page; a query or a pull down replaces the whole list.
    if (m_refreshString == QLatin1String("footerRefresh")) {
        m_listArray += rows;
    } else {
        m_listArray = rows;
    }
    // Only recorded after a successful parse, so failed() can roll a pull up back to it.
    m_pageOk = m_page;
    endRefreshing();
    reload();
    // A page shorter than 20 rows means there are no more, which stops further pull-ups; a full
    // page allows them again.
    if (rows.size() < kPageSize)
        m_tableView->endRefreshingWithNoMoreData();
    else
        m_tableView->resetNoMoreData();
    // The list panel appears only when rows exist; otherwise whichever panel was showing stays.
    if (!m_listArray.isEmpty())
        showListView();
}

void InquiryViewController::reload()
{
    m_tableView->reloadData();
}

TableViewCell* InquiryViewController::cell(int row)
{
    // Status "2" chooses the success reuse identifier. Both identifiers give the same cell type.
    const RecordModel& r = m_listArray.at(row);
    auto* c = static_cast<WithdrawOneTableViewCell*>(
        m_tableView->dequeueReusableCell(r.status() == QLatin1String("2") ? kSuccessCell : kOtherCell));
    // Kinds 2 and 1 set their own key; settlement rows set none.
    if (m_dependency == 2)
        c->setKey(QStringLiteral("immediatelyQuery"));
    else if (m_dependency == 1)
        c->setKey(QStringLiteral("TRADE"));
    c->setRecord(r);
    const RecordModel::Kind kind = m_dependency == 1 ? RecordModel::Kind::Trade
                                                     : (m_dependency == 2 ? RecordModel::Kind::D0Withdrawal : RecordModel::Kind::Settlement);
    // A status outside the kind's column clears the label: a reused row never
    // shows the status of another record.
    c->setStatusText(RecordModel::statusText(kind, r.status()));
    // Trades: a successful one opens its receipt and shows the disclosure mark;
    // the others keep the mark's room empty. A reused cell may hold a mark from
    // its last row.
    auto* disclosure = c->findChild<QLabel*>(QStringLiteral("disclosure"));
    if (m_dependency == 1) {
        // The right margin of 28 keeps the row's content clear of the mark placed 18 points from
        // the viewport's right edge.
        c->layout()->setContentsMargins(15, 6, 28, 7);
        if (!disclosure) {
            disclosure = new QLabel(QStringLiteral("›"), c);
            disclosure->setObjectName(QStringLiteral("disclosure"));
            disclosure->setAlignment(Qt::AlignCenter);
            disclosure->setStyleSheet(QStringLiteral("font-size:26px;color:rgb(190,190,190);background:transparent"));
            disclosure->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // The mark's geometry is set on every use, because the viewport width can change between
        // uses of a reused cell.
        disclosure->setGeometry(m_tableView->viewport()->width() - 18, 0, 16, kRowHeight);
        // The mark is shown only when the status reads as the integer 2.
        disclosure->setVisible(peer::integerValue(r.status()) == 2);
    } else if (disclosure) {
        disclosure->hide();
    }
    return c;
}

void InquiryViewController::tableViewDidSelectRow(int row)
{
    // Only in-range trade rows with status 2 open a receipt; any other row does nothing.
    if (m_dependency != 1 || row < 0 || row >= m_listArray.size())
        return;
    if (peer::integerValue(m_listArray[row].status()) != 2)
        return;
    auto* web = new InquirySuccessWebController;
    web->setOrderId(m_listArray[row].orderId());
    // Without a navigation controller the new page is deleted at once.
    if (auto* nav = navigationController())
        nav->pushViewController(web, true);
    else
        delete web;
}

// ---- receipt page ----

InquirySuccessWebController::InquirySuccessWebController(QObject* parent)
    : ViewController(parent)
{
}

// Strict mode makes the whole URL parse strictly. An id "a&b" goes out as "a%26b", so it stays one
// value.
QUrl InquirySuccessWebController::receiptUrl(const QString& orderId)
{
    // The order id stands alone after "?"; encoded so that it can neither end
    // the query nor add to it.
    return QUrl(QStringLiteral("http://%1/mpos_esignature/findESignature.do?%2")
                    .arg(records::eReceiptHost(), QString::fromLatin1(QUrl::toPercentEncoding(orderId))),
                QUrl::StrictMode);
}

void InquirySuccessWebController::viewDidLoad()
{
    setTitle(QStringLiteral("电子签购单"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 255, 255, 255);
    // The page starts 44 points above the content area, under the bar, and is
    // as high as the whole screen.
    const int top = NavigationController::kBarHeight;
    const QSize screen = screenSize();
    m_webView = new PageView(v);
    m_webView->setObjectName(QStringLiteral("webView"));
    // The page's size comes from screenSize(), not from the view's size.
    m_webView->setGeometry(0, top - kReceiptPageRise, screen.width(), screen.height());
    m_webView->loadRequest(receiptUrl(m_orderId));
}
