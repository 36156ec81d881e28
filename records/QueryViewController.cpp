/*
 * Loads and shows one of three record lists, chosen by the direction the opener sets. createUI
 * builds the table and sends the first request, networking turns the criteria into a signed form
 * and posts it, and parseData fills m_listArray, which the table's row callbacks read. Each
 * request takes a new tag from m_request, and only the reply carrying the latest tag is used, so a
 * slower earlier reply never overwrites newer rows. m_page is the page being asked for and
 * m_pageOk the last one that arrived. The criteria setters must be called before the view loads,
 * because createUI sends the first request at once.
 */
#include "QueryViewController.h"
#include "InquiryViewController.h"
#include "RecordsSupport.h"

#include <DefaultMessage.h>
#include <Encrypt.h>
#include <FormBody.h>
#include <JsonText.h>
#include <NavigationController.h>
#include <Networking.h>
#include <PeerValue.h>
#include <TableView.h>
#include <TitleAndContentView.h>
#include <WithdrawOneTableViewCell.h>
#include <ZUIAction.h>

#include <QJsonArray>
#include <QLabel>
#include <QPointer>

namespace {
const QString kConnectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");
const QString kToday = QStringLiteral("today");
const QString kImmediately = QStringLiteral("immediatelyQuery");
const QString kCollection = QStringLiteral("collectionQuery");
constexpr int kPageSize = 20;
} // namespace

QueryViewController::QueryViewController(QObject* parent)
    : ViewController(parent)
{
}

QString QueryViewController::direction() const
{
    // Any other value, including an unset direction, means the history query.
    if (m_fromDirection == kToday || m_fromDirection == kImmediately)
        return m_fromDirection;
    return kCollection;
}

QString QueryViewController::titleFor(const QString& direction)
{
    if (direction == kToday)
        return QStringLiteral("当前收款查询");
    if (direction == kImmediately)
        return QStringLiteral("即日到账查询");
    return QStringLiteral("历史收款查询");
}

// The three directions share the host and differ only in this path, which networking appends to
// appHost.
QString QueryViewController::pathFor(const QString& direction)
{
    if (direction == kToday)
        return QStringLiteral("/small_agent/recordAppController/todayTradeRecord.htm");
    if (direction == kImmediately)
        return QStringLiteral("/small_agent/recordAppController/t0withdrawRecord.htm");
    return QStringLiteral("/small_agent/recordAppController/historyTradeRecord.htm");
}

std::optional<QString> QueryViewController::statusText(const QString& direction, const QString& status)
{
    // Both tables are indexed by the status number 0 to 3. For example, status "2" gives 成功 in
    // either table, while "3" gives 审核不通过 for immediatelyQuery and 充值取消 otherwise.
    static const QString d0[] = {QStringLiteral("待审核"), QStringLiteral("失败"), QStringLiteral("成功"),
                                 QStringLiteral("审核不通过")};
    static const QString trade[] = {QStringLiteral("冻结"), QStringLiteral("失败"), QStringLiteral("成功"),
                                    QStringLiteral("充值取消")};
    // A row without a status shows none; any other text reads as its integer value.
    if (!peer::has(status))
        return std::nullopt;
    const qint64 v = peer::integerValue(status);
    // Numbers outside 0 to 3, such as -1 or 4, show no status instead of indexing past the tables.
    if (v < 0 || v > 3)
        return std::nullopt;
    return direction == kImmediately ? d0[v] : trade[v];
}

void QueryViewController::viewDidLoad()
{
    createUI();
}

void QueryViewController::createUI()
{
    setTitle(titleFor(direction()));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 254);
    const QSize screen = screenSize();
    const int top = NavigationController::kBarHeight;
    m_tableView = new TableView(v);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    // The table fills the screen below the navigation bar.
    m_tableView->setGeometry(0, top, screen.width(), screen.height() - top);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A zero-height footer view adds no space under the last row.
    auto* footer = new QWidget;
    footer->resize(screen.width(), 0);
    m_tableView->setTableFooterView(footer);
    m_tableView->registerCell(QStringLiteral("cell"), [] { return new WithdrawOneTableViewCell; });
    m_tableView->rowHeight = 70;
    // Both callbacks read m_listArray, so after reloadData the table shows whatever parseData last
    // stored there.
    m_tableView->numberOfRows = [this] { return int(m_listArray.size()); };
    m_tableView->cellForRow = [this](int row) -> TableViewCell* {
        auto* cell = static_cast<WithdrawOneTableViewCell*>(m_tableView->dequeueReusableCell(QStringLiteral("cell")));
        // Only same-day-arrival rows get the key; for the other directions the cell receives an
        // empty text.
        cell->setKey(direction() == kImmediately ? kImmediately : QString());
        cell->setRecord(m_listArray[row]);
        // A status without text clears the label of a reused row.
        cell->setStatusText(statusText(direction(), m_listArray[row].status()));
        return cell;
    };
    m_tableView->setSectionHeader([this] { return makeSectionHeader(); }, 40);
    // The list and page are reset before the first request, so it asks for page 1 with no stale
    // rows.
    m_listArray.clear();
    m_page = 1;
    // This HUD is dismissed only by the reply to tag 1, which is the request sent just below.
    ZUIAction::showDarkHUD();
    networking();
    // The pull handlers are attached while the first request is already on its way.
    m_tableView->setRefreshHandlers(this, [this] { headerRefresh(); }, [this] { footerRefresh(); });
}

QWidget* QueryViewController::makeSectionHeader()
{
    const int SW = screenSize().width();
    auto* container = new QWidget;
    container->resize(SW, 40);
    records::paint(container, 255, 255, 0);
    // A new number view is made each time the header is built, and it shows m_total as it stands
    // at that moment, e.g. "35笔" after a reply with total 35.
    m_numberView = new TitleAndContentView(QRect(0, 0, SW, 40), container);
    records::paint(m_numberView, 235, 235, 235);
    m_numberView->titleLabel()->setText(QStringLiteral("交易笔数"));
    m_numberView->contentLabel()->setText(m_total);
    m_numberView->titleLabel()->setStyleSheet(QStringLiteral("font-size:14px"));
    m_numberView->contentLabel()->setStyleSheet(QStringLiteral("font-size:14px"));
    return container;
}

QString QueryViewController::parameterText() const
{
    // Merchant, page and page size are always sent. Each criterion after them is appended as
    // judgeIsEmpty returns it for its key.
    QString text = QStringLiteral("merchantId=%1&page=%2&pageSize=%3")
                       .arg(DefaultMessage::shareDefaultMessage()->shopperid())
                       .arg(m_page)
                       .arg(kPageSize);
    text += InquiryViewController::judgeIsEmpty(m_amountOfStartString, QStringLiteral("minAmount"));
    text += InquiryViewController::judgeIsEmpty(m_amountOfEndString, QStringLiteral("maxAmount"));
    // Today's query sends no time range.
    if (direction() != kToday) {
        // A chosen day in yyyy.MM.dd form becomes yyyyMMdd000000 here, and an end day becomes
        // yyyyMMdd235959 below, once the dots are removed, so whole days are covered. An unchosen
        // day stays empty.
        QString start = m_timeOfStartString.isEmpty() ? QString() : m_timeOfStartString + QStringLiteral("000000");
        start.remove(QLatin1Char('.'));
        start = InquiryViewController::judgeDateIsOvertime(start);
        QString end = m_timeOfEndString.isEmpty() ? QString() : m_timeOfEndString + QStringLiteral("235959");
        end.remove(QLatin1Char('.'));
        text += InquiryViewController::judgeIsEmpty(start, QStringLiteral("startTime"));
        text += InquiryViewController::judgeIsEmpty(end, QStringLiteral("endTime"));
    }
    return text;
}

void QueryViewController::networking()
{
    // Through the one form builder: values encoded in the body, raw in the signature.
    FormBody body;
    // The parameter text is split back into pairs at each & and at the first = of each pair.
    for (const QString& pair : parameterText().split(QLatin1Char('&'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        body.add(pair.left(eq), pair.mid(eq + 1));
    }
    const QString key = DefaultMessage::shareDefaultMessage()->merchantKey();
    // The mac is the MD5 of the form's plain text followed by what judgeIsEmpty gives for the
    // merchant key. It is computed before it is added, so it is not part of its own input.
    body.add(QStringLiteral("mac"),
             Encrypt::md5FromString(body.plainText() + InquiryViewController::judgeIsEmpty(key, QStringLiteral("merchantKey"))));
    const QString url = QStringLiteral("http://%1%2").arg(records::appHost(), pathFor(direction()));
    // Each call takes a new tag, and parseData ignores any reply whose tag is no longer the
    // latest.
    const quint64 tag = ++m_request;
    // The QPointer lets the callback skip parsing when the controller has been destroyed in the
    // meantime, while still dismissing the HUD.
    QPointer<QueryViewController> self(this);
    const bool withHud = tag == 1; // only the first load showed the indicator
    Networking::networkingWithHTTPOfPostTo(url, body.encoded(), [self, tag, withHud](const QByteArray& reply) {
        if (withHud)
            ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply, tag);
    });
}

void QueryViewController::headerRefresh()
{
    m_page = 1;
    m_refreshString = QStringLiteral("headerRefresh");
    networking();
}

void QueryViewController::footerRefresh()
{
    m_refreshString = QStringLiteral("footerRefresh");
    // The page is raised before sending; if the reply fails, parseData rolls it back to the last
    // page that arrived.
    ++m_page;
    networking();
}

void QueryViewController::parseData(const QByteArray& body, quint64 tag)
{
    // Stale replies are dropped. For example, a next-page load sent as tag 2 followed by a
    // pull-down sent as tag 3 leaves only tag 3's reply applied.
    if (tag != m_request)
        return;
    const json::Reply r = json::parseReply(body);
    auto failed = [this](const QString& message) {
        // The page that did not come is asked for again by the next load.
        if (m_refreshString == QLatin1String("footerRefresh"))
            m_page = qMax(1, m_pageOk);
        endRefreshing();
        records::box(this, message);
    };
    if (r.empty) {
        failed(kConnectionFailed);
        return;
    }
    // When r.ok is false the code is empty, so the check below treats the reply as a failure.
    const QString code = r.ok ? records::text(r.object, QStringLiteral("rspCode")) : QString();
    if (code == QLatin1String("0099")) {
        failed(QStringLiteral("与第三方交互时，发生网络错误"));
        return;
    }
    // Any code other than 0000 fails, with the message peer::codeAndMessage builds from the code,
    // rspMsg and the fallback text.
    if (code != QLatin1String("0000")) {
        failed(peer::codeAndMessage(code, records::text(r.object, QStringLiteral("rspMsg")), kConnectionFailed));
        return;
    }
    const QString total = records::text(r.object, QStringLiteral("total"));
    // A zero total shows a box whose button leaves the screen. The rows below are still stored,
    // and m_total keeps its previous text.
    if (peer::integerValue(total) == 0) {
        QPointer<QueryViewController> self(this);
        records::box(this, QStringLiteral("查询结果: 0条"), [self] {
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        });
    } else {
        m_total = total + QStringLiteral("笔");
    }
    QList<RecordModel> rows;
    for (const QJsonValue& item : r.object.value(QStringLiteral("recordList")).toArray())
        rows << RecordModel::fromReplyItem(item.toObject());
    // A next-page reply appends; the first load or a pull-down replaces the list.
    if (m_refreshString == QLatin1String("footerRefresh"))
        m_listArray += rows;
    else
        m_listArray = rows;
    // The page just loaded becomes the fallback for a later failed next-page load.
    m_pageOk = m_page;
    endRefreshing();
    // A short page ends paging. For example, 13 rows mark no more data, while exactly 20 leave the
    // footer active even if the next page turns out empty.
    if (rows.size() < kPageSize)
        m_tableView->endRefreshingWithNoMoreData();
    else
        m_tableView->resetNoMoreData();
    m_tableView->reloadData();
}

// Both the header and the footer indicators are stopped, whichever one started the load.
void QueryViewController::endRefreshing()
{
    m_tableView->endHeaderRefreshing();
    m_tableView->endRefreshing();
}
