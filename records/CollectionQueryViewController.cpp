/*
 * Provides three query screens on one shared base. The base builds a merchant line and a criteria
 * panel; subclasses can add a date row to it. Below it come amount fields and a query button that
 * pushes a QueryViewController carrying the criteria, and a list panel that fills itself by
 * pulling. Each pull posts a signed form built from the subclass's queryPairs() to its path().
 * Replies are tagged, so only the newest one is applied, and m_page rolls back when a next-page
 * pull fails. CollectionQueryViewController switches between the history and same-day queries
 * through m_fromDirection and adds a date box over the whole stack. TodayQueryViewController sends
 * amounts only and has its own way of showing messages.
 */
#include "CollectionQueryViewController.h"
#include "FilteredField.h"
#include "QueryViewController.h"
#include "RecordsSupport.h"

#include <Clock.h>
#include <DefaultMessage.h>
#include <Encrypt.h>
#include <FormBody.h>
#include <Gestures.h>
#include <JsonText.h>
#include <NavigationController.h>
#include <Networking.h>
#include <PeerValue.h>
#include <ServeForVCOfTextfield.h>
#include <Settings.h>
#include <TabBarController.h>
#include <TableView.h>
#include <WithdrawOneTableViewCell.h>
#include <ZUIAction.h>

#include <QCalendarWidget>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {
const QString kImmediately = QStringLiteral("immediatelyQuery");
const QString kCollection = QStringLiteral("collectionQuery");
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
const QString kAmountFormat = QStringLiteral("输入格式不正确, 请正确输入金额(最多保留两位小数)");
const QString kConnectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");

QString loginMobile()
{
    return pos::Settings::shared().string(QStringLiteral("mobile"));
}

FilteredField* makeField(QWidget* parent, const QString& placeholder, const QRect& r, const QString& name)
{
    auto* f = new FilteredField(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    f->setAlignment(Qt::AlignCenter);
    f->setGeometry(r);
    f->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;font-size:15px;color:rgb(51,51,51)}"));
    return f;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& r, const QString& style)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(style);
    return l;
}

void border(QWidget* w, const QString& name, const QString& colour)
{
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid %2}").arg(name, colour));
}

// The signed form of an own list: every key sent, empty values included.
QString signedBody(const QList<QPair<QString, QString>>& pairs)
{
    // Every pair goes into the form, empty values included, so the signature always covers the
    // same keys.
    FormBody body;
    for (const auto& p : pairs)
        body.add(p.first, p.second);
    const QString key = DefaultMessage::shareDefaultMessage()->merchantKey();
    // The mac is the MD5 of the form's plain text with "&merchantKey=" and the key appended. The
    // key itself is used only inside the hash and is not sent as a field.
    body.add(QStringLiteral("mac"), Encrypt::md5FromString(body.plainText() + QStringLiteral("&merchantKey=") + key));
    return body.encoded();
}
} // namespace

// ---- the shared criteria screen ----

CollectionCriteriaScreen::CollectionCriteriaScreen(QObject* parent)
    : ViewController(parent)
{
}

void CollectionCriteriaScreen::viewDidLoad()
{
    createUI();
}

void CollectionCriteriaScreen::viewWillAppear(bool)
{
    // Opened from the account tab: the screen takes the whole height.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(true);
    // The view moves up when the keyboard would cover the edited field.
    ServeForVCOfTextfield::defaultServeForVCOfTextfield()->startServeFor(view());
    // The merchant name and login mobile are written on every appearance, four spaces apart, so
    // that changes made elsewhere show up.
    m_nameLabel->setText(QStringLiteral("%1    %2").arg(DefaultMessage::shareDefaultMessage()->scompany(), loginMobile()));
}

void CollectionCriteriaScreen::createUI()
{
    setTitle(screenTitle());
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 254);
    // Click focus lets a tap on the background take focus away from a field, which ends its
    // editing.
    v->setFocusPolicy(Qt::ClickFocus);
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    const QString grey = QStringLiteral("rgb(211,211,211)");

    // The merchant line.
    m_oneBackView = new QWidget(v);
    // The border colour depends on whether the screen has a date row.
    border(m_oneBackView, QStringLiteral("oneBackView"), hasDates() ? grey : QStringLiteral("rgb(212,214,214)"));
    m_oneBackView->setGeometry(-1, top + 10, W + 2, 40);
    m_nameLabel = makeLabel(m_oneBackView, QString(), QRect(15, 0, W - 30, 40),
                            QStringLiteral("font-size:15px;color:rgb(51,51,51)"));
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The criteria: dates (when the screen has them) and amounts.
    const int rows = hasDates() ? 2 : 1;
    m_twoBackView = new QWidget(v);
    border(m_twoBackView, QStringLiteral("twoBackView"), hasDates() ? grey : QStringLiteral("rgb(212,214,214)"));
    m_twoBackView->setGeometry(-1, top + 60, W + 2, 45 * rows);
    const int half = W / 2;
    const QString between = QStringLiteral("font-size:14px;color:rgb(150,150,150)");
    if (hasDates()) {
        buildDateRow(m_twoBackView, 0, W);
        auto* line = new QWidget(m_twoBackView);
        records::paint(line, 211, 211, 211);
        line->setGeometry(0, 45, W + 2, 1);
    }
    const int amountY = hasDates() ? 46 : 0;
    m_minField = makeField(m_twoBackView, QStringLiteral("最小金额(元)"), QRect(0, amountY, half - 15, 44),
                           QStringLiteral("minAmountField"));
    makeLabel(m_twoBackView, QStringLiteral("至"), QRect(half - 15, amountY, 30, 44), between);
    m_maxField = makeField(m_twoBackView, QStringLiteral("最大金额(元)"), QRect(half + 15, amountY, W - half - 15, 44),
                           QStringLiteral("maxAmountField"));
    for (FilteredField* f : {m_minField, m_maxField}) {
        f->setOnBeginEditing([this, f] {
            m_currentField = f;
            auto* serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
            // The height passed is the field's bottom edge in view coordinates, the lowest point
            // that must stay visible above the keyboard.
            serve->setHeight(f->mapTo(view(), QPoint(0, f->height())).y());
            serve->setOriginY(0); // the view's resting place under the bar
            serve->changeViewFrame();
        });
        // Digits only, or full stops only, in one edit.
        f->setShouldChange([](const QString&, TextRange, const QString& r) {
            // An empty replacement is a deletion.
            if (r.isEmpty())
                return true;
            bool digits = true, stops = true;
            for (QChar c : r) {
                digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
                stops = stops && c == QLatin1Char('.');
            }
            return digits || stops;
        });
        connect(f, &QLineEdit::editingFinished, this, [this, f] { textFieldDidEndEditing(f); });
    }
    m_minField->setOnReturn([this] {
        // The minimum moves focus on to the maximum only when it passes the "amount" check;
        // otherwise focus goes to the view and editing ends there.
        if (ServeForVCOfTextfield::validateNumber(m_minField->text(), QStringLiteral("amount")))
            m_maxField->setFocus();
        else
            view()->setFocus();
    });
    m_maxField->setOnReturn([this] { view()->setFocus(); });

    // bottom() is the last pixel row (y + h − 1), so the button sits 16 below the panel's last
    // row.
    const int buttonY = m_twoBackView->geometry().bottom() + 16;
    m_queryButton = new QPushButton(QStringLiteral("查询"), v);
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    m_queryButton->setGeometry(20, buttonY, W - 40, 44);
    m_queryButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;"
                                                "font-size:17px}QPushButton:pressed{color:rgb(180,180,180)}"));
    connect(m_queryButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });

    // The own list: its count, then the rows; hidden until rows come.
    const int listY = buttonY + 44 + 16;
    m_threeBackView = new QWidget(v);
    border(m_threeBackView, QStringLiteral("threeBackView"), grey);
    // The list panel takes whatever height is left below the button, down to the bottom of the
    // view.
    m_threeBackView->setGeometry(-1, listY, W + 2, v->height() - listY);
    // The list starts fully transparent; setListShown fades it in or clears it.
    m_threeAlpha = new QGraphicsOpacityEffect(m_threeBackView);
    m_threeAlpha->setOpacity(0.0);
    m_threeBackView->setGraphicsEffect(m_threeAlpha);
    auto* heading = new QLabel(QStringLiteral("交易笔数"), m_threeBackView);
    heading->setGeometry(15, 0, 150, 40);
    heading->setStyleSheet(QStringLiteral("font-size:14px;color:rgb(51,51,51)"));
    m_amountOfTradeLabel = new QLabel(QStringLiteral("0笔"), m_threeBackView);
    m_amountOfTradeLabel->setObjectName(QStringLiteral("amountOfTradeLabel"));
    m_amountOfTradeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountOfTradeLabel->setGeometry(W - 165, 0, 150, 40);
    m_amountOfTradeLabel->setStyleSheet(QStringLiteral("font-size:14px;color:rgb(0,92,162)"));
    auto* line = new QWidget(m_threeBackView);
    records::paint(line, 211, 211, 211);
    line->setGeometry(0, 40, W + 2, 1);
    m_tableView = new TableView(m_threeBackView);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setGeometry(1, 41, W, m_threeBackView->height() - 42);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* footer = new QWidget;
    footer->resize(W, 0);
    m_tableView->setTableFooterView(footer);
    m_tableView->registerCell(QStringLiteral("cell"), [] { return new WithdrawOneTableViewCell; });
    // Every row is 70 high. The scroll bar is turned off and an empty footer is set, so nothing
    // follows the last row.
    m_tableView->rowHeight = 70;
    m_tableView->numberOfRows = [this] {
        // Asked on every reload: the panel shows once rows are there.
        setListShown(!m_listArray.isEmpty());
        return int(m_listArray.size());
    };
    m_tableView->cellForRow = [this](int row) -> TableViewCell* {
        // The cast holds because "cell" is only registered with WithdrawOneTableViewCell.
        auto* c = static_cast<WithdrawOneTableViewCell*>(m_tableView->dequeueReusableCell(QStringLiteral("cell")));
        c->setRecord(m_listArray.at(row));
        // A status without text clears the label of a reused row.
        c->setStatusText(statusText(m_listArray.at(row).status()));
        return c;
    };
    // The pull handlers belong to this screen: pulling down reloads page 1, pulling up asks for
    // the next page.
    m_tableView->setRefreshHandlers(this, [this] { headerRefresh(); }, [this] { footerRefresh(); });
    m_listArray.clear();
    // The list starts empty, at page 1, before any pull.
    m_page = 1;
}

double CollectionCriteriaScreen::threeBackViewAlpha() const
{
    // This gives 0 before the UI exists, because the effect is only created in createUI.
    return m_threeAlpha ? m_threeAlpha->opacity() : 0.0;
}

void CollectionCriteriaScreen::setListShown(bool shown)
{
    // Hiding stops any running fade and sets the list invisible at once. A screen whose
    // listFadesIn() is false also ends up invisible, even with rows.
    if (!shown || !listFadesIn()) {
        if (m_fade)
            m_fade->stop(); // deletes itself
        m_threeAlpha->setOpacity(0.0);
        return;
    }
    // One fade at a time: the rows are counted again on every layout.
    if (m_threeAlpha->opacity() >= 1.0 || m_fade)
        return;
    m_fade = new QPropertyAnimation(m_threeAlpha, "opacity", m_threeAlpha);
    // The two-second fade is converted by the clock and given a floor of 1 ms, because a zero
    // duration would not animate.
    m_fade->setDuration(qMax(1, int(pos::Clock::instance().toRealMs(2.0))));
    m_fade->setEndValue(1.0);
    // DeleteWhenStopped frees the animation on finish or stop. m_fade is checked before reuse, so
    // it has to be a guarded pointer that clears itself.
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollectionCriteriaScreen::textFieldDidEndEditing(FilteredField* field)
{
    // An empty field is never flagged; only text that has been typed is checked.
    if (!field || field->text().isEmpty())
        return;
    // Leaving a field only warns with the "rate" check; the value stays in the field.
    if (!ServeForVCOfTextfield::validateNumber(field->text(), QStringLiteral("rate")))
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), kAmountFormat, QStringLiteral("确定"), QString(),
                                                       {}, {}, this);
}

void CollectionCriteriaScreen::nextButtonAction()
{
    view()->setFocus();
    const QString min = m_minField->text(), max = m_maxField->text();
    // Empty amounts are allowed; a non-empty one must pass the "rate" check. The minimum is
    // checked first, so only one message shows at a time.
    if (!min.isEmpty() && !ServeForVCOfTextfield::validateNumber(min, QStringLiteral("rate"))) {
        tell(QStringLiteral("请正确输入初始金额(最多保留两位小数)"));
        return;
    }
    if (!max.isEmpty() && !ServeForVCOfTextfield::validateNumber(max, QStringLiteral("rate"))) {
        tell(QStringLiteral("请正确输入结束金额(最多保留两位小数)"));
        return;
    }
    // The results screen gets the amounts and dates as text; screens without a date row pass the
    // base's date texts.
    auto* results = new QueryViewController;
    results->setFromDirection(resultsDirection());
    results->setAmountOfStartString(min);
    results->setAmountOfEndString(max);
    results->setTimeOfStartString(startDateText());
    results->setTimeOfEndString(endDateText());
    // Without a navigation controller nothing owns the results screen, so it is deleted here.
    if (auto* nav = navigationController())
        nav->pushViewController(results, true);
    else
        delete results;
}

void CollectionCriteriaScreen::headerRefresh()
{
    // A pull-down always starts again at page 1, and its reply replaces the list.
    m_page = 1;
    m_refreshString = QStringLiteral("headerRefresh");
    networking();
}

void CollectionCriteriaScreen::footerRefresh()
{
    m_refreshString = QStringLiteral("footerRefresh");
    // The page is raised before the request; if the request fails, parseData sets it back.
    ++m_page;
    networking();
}

void CollectionCriteriaScreen::networking()
{
    // The host comes from records::appHost() and the path is chosen by the subclass; the request
    // goes over plain http.
    const QString url = QStringLiteral("http://%1%2").arg(records::appHost(), path());
    // A reply to a pull that a newer one replaced is dropped.
    const quint64 tag = ++m_request;
    QPointer<CollectionCriteriaScreen> self(this);
    Networking::networkingWithHTTPOfPostTo(url, signedBody(queryPairs()), [self, tag](const QByteArray& reply) {
        // If the screen is gone when the reply arrives, the reply is dropped.
        if (self)
            self->parseData(reply, tag);
    });
}

void CollectionCriteriaScreen::endRefreshing()
{
    // Both pull controls are ended, since the screen does not track which one started the request.
    m_tableView->endHeaderRefreshing();
    m_tableView->endRefreshing();
}

void CollectionCriteriaScreen::parseData(const QByteArray& body, quint64 tag)
{
    // A reply to an older request is dropped without ending the refresh controls, because the
    // newer request still owns them.
    if (tag != m_request)
        return;
    const json::Reply r = json::parseReply(body);
    auto failed = [this](const QString& message) {
        // The page that did not come is asked for again by the next load, and
        // the pull controls are free for it.
        if (m_refreshString == QLatin1String("footerRefresh"))
            m_page = qMax(1, m_pageOk);
        endRefreshing();
        tell(message);
    };
    // An empty body is reported as a connection failure.
    if (r.empty) {
        failed(kConnectionFailed);
        return;
    }
    // A body that is not a valid object gives an empty code, which then goes to failureText as a
    // failure.
    const QString code = r.ok ? records::text(r.object, QStringLiteral("rspCode")) : QString();
    // "0099" always gets its own fixed message, whatever the reply's text says.
    if (code == QLatin1String("0099")) {
        failed(QStringLiteral("与第三方交互时，发生网络错误"));
        return;
    }
    if (code != QLatin1String("0000")) {
        failed(failureText(code, records::text(r.object, QStringLiteral("resultMessage"))));
        return;
    }
    const QString total = records::text(r.object, QStringLiteral("total"));
    // With a total of zero the user is told and the count label keeps its previous value. The rows
    // are still processed and, for a first page, replace the list.
    if (peer::integerValue(total) == 0)
        tell(QStringLiteral("查询结果: 0条"));
    else
        m_amountOfTradeLabel->setText(QStringLiteral("%1笔").arg(total));
    QList<RecordModel> rows;
    for (const QJsonValue& e : r.object.value(QStringLiteral("recordList")).toArray()) {
        RecordModel row = RecordModel::fromReplyItem(e.toObject());
        // Only the first ten characters of the date are kept, and the procedure is blanked for
        // every row of this list.
        row.setDate(row.date().left(10)); // the day only
        row.setProcedure(QString());
        rows << row;
    }
    // A next-page reply is appended and anything else replaces the list; m_pageOk then records the
    // page that succeeded.
    if (m_refreshString == QLatin1String("footerRefresh"))
        m_listArray += rows;
    else
        m_listArray = rows;
    m_pageOk = m_page;
    endRefreshing();
    reload();
    // A page shorter than kPageSize marks the end, which stops further pull-ups. A full page
    // re-enables them.
    if (rows.size() < kPageSize)
        m_tableView->endRefreshingWithNoMoreData();
    else
        m_tableView->resetNoMoreData();
}

void CollectionCriteriaScreen::reload()
{
    m_tableView->reloadData();
}

// ---- the collection history and same-day arrivals ----

CollectionQueryViewController::CollectionQueryViewController(QObject* parent)
    : CollectionCriteriaScreen(parent)
{
}

QString CollectionQueryViewController::screenTitle() const
{
    // Any other direction leaves the title empty.
    if (m_fromDirection == kCollection)
        return QStringLiteral("历史收款查询");
    if (m_fromDirection == kImmediately)
        return QStringLiteral("即日到账查询");
    return QString();
}

QString CollectionQueryViewController::path() const
{
    // Only the same-day direction uses the T+0 path; every other value, empty included, queries
    // the history.
    return m_fromDirection == kImmediately ? QStringLiteral("/small_agent/recordAppController/t0withdrawRecord.htm")
                                           : QStringLiteral("/small_agent/recordAppController/historyTradeRecord.htm");
}

void CollectionQueryViewController::buildDateRow(QWidget* panel, int y, int width)
{
    const int half = width / 2;
    m_timeStart = makeField(panel, QStringLiteral("开始日期"), QRect(0, y, half - 15, 45), QStringLiteral("timeStartTextField"));
    makeLabel(panel, QStringLiteral("至"), QRect(half - 15, y, 30, 45), QStringLiteral("font-size:14px;color:rgb(150,150,150)"));
    m_timeEnd = makeField(panel, QStringLiteral("结束日期"), QRect(half + 15, y, width - half - 15, 45),
                          QStringLiteral("timeEndTextField"));
    // The date fields cannot be typed into: a tap opens the date box, and the box writes the
    // chosen date into the field.
    for (FilteredField* f : {m_timeStart, m_timeEnd}) {
        // No keyboard: a tap asks for the date box.
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::NoFocus);
        f->setCursor(Qt::PointingHandCursor);
        pos::onTap(f, [this, f] { textFieldShouldBeginEditing(f); });
    }
}

QString CollectionQueryViewController::startDateText() const
{
    return m_timeStart ? m_timeStart->text() : QString();
}

QString CollectionQueryViewController::endDateText() const
{
    return m_timeEnd ? m_timeEnd->text() : QString();
}

bool CollectionQueryViewController::textFieldShouldBeginEditing(FilteredField* field)
{
    // Only the two date fields take the date-box route; any other field returns true and is edited
    // normally.
    if (field != m_timeStart && field != m_timeEnd)
        return true;
    m_isStartTextfield = field == m_timeStart;
    view()->setFocus();
    // The field's own date preselects the calendar; empty or unparsable text falls back to the
    // clock's today.
    const QDate current = QDate::fromString(field->text(), kDateFormat);
    showDatePickerView();
    m_datePicker->setSelectedDate(current.isValid() ? current : pos::Clock::instance().now().date());
    // Returning false means the field itself is never edited; its text changes only through
    // selectCurrentDate.
    return false;
}

QWidget* CollectionQueryViewController::backgroundView()
{
    // Over the whole stack, bar included.
    QWidget* host = navigationController() ? navigationController()->view() : view();
    // The box is built once and kept. Later calls only reattach it and resize it to the current
    // host.
    if (!m_backgroundView) {
        m_backgroundView = new QWidget(host);
        m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
        m_backgroundView->setAttribute(Qt::WA_StyledBackground);
        m_backgroundView->setStyleSheet(QStringLiteral("#backgroundView{background:rgba(0,0,0,179)}"));
        const int W = host->width();
        m_datePickerView = new QWidget(m_backgroundView);
        m_datePickerView->setObjectName(QStringLiteral("datePickerView"));
        records::paint(m_datePickerView, 255, 255, 255);
        // The 240-high box is centred vertically. For example, a host 640 high places it at y 200.
        m_datePickerView->setGeometry(0, (host->height() - 240) / 2, W, 240);
        auto* cancel = new QPushButton(QStringLiteral("取消"), m_datePickerView);
        cancel->setObjectName(QStringLiteral("cancelDate"));
        cancel->setGeometry(10, 10, 60, 40);
        auto* ok = new QPushButton(QStringLiteral("确定"), m_datePickerView);
        ok->setObjectName(QStringLiteral("selectDate"));
        ok->setGeometry(W - 72, 10, 60, 40);
        for (QPushButton* b : {cancel, ok})
            b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:red;font-size:16px;font-weight:bold}"));
        connect(cancel, &QPushButton::clicked, this, [this] { cancelSelectCurrentDate(); });
        connect(ok, &QPushButton::clicked, this, [this] { selectCurrentDate(); });
        m_datePicker = new QCalendarWidget(m_datePickerView);
        m_datePicker->setObjectName(QStringLiteral("datePicker"));
        m_datePicker->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        m_datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_datePicker->setGridVisible(false);
        m_datePicker->setStyleSheet(QStringLiteral("QCalendarWidget QAbstractItemView{font-size:13px}"
                                                   "QCalendarWidget QToolButton{font-size:14px}"));
        // Under the buttons; a month grid needs a little more than a wheel's height.
        m_datePicker->setGeometry(0, 52, W, 240 - 52);
    }
    // The overlay is moved if the host has changed, for example after the screen is pushed onto a
    // navigation stack.
    if (m_backgroundView->parentWidget() != host)
        m_backgroundView->setParent(host);
    m_backgroundView->setGeometry(0, 0, host->width(), host->height());
    return m_backgroundView;
}

void CollectionQueryViewController::showDatePickerView()
{
    QWidget* overlay = backgroundView();
    overlay->show();
    overlay->raise();
}

bool CollectionQueryViewController::isDateBoxShown() const
{
    return m_backgroundView && m_backgroundView->isVisible();
}

void CollectionQueryViewController::selectCurrentDate()
{
    // The date is written back in the same yyyy.MM.dd form that textFieldShouldBeginEditing
    // parses.
    const QString text = m_datePicker->selectedDate().toString(kDateFormat);
    (m_isStartTextfield ? m_timeStart : m_timeEnd)->setText(text);
    hideDatePickerView();
}

void CollectionQueryViewController::cancelSelectCurrentDate()
{
    hideDatePickerView();
}

void CollectionQueryViewController::hideDatePickerView()
{
    if (m_backgroundView)
        m_backgroundView->hide();
}

QList<QPair<QString, QString>> CollectionQueryViewController::queryPairs() const
{
    auto day = [](const QString& text, const QString& time) {
        // An empty date sends an empty value. Otherwise a time is appended and the dots are
        // removed, so yyyy.MM.dd with "000000" becomes yyyyMMdd000000, and the end date gets
        // 235959 to cover the whole day.
        return text.isEmpty() ? QString() : QString(text + time).remove(QLatin1Char('.'));
    };
    return {
        {QStringLiteral("stel"), loginMobile()},
        {QStringLiteral("page"), QString::number(page())},
        {QStringLiteral("startTime"), day(startDateText(), QStringLiteral("000000"))},
        {QStringLiteral("endTime"), day(endDateText(), QStringLiteral("235959"))},
        {QStringLiteral("minAmount"), minimumField()->text()},
        {QStringLiteral("maxAmount"), maximumField()->text()},
        {QStringLiteral("pageSize"), QString::number(kPageSize)},
    };
}

void CollectionQueryViewController::tell(const QString& message)
{
    records::box(this, message);
}

QString CollectionQueryViewController::failureText(const QString& code, const QString& resultMessage) const
{
    // The code and the server's message are passed with the connection-failure text as the
    // fallback.
    return peer::codeAndMessage(code, resultMessage, kConnectionFailed);
}

std::optional<QString> CollectionQueryViewController::statusText(const QString& status) const
{
    // Outside the two known directions there is no status text, and the row's label is left to the
    // cell.
    if (m_fromDirection != kCollection && m_fromDirection != kImmediately)
        return std::nullopt;
    return QueryViewController::statusText(m_fromDirection, status);
}

// ---- today's collections ----

TodayQueryViewController::TodayQueryViewController(QObject* parent)
    : CollectionCriteriaScreen(parent)
{
}

QString TodayQueryViewController::path() const
{
    // This screen always queries today's records; it sends no dates.
    return QStringLiteral("/small_agent/recordAppController/todayTradeRecord.htm");
}

QList<QPair<QString, QString>> TodayQueryViewController::queryPairs() const
{
    return {
        {QStringLiteral("stel"), loginMobile()},
        {QStringLiteral("page"), QString::number(page())},
        {QStringLiteral("minAmount"), minimumField()->text()},
        {QStringLiteral("maxAmount"), maximumField()->text()},
        {QStringLiteral("pageSize"), QString::number(kPageSize)},
    };
}

void TodayQueryViewController::tell(const QString& message)
{
    // This screen shows its messages as a ZUIAction alert with a single 确定 button instead of
    // records::box.
    ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), message, QStringLiteral("确定"), QString(), {}, {},
                                                   this);
}

QString TodayQueryViewController::failureText(const QString&, const QString& resultMessage) const
{
    // The code is ignored: the server's message is shown when peer::has accepts it, otherwise the
    // connection-failure text.
    return peer::has(resultMessage) ? resultMessage : kConnectionFailed;
}
