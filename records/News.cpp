// The message centre: list and message.
#include "DefaultMessage.h"
#include "DetailNewsViewController.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "NewsViewController.h"
#include "PageView.h"
#include "PeerValue.h"
#include "RecordsArtwork.h"
#include "RecordsSupport.h"
#include "RefreshList.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>

namespace {
// The box text used by both screens when a reply comes back empty; it is also the fallback text
// wherever the back end gives no message.
const QString kConnectionFailed = QStringLiteral("服务器连接失败， 请稍后重试");

// Builds an address on the app host for one back-end method, e.g. "findAppInformationTheme" gives
// ".../small_agent/appInformation.htm?method=findAppInformationTheme".
QString url(const QString& method)
{
    return QStringLiteral("http://%1/small_agent/appInformation.htm?method=%2").arg(records::appHost(), method);
}
} // namespace

// The flag is read as an integer, so only a flag that reads as 1 is unread; the "2" the list
// writes on opening, an empty flag or any other value counts as read.
bool NewsModel::isUnread() const
{
    return peer::integerValue(flag) == 1;
}

// A debug text of the four fields; the four arguments fill %1 to %4 in order.
QString NewsModel::description() const
{
    return QStringLiteral("informationId:%1 \n theme:%2 \n createdate:%3 \n flag:%4").arg(informationId, theme, createdate, flag);
}

// ---- list ----

NewsViewController::NewsViewController(QObject* parent)
    : ViewController(parent)
{
}

// The same name is also kept on the cell icon's "imageName" property, so a row's read state can be
// seen from its widget.
QString NewsViewController::iconFor(const NewsModel& m)
{
    return m.isUnread() ? QStringLiteral("提醒_未阅读") : QStringLiteral("提醒_已阅读");
}

// The list fills the view below the bar. The first page is asked for before the pull actions are
// installed. m_refreshString is still empty here, so parseData replaces the list rather than
// appending to it.
void NewsViewController::viewDidLoad()
{
    setTitle(QStringLiteral("系统消息"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 255, 255, 255);
    const int top = NavigationController::kBarHeight;
    m_tableView = new RefreshList(v);
    m_tableView->setObjectName(QStringLiteral("newsTable"));
    m_tableView->setGeometry(0, top, v->width(), v->height() - top);
    m_tableView->onRowTapped = [this](int row) { tableViewDidSelectRow(row); };
    // The first load always starts at page 1, even when the screen is set up again.
    m_page = 1;
    networking();
    m_tableView->setHeaderAction([this] { headerRefresh(); });
    m_tableView->setFooterAction([this] { footerRefresh(); });
}

// This pull asks again for m_page as it stands and leaves m_refreshString untouched. The reply
// therefore appends after a footer load and replaces the list otherwise. The header spinner ends
// as soon as the request is sent, not when the reply comes.
void NewsViewController::addRefreshControl()
{
    m_tableView->setHeaderAction([this] {
        networking();
        m_tableView->endHeaderRefreshing();
    });
}

// A header pull starts again from page 1 and marks the load, so the reply replaces the list.
void NewsViewController::headerRefresh()
{
    m_page = 1;
    m_refreshString = QStringLiteral("headerRefresh");
    networking();
}

// The page is advanced before asking. If the reply fails, parseData winds it back. For example,
// with pages 1 and 2 loaded, a pull asks for 3, and a failure sets m_page back to 2.
void NewsViewController::footerRefresh()
{
    m_refreshString = QStringLiteral("footerRefresh");
    ++m_page;
    networking();
}

void NewsViewController::networking()
{
    FormBody body{{QStringLiteral("Page"), QString::number(m_page)},
                  {QStringLiteral("merchantNo"), DefaultMessage::shareDefaultMessage()->shopperid()}};
    // Each request carries its tag: a reply overtaken by a newer request is dropped.
    const quint64 tag = ++m_request;
    // Each reply runs the callback later, so the screen is held by a guarded pointer; a reply that
    // arrives after the screen is deleted is ignored.
    QPointer<NewsViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(url(QStringLiteral("findAppInformationTheme")), body.encoded(),
                                           [self, tag](const QByteArray& reply) {
                                               if (self)
                                                   self->parseData(reply, tag);
                                           });
}

void NewsViewController::parseData(const QByteArray& body, quint64 tag)
{
    // Only the newest request's reply is used. For example, if a header pull (tag 5) is overtaken
    // by a footer pull (tag 6), reply 5 is dropped even when it comes second.
    if (tag != m_request)
        return;
    const json::Reply r = json::parseReply(body);
    // failed() sends m_page back to the last page that loaded, never below 1. m_pageOk is 0 until
    // a page loads, so a failed first load leaves page 1. It then stops whichever spinner is
    // running.
    auto failed = [this] {
        // The page that did not come is asked for again by the next load.
        m_page = qMax(1, m_pageOk);
        if (m_tableView->isHeaderRefreshing())
            m_tableView->endHeaderRefreshing();
        if (m_tableView->isFooterRefreshing())
            m_tableView->endFooterRefreshing();
    };
    // An empty reply means no answer at all: the connection box with the "提示" title, and the list
    // stays as it was.
    if (r.empty) {
        failed();
        records::box(this, kConnectionFailed, {}, QStringLiteral("提示"));
        return;
    }
    // A refusal shows nothing; only the page and the spinners are wound back.
    if (!r.succeeded()) {
        failed();
        return;
    }
    const QJsonObject map = r.object.value(QStringLiteral("appInformationThemeMap")).toObject();
    // "3.0" pages are 3, as the back end's integer values read.
    const qint64 pages = peer::integerValue(records::text(map, QStringLiteral("pages")));
    // No pages means no messages. The box's acknowledgment pops the screen only if it is still on
    // top of its stack, so a late acknowledgment never pops another screen.
    if (pages <= 0) {
        failed();
        QPointer<NewsViewController> self(this);
        records::box(this, QStringLiteral("暂时无任何消息"), [self] {
            if (self && self->navigationController() && self->navigationController()->topViewController() == self)
                self->navigationController()->popViewControllerAnimated(true);
        });
        return;
    }
    // Each entry of "list" becomes one row, in the order the reply gives them.
    QList<NewsModel> rows;
    for (const QJsonValue& e : map.value(QStringLiteral("list")).toArray()) {
        const QJsonObject o = e.toObject();
        NewsModel m;
        m.informationId = records::text(o, QStringLiteral("INFORMATIONID"));
        m.theme = records::text(o, QStringLiteral("THEME"));
        m.createdate = records::text(o, QStringLiteral("CREATEDATE"));
        m.flag = records::text(o, QStringLiteral("FLAG"));
        rows << m;
    }
    // Only a footer load appends. A header load, the first load or a pull of addRefreshControl
    // replaces the list.
    if (m_refreshString == QLatin1String("footerRefresh"))
        m_messageArray += rows;
    else
        m_messageArray = rows;
    // The page is recorded as loaded only here, after success; failed() rolls back to this value.
    m_pageOk = m_page;
    m_tableView->endHeaderRefreshing();
    m_tableView->endFooterRefreshing();
    reload();
    // Once the last page is shown, further footer pulls are stopped. For example, with 3 pages,
    // m_page 3 stops them, while m_page 2 resets the state so a pull can ask for page 3.
    if (m_page >= pages)
        m_tableView->noticeNoMoreData();
    else
        m_tableView->resetNoMoreData();
}

void NewsViewController::reload()
{
    // Rows are 60 high and are built on demand through cell().
    m_tableView->setRows(m_messageArray.size(), 60, [this](int row) { return cell(row); });
}

// Each call builds a new widget with no parent. The icon, the two texts and the chevron are placed
// by hand inside the 60-high row, in the viewport's width.
QWidget* NewsViewController::cell(int row)
{
    const NewsModel& m = m_messageArray.at(row);
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("newsCell"));
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#newsCell{background:white;border-bottom:1px solid rgb(230,230,230)}"));
    const int W = m_tableView->viewport()->width();
    auto* icon = new QLabel(w);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setProperty("imageName", iconFor(m));
    icon->setPixmap(RecordsArtwork::image(iconFor(m), QSize(30, 30)));
    icon->setGeometry(15, 15, 30, 30);
    auto* title = new QLabel(m.theme, w);
    title->setObjectName(QStringLiteral("title"));
    // Plain text, so a theme or date that holds markup shows as typed.
    title->setTextFormat(Qt::PlainText);
    // Title and date leave 90 pixels on the right, so they never run under the chevron at W - 28.
    title->setGeometry(55, 8, W - 90, 24);
    title->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(34,34,34)"));
    auto* subtitle = new QLabel(m.createdate, w);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setGeometry(55, 32, W - 90, 20);
    subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:rgb(120,120,120)"));
    auto* chevron = new QLabel(QStringLiteral("›"), w);
    chevron->setGeometry(W - 28, 0, 20, 60);
    chevron->setStyleSheet(QStringLiteral("font-size:24px;color:rgb(190,190,190)"));
    return w;
}

void NewsViewController::tableViewDidSelectRow(int row)
{
    // Rows outside the list are ignored, so a tap that arrives after a reload has shrunk the list
    // does nothing.
    if (row < 0 || row >= m_messageArray.size())
        return;
    // Only an unread row is changed. Its model is copied, its flag set and the copy stored back,
    // then the row is rebuilt so the icon turns to the read one.
    if (m_messageArray[row].isUnread()) {
        NewsModel read = m_messageArray[row];
        read.flag = QStringLiteral("2");
        m_messageArray[row] = read;
        m_tableView->replaceRow(row, cell(row));
    }
    // The detail gets the row's model after any flag change. With no stack to push it onto, it is
    // deleted here.
    auto* detail = new DetailNewsViewController;
    detail->setNewsModel(m_messageArray[row]);
    if (auto* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
}

// ---- message ----

DetailNewsViewController::DetailNewsViewController(QObject* parent)
    : ViewController(parent)
{
}

// The content goes in unescaped, so its HTML renders as rich text. Only the title and the date are
// escaped.
QString DetailNewsViewController::pageFor(const QString& theme, const QString& date, const QString& content)
{
    // Title and date are text: escaped so that their markup shows as typed.
    return QStringLiteral("<html><body><div style=\"height: 15px;\"></div><div align=\"center\" style=\"font-size: 21px;\">")
        + theme.toHtmlEscaped()
        + QStringLiteral("</div><div align=\"center\"><font size=\"1\">") + date.toHtmlEscaped()
        + QStringLiteral("</font></div><div><hr size=\"1\" color=\"#CCCCCC\"></div>"
                         "<div style=\"width: 100%;word-wrap:break-word; word-break:break-all;\">")
        + content + QStringLiteral("</div></body></html>");
}

// The message is asked for as soon as the view is built, so setNewsModel must have been called
// before the screen is shown, as the list does before pushing.
void DetailNewsViewController::viewDidLoad()
{
    setTitle(QStringLiteral("消息中心"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 255, 255, 255);
    const int top = NavigationController::kBarHeight;
    m_webView = new PageView(v);
    m_webView->setObjectName(QStringLiteral("webView"));
    m_webView->setGeometry(0, top, v->width(), v->height() - top);
    m_webView->setStyleSheet(QStringLiteral("QTextBrowser{background:white;padding:8px}"));
    networking();
}

// The busy indicator covers the request for this message's body, looked up by its informationId
// and the merchant number.
void DetailNewsViewController::networking()
{
    ZUIAction::showDarkHUD();
    FormBody body{{QStringLiteral("informationId"), m_newsModel.informationId},
                  {QStringLiteral("merchantNo"), DefaultMessage::shareDefaultMessage()->shopperid()}};
    QPointer<DetailNewsViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(url(QStringLiteral("findAppInformationDetails")), body.encoded(),
                                           [self](const QByteArray& reply) {
                                               // The indicator is dismissed before the screen
                                               // check, so it never stays up after the screen has
                                               // gone.
                                               ZUIAction::dismissHUD();
                                               if (self)
                                                   self->parseData(reply);
                                           });
}

// An empty reply gives the connection box, and a refusal shows the back end's rspMsg. On success
// the page is built from the detail map and kept in m_lastPage before being shown.
void DetailNewsViewController::parseData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    if (r.empty) {
        records::box(this, kConnectionFailed, {}, QStringLiteral("提示"));
        return;
    }
    if (!r.succeeded()) {
        records::box(this, records::text(r.object, QStringLiteral("rspMsg")));
        return;
    }
    const QJsonObject map = r.object.value(QStringLiteral("appInformationDetailsMap")).toObject();
    m_lastPage = pageFor(records::text(map, QStringLiteral("THEME")), records::text(map, QStringLiteral("CREATEDATE")),
                         records::text(map, QStringLiteral("CONTENT")));
    m_webView->loadHTMLString(m_lastPage);
}
