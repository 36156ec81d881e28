/*
 * Builds the account screen: a scrolling page holding the merchant summary view and a five-row
 * menu, and refreshes the summary from the server each time the screen appears. menuTexts gives
 * both the row labels and, for rows 1 to 3, the title used when opening a record query, so the
 * list order and the switch in tableViewDidSelectRow must stay in step. Each selection goes
 * through push, which deletes the new screen when no navigation controller is present.
 */
#include "MyAccountViewController.h"
#include "DefaultMessage.h"
#include "FormBody.h"
#include "JsonText.h"
#include "ModifyPasswordController.h"
#include "MyAccountView.h"
#include "NavigationController.h"
#include "Networking.h"
#include "RecordsSupport.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>

MyAccountViewController::MyAccountViewController(QObject* parent)
    : ViewController(parent)
{
}

// The order matters: rows 1, 2 and 3 are also the query kinds passed to setDependency.
QStringList MyAccountViewController::menuTexts()
{
    return {QStringLiteral("查看审核结果"), QStringLiteral("历史交易查询"), QStringLiteral("D0理提现查询"),
            QStringLiteral("历史结算查询"), QStringLiteral("密码修改")};
}

void MyAccountViewController::viewDidLoad()
{
    createUI();
}

void MyAccountViewController::createUI()
{
    setTitle(QStringLiteral("我的账户"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 255);
    const int SW = v->width(), SH = v->height();
    const int top = NavigationController::kBarHeight;

    m_scrollView = new QScrollArea(v);
    m_scrollView->setObjectName(QStringLiteral("accountScroll"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(0, top, SW, SH - 64);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountContent"));
    records::paint(content, 237, 248, 255);

    m_accountView = new MyAccountView(QRect(0, 20, SW, 0), content);
    m_accountView->setName(DefaultMessage::shareDefaultMessage()->scompany());
    m_accountView->setTel(pos::Settings::shared().string(QStringLiteral("mobile")));

    // The menu starts 20 below the account view; its height is the leftover room with a floor of
    // 250, e.g. a 600-high view gives 600 - 64 - 240 - 20 = 276, while a 520-high view gives 196
    // and so 250.
    const int tableY = m_accountView->geometry().bottom() + 1 + 20;
    const int room = SH - 64 - 240 - 20;
    const int tableH = room > 250 ? room : 250;
    m_tableView = new QListWidget(content);
    m_tableView->setObjectName(QStringLiteral("accountMenu"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none}"));
    m_tableView->setGeometry(0, tableY, SW, tableH);
    const QStringList texts = menuTexts();
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(m_tableView);
        item->setSizeHint(QSize(SW, 50));
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("menuCell"));
        cell->setAttribute(Qt::WA_StyledBackground);
        cell->setStyleSheet(QStringLiteral("#menuCell{background:white;border-bottom:1px solid rgb(224,224,224)}"));
        auto* label = new QLabel(texts[i], cell);
        label->setGeometry(15, 0, SW - 60, 50);
        label->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(34,34,34);background:transparent"));
        auto* chevron = new QLabel(QStringLiteral("›"), cell);
        chevron->setGeometry(SW - 30, 0, 20, 50);
        chevron->setStyleSheet(QStringLiteral("font-size:24px;color:rgb(190,190,190);background:transparent"));
        m_tableView->setItemWidget(item, cell);
    }
    connect(m_tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { tableViewDidSelectRow(m_tableView->row(item)); });
    // The content ends at the menu's bottom, so the scroll area can scroll when the menu extends
    // past the visible height.
    content->resize(SW, m_tableView->geometry().bottom() + 1);
    m_scrollView->setWidget(content);
}

void MyAccountViewController::viewWillAppear(bool)
{
    records::blueBar(this);
    // Runs on every appearance, so coming back from a pushed screen refreshes the summary.
    networking();
}

void MyAccountViewController::networking()
{
    ++m_requests;
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    FormBody body;
    body.add(QStringLiteral("merchantId"), dm->shopperid());
    body.add(QStringLiteral("page"), QStringLiteral("1"));
    body.add(QStringLiteral("pageSize"), QStringLiteral("20"));
    body.sign(dm->merchantKey());
    const QString url =
        QStringLiteral("http://%1/small_agent/recordAppController/immediatelyMoney.htm").arg(records::appHost());
    QPointer<MyAccountViewController> self(this);
    // No indicator is shown for the summary, so none is hidden: the counted
    // indicator of another request stays.
    Networking::networkingWithHTTPOfPostTo(url, body.encoded(), [self](const QByteArray& reply) {
        if (self)
            self->parseData(reply);
    });
}

void MyAccountViewController::parseData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    // An empty parse result shows a connection-failure message; a parsed reply that reports
    // failure is ignored silently and the summary keeps its earlier values.
    if (r.empty) {
        records::box(this, QStringLiteral("服务器连接失败"));
        return;
    }
    if (!r.succeeded())
        return;
    m_accountView->fillFromReply(r);
}

void MyAccountViewController::push(ViewController* vc)
{
    if (!vc)
        return;
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}

void MyAccountViewController::tableViewDidSelectRow(int row)
{
    // The query kind doubles as the index into menuTexts, so the opened screen's title is the
    // tapped row's label.
    auto inquiry = [](int dependency) {
        ViewController* vc = kRecordQueries.createOrStandIn(menuTexts().value(dependency));
        dynamic_cast<InquiryScreen*>(vc)->setDependency(dependency);
        return vc;
    };
    switch (row) {
    case 0: {
        // The review screen opened depends on the stored registration flag; any other flag value
        // leaves the tap without effect.
        const QString flag = DefaultMessage::shareDefaultMessage()->flag();
        const ScreenOpening* review = nullptr;
        if (flag == DefaultMessage::Approved)
            review = &kApprovedReview;
        else if (flag == DefaultMessage::Rejected)
            review = &kRejectedReview;
        else if (flag == DefaultMessage::UnderReview)
            review = &kReviewUnderWay;
        if (!review)
            break; // registration not done: nothing
        ViewController* vc = review->createOrStandIn(QStringLiteral("审核结果"));
        dynamic_cast<ReviewResultScreen*>(vc)->setLayer_back(2);
        push(vc);
        break;
    }
    case 1:
    case 2:
    case 3:
        push(inquiry(row));
        break;
    case 4:
        push(new ModifyPasswordController);
        break;
    default:
        break;
    }
    // Runs after every row, including taps that opened nothing.
    m_tableView->clearSelection();
}
