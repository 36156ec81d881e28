/*
 * Builds the account tab as fixed-geometry widgets. It shows the merchant's company and mobile,
 * and two amount rows filled from a signed balance request sent on each appearance. Below them is
 * a four-row menu that pushes query or password screens. Every request gets a new serial number,
 * and parseData applies only the reply whose serial is still the latest. Menu rows map by index
 * onto kRows and onto the screen table in tableViewDidSelectRow, so the two must stay in the same
 * order.
 */
#include "MyViewController.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PeerText.h"
#include "PlaceholderViewController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "TabBarController.h"
#include "TitleAndContentView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Prefix for every amount shown, e.g. "0.00" becomes "￥0.00".
const QString kYuan = QStringLiteral("￥");

QString rgb(int r, int g, int b) { return QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b); }

// The object name is the stylesheet's ID selector, so the white fill and grey border apply to the
// box only, not to its child widgets. WA_StyledBackground makes a plain QWidget paint that
// stylesheet background.
QWidget* borderedBox(QWidget* parent, const QString& name, const QRect& frame)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid %2}").arg(name, rgb(211, 211, 211)));
    box->setGeometry(frame);
    return box;
}
} // namespace

MyViewController::MyViewController(QObject* parent)
    : ViewController(parent)
{
}

QString MyViewController::balanceUrl()
{
    return QStringLiteral("http://%1/small_agent/recordAppController/balance.htm")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::App));
}

QString MyViewController::traceNo()
{
    // Fourteen digits of the clock after "LS", 16 characters in all. Two calls within the same
    // second give the same number.
    return QStringLiteral("LS") + pos::Clock::instance().now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString MyViewController::balanceBody(const QString& merchantId, const QString& traceNo, const QString& key)
{
    // Signed as merchantId, traceNo; sent with mac between them.
    FormBody signing{{QStringLiteral("merchantId"), merchantId}, {QStringLiteral("traceNo"), traceNo}};
    // The first body exists only to produce the mac. Its value is copied into the body that is
    // actually sent, so the mac covers merchantId and traceNo alone.
    signing.sign(key);
    return FormBody{{QStringLiteral("merchantId"), merchantId},
                    {QStringLiteral("mac"), signing.value(QStringLiteral("mac"))},
                    {QStringLiteral("traceNo"), traceNo}}
        .encoded();
}

void MyViewController::viewDidLoad()
{
    // Every widget is built once here. viewWillAppear and parseData assume the labels already
    // exist.
    createUI();
}

void MyViewController::createUI()
{
    setTitle(QStringLiteral("我的账户"));
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;

    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, QColor(222, 222, 222));
    v->setPalette(pal);
    // Geometry is absolute, taken from the view's width at load, with no layout to reflow it
    // later.
    const int W = v->width();
    const int top = NavigationController::kBarHeight;

    // Stacked with 10px gaps. The name box runs from top+10 to top+70, the amounts box (two 50px
    // rows and a 1px line, 101px) from top+80 to top+181, and the menu starts at top+191.
    m_oneBackView = borderedBox(v, QStringLiteral("oneBackView"), QRect(0, top + 10, W, 60));
    m_nameLabel = new QLabel(m_oneBackView);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setStyleSheet(QStringLiteral("font-size:16px;color:%1;background:transparent").arg(rgb(51, 51, 51)));
    m_nameLabel->setGeometry(15, 1, W - 30, 58);

    m_twoBackView = borderedBox(v, QStringLiteral("twoBackView"), QRect(0, top + 80, W, 101));
    const QString rowStyle = QStringLiteral("font-size:14px;background:transparent;");
    m_availableView = new TitleAndContentView(QRect(0, 0, W, 50), m_twoBackView);
    m_availableView->setObjectName(QStringLiteral("availableView"));
    m_availableView->titleLabel()->setText(QStringLiteral("可用额度"));
    m_availableView->titleLabel()->setStyleSheet(rowStyle);
    m_availableView->contentLabel()->setText(kYuan + QStringLiteral("0.00"));
    m_availableView->contentLabel()->setStyleSheet(rowStyle + QStringLiteral("color:red"));
    auto* line = new QWidget(m_twoBackView);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:%1").arg(rgb(212, 214, 214)));
    line->setGeometry(0, 50, W, 1);
    m_waitingView = new TitleAndContentView(QRect(0, 50, W, 50), m_twoBackView);
    m_waitingView->setObjectName(QStringLiteral("waitingView"));
    m_waitingView->titleLabel()->setText(QStringLiteral("授信额度"));
    m_waitingView->titleLabel()->setStyleSheet(rowStyle);
    m_waitingView->contentLabel()->setText(kYuan + QStringLiteral("0.00"));
    m_waitingView->contentLabel()->setStyleSheet(rowStyle);

    const int rows = tableViewNumberOfRowsInSection();
    // With 4 rows the height is 4 × 50 + 2 = 202: a 1px border above and below, with cells at y =
    // 1 + row × 50.
    m_tableview = borderedBox(v, QStringLiteral("tableview"), QRect(0, top + 191, W, rows * kRowHeight + 2));
    for (int row = 0; row < rows; ++row) {
        // A row: the text on the left, a disclosure mark on the right, a separator
        // from edge to edge under every row but the last.
        auto* cell = new QPushButton(kRows[row], m_tableview);
        cell->setObjectName(QStringLiteral("cell%1").arg(row));
        cell->setStyleSheet(QStringLiteral("QPushButton{background:white;border:none;%1text-align:left;padding-left:15px;"
                                           "font-size:14px;color:black}QPushButton:pressed{background:%2}")
                                .arg(row < rows - 1 ? QStringLiteral("border-bottom:1px solid %1;").arg(rgb(224, 224, 224))
                                                    : QString(),
                                     rgb(217, 217, 217)));
        cell->setGeometry(1, 1 + row * kRowHeight, W - 2, kRowHeight);
        auto* mark = new QLabel(QStringLiteral("›"), cell);
        mark->setStyleSheet(QStringLiteral("font-size:22px;color:%1;background:transparent").arg(rgb(199, 199, 204)));
        mark->setAlignment(Qt::AlignCenter);
        // The mark sits at x = W − 32, 20px wide, inside a cell that is W − 2 wide.
        mark->setGeometry(W - 2 - 30, 0, 20, kRowHeight - 2);
        // Clicks on the mark fall through to the cell button, so the whole row stays tappable.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(cell, &QPushButton::clicked, this, [this, row] { tableViewDidSelectRow(row); });
        m_cells << cell;
    }
}

void MyViewController::viewWillAppear(bool)
{
    // Screens pushed on this tab may hide the bar.
    if (auto* nav = navigationController())
        if (auto* tabs = qobject_cast<TabBarController*>(nav->parentViewController()))
            tabs->setTabBarHidden(false);
    // Company and mobile are separated by four spaces and elided to fit the label.
    peertext::setElidedText(m_nameLabel, QStringLiteral("%1    %2").arg(DefaultMessage::shareDefaultMessage()->scompany(),
                                                                         pos::Settings::shared().string(QStringLiteral("mobile"))));
    networking();
}

void MyViewController::networking()
{
    DefaultMessage* m = DefaultMessage::shareDefaultMessage();
    const QString body = balanceBody(m->shopperid(), traceNo(), m->merchantKey());
    // The serial is bumped before sending, so any reply still in flight from an earlier call now
    // carries an older number.
    const quint64 serial = ++m_latestRequest;
    // If the screen is destroyed before the reply arrives, the callback does nothing.
    QPointer<MyViewController> self(this);
    // No busy indicator is shown for this request, so none is hidden for it.
    Networking::networkingWithHTTPOfPostTo(balanceUrl(), body, [self, serial](const QByteArray& reply) {
        if (self)
            self->parseData(reply, serial);
    });
}

void MyViewController::parseData(const QByteArray& body, quint64 serial)
{
    // Replies are not ordered against each other: only the latest request's
    // reply may set the amounts, so a slow earlier one cannot overwrite them.
    if (serial != m_latestRequest) {
        ++m_staleReplies;
        return;
    }
    if (body.isEmpty()) {
        // An empty reply is treated as a connection failure. Unlike a refused or unparsable reply,
        // it raises an alert.
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), kConnectionFailed, QStringLiteral("确定"),
                                                       QString(), {}, {}, this, kAlertSeconds);
        return;
    }
    const json::Reply reply = json::parseReply(body);
    // A malformed or unsuccessful reply is dropped silently and the amounts shown stay as they
    // were.
    if (!reply.ok || !reply.succeeded())
        return;
    // Amounts as the back end sends them; a value it left out keeps what is shown.
    const QString available = json::unchangedText(reply.object, QStringLiteral("availableAmount"));
    const QString credit = json::unchangedText(reply.object, QStringLiteral("creditLine"));
    if (!peertext::holdsNoValue(available))
        peertext::setElidedText(m_availableView->contentLabel(), kYuan + available);
    if (!peertext::holdsNoValue(credit))
        peertext::setElidedText(m_waitingView->contentLabel(), kYuan + credit);
}

void MyViewController::tableViewDidSelectRow(int row)
{
    // Indexed by menu row. Rows 1 and 2 share the collection query screen, e.g. row 2 ("即时到帐查询")
    // opens it told "immediatelyQuery".
    static const ScreenOpening* const screens[] = {&kTodayQuery, &kCollectionQuery, &kCollectionQuery, &kPasswordChange};
    // Rows outside the table are ignored.
    if (row < 0 || row >= int(std::size(screens)))
        return;
    ViewController* vc = screens[row]->create();
    // The direction is set before the screen is pushed, so the screen has it when it first
    // appears.
    if (vc && (row == 1 || row == 2))
        dynamic_cast<CollectionQueryScreen*>(vc)->setFromDirection(row == 1 ? QStringLiteral("collectionQuery")
                                                                            : QStringLiteral("immediatelyQuery"));
    // When create gives no screen, a placeholder titled with the row's text and the screen's class
    // name is pushed in its place.
    if (!vc)
        vc = new PlaceholderViewController(kRows[row], screens[row]->name());
    // Without a navigation controller nothing would own the new screen, so it is deleted.
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}
