/*
 * Builds the D0 withdrawal home: a table whose header holds the merchant's account view, whose
 * section header shows the record count, and whose rows show the records in m_listArray, with the
 * apply button in a white band below. Each appearance checks the merchant's approval and D0 flag
 * to enable or grey the button, then loads page 1 through m_loader. Scrolling to the end asks for
 * the next page. parseData fills the account view and the count, replaces or appends the list,
 * records the page and tells the table whether more pages remain. A view at the top stretches with
 * the pull-down distance.
 */
#include "Withdraw_ST_ViewController.h"
#include "ApplyFinancialWithdrawal.h"
#include "DefaultMessage.h"
#include "MyAccountView.h"
#include "NavigationController.h"
#include "Settings.h"
#include "TableView.h"
#include "TitleAndContentView.h"
#include "WithdrawOneTableViewCell.h"
#include "WithdrawalLook.h"
#include "WithdrawalRequests.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace withdrawal_look;

namespace {
const QString kNotApproved = QStringLiteral("您的商户审核未通过\n无法正常结算与提现");
const QString kNotApprovedTap = QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现");
const QString kD0Closed = QStringLiteral("您未开通D0提现");

// D0 counts as open only when the merchant info exists and its openT0 text is exactly "0". A
// missing record reads as closed.
bool d0Open()
{
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    return dm->shopperinform() && dm->shopperinform()->openT0() == QLatin1String("0");
}
} // namespace

Withdraw_ST_ViewController::Withdraw_ST_ViewController(QObject* parent)
    : ViewController(parent)
{
}

void Withdraw_ST_ViewController::viewDidLoad()
{
    createUI();
}

void Withdraw_ST_ViewController::createUI()
{
    setTitle(QStringLiteral("D0理财提现"));
    tintBar(this);
    QWidget* v = view();
    fill(v, kHomeBackground);
    const QSize screen = screenSize();
    const int SW = screen.width(), SH = screen.height();
    const int top = NavigationController::kBarHeight;

    auto* content = new QWidget(v);
    content->setObjectName(QStringLiteral("d0Content"));
    content->setGeometry(0, top, SW, SH - top);
    fill(content, kHomeBackground);

    // The account view is created with zero height and no parent. It is moved into the table
    // header below.
    m_accountView = new MyAccountView(QRect(0, 20, SW, 0));
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    m_accountView->setName(dm->scompany());
    m_accountView->setTel(pos::Settings::shared().value(QStringLiteral("mobile")).toString());

    m_tableView = new TableView(content);
    m_tableView->setObjectName(QStringLiteral("recordTable"));
    // The table stops 64 + 75 points short of the screen height. The band under it takes what is
    // left of the content, which starts below the bar.
    m_tableView->setGeometry(0, 0, SW, SH - 64 - 75);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* header = new QWidget;
    header->resize(SW, 260);
    fill(header, kHomeBackground);
    m_accountView->setParent(header);
    m_accountView->move(0, 20);
    m_tableView->setTableHeaderView(header);
    auto* footer = new QWidget;
    footer->resize(SW, 0);
    m_tableView->setTableFooterView(footer);
    // The cells read m_listArray through this pointer at each reload, so the list must remain a
    // member that lives as long as the table.
    WithdrawOneTableViewCell::showD0Records(m_tableView, &m_listArray);
    m_tableView->setSectionHeader([this] { return makeSectionHeader(); }, 41);
    QPointer<Withdraw_ST_ViewController> self(this);
    // The handler is guarded by a QPointer, so a call after the controller is destroyed does
    // nothing.
    m_tableView->setLoadMoreHandler([self] {
        if (self)
            self->loadMore();
    });
    connect(m_tableView, &TableView::didScroll, this, &Withdraw_ST_ViewController::scrollViewDidScroll);

    m_oneBackView = new QWidget(content);
    m_oneBackView->setObjectName(QStringLiteral("oneBackView"));
    // The band begins right under the table and fills the rest of the content: (SH − top) − (SH −
    // 139), that is 139 − top points.
    m_oneBackView->setGeometry(0, m_tableView->geometry().bottom() + 1, SW, content->height() - m_tableView->height());
    fill(m_oneBackView, Qt::white);
    m_nextButton = new QPushButton(QStringLiteral("申请D0理财提取"), m_oneBackView);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setGeometry(10, 10, SW - 20, 50);
    // The button starts enabled and blue. viewWillAppear sets its final state.
    setButton(true, false);
    connect(m_nextButton, &QPushButton::clicked, this, &Withdraw_ST_ViewController::nextButtonAction);

    // The list starts empty at page 1, so the first reload shows no rows until the page-1 request
    // in viewWillAppear answers.
    m_listArray.clear();
    m_page = 1;
    m_tableView->reloadData();

    // The view starts with no size and is raised above the table. scrollViewDidScroll gives it its
    // height.
    m_animationView = new QWidget(content);
    m_animationView->setObjectName(QStringLiteral("animationView"));
    m_animationView->setGeometry(0, 0, 0, 0);
    fill(m_animationView, kHomeBackground);
    m_animationView->raise();
}

QWidget* Withdraw_ST_ViewController::makeSectionHeader()
{
    const int SW = screenSize().width();
    // Each call builds a new container and points m_availableView at the newest one. The count
    // shows whatever m_totalNum held when the header was built, which parseData sets before it
    // reloads.
    auto* container = new QWidget;
    container->resize(SW, 41);
    fill(container, Qt::yellow);
    m_availableView = new TitleAndContentView(QRect(0, 0, SW, 40), container);
    fill(m_availableView, Qt::white);
    m_availableView->titleLabel()->setText(QStringLiteral("D0理财提现交易明细"));
    m_availableView->contentLabel()->setText(m_totalNum);
    m_availableView->titleLabel()->setStyleSheet(QStringLiteral("font-size:16px"));
    m_availableView->contentLabel()->setStyleSheet(QStringLiteral("font-size:16px"));
    auto* line = new QWidget(container);
    line->setGeometry(0, 40, SW, 1);
    fill(line, QColor(192, 192, 192));
    return container;
}

void Withdraw_ST_ViewController::setButton(bool interactive, bool grey)
{
    // Grey sets the inert colour. Otherwise the current colour is kept, and blue is used only when
    // no colour has been set yet.
    if (grey)
        m_buttonColor = kInert;
    else if (!m_buttonColor.isValid())
        m_buttonColor = kBarBlue;
    styleMainButton(m_nextButton, 2, m_buttonColor);
    m_nextButton->setEnabled(interactive);
}

void Withdraw_ST_ViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // Approval and the D0 flag are read at each appearance, so a change in the merchant info shows
    // when the screen comes back. Both failure cases show a box and disable the greyed button.
    if (dm->flag() == DefaultMessage::Approved) {
        if (d0Open()) {
            setButton(true, false);
        } else {
            showBox(this, WithdrawalRequests::kWarmTitle, kD0Closed);
            setButton(false, true);
        }
    } else {
        showBox(this, WithdrawalRequests::kWarmTitle, kNotApproved);
        setButton(false, true);
    }
    // Every return to the home starts again from the first page.
    m_refreshString.clear();
    networking(1);
}

void Withdraw_ST_ViewController::nextButtonAction()
{
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    if (dm->flag() == DefaultMessage::Approved) {
        // Only approval is checked here. The application screen receives the shared merchant info
        // and is pushed animated.
        auto* apply = new ApplyFinancialWithdrawal;
        apply->setDefaulMessage(dm);
        navigationController()->pushViewController(apply, true);
    } else {
        showBox(this, WithdrawalRequests::kWarmTitle, kNotApprovedTap);
    }
}

void Withdraw_ST_ViewController::loadMore()
{
    // The marker records that this load started from the footer. viewWillAppear clears it again.
    m_refreshString = QStringLiteral("footerRefresh");
    // This asks for the page after the last one received. A failed load leaves m_page unchanged,
    // so the same page is asked for again.
    networking(m_page + 1);
}

void Withdraw_ST_ViewController::networking(int page)
{
    // The page is captured with the callback so parseData knows whether to replace or append.
    m_loader.load(this, page, [this, page](const QByteArray& body) { parseData(body, page); });
}

void Withdraw_ST_ViewController::parseData(const QByteArray& body, int page)
{
    const SummaryLoader::Page read = SummaryLoader::read(body);
    if (!read.success()) {
        // The page number stays: the next load asks the same page again.
        m_tableView->endRefreshing();
        SummaryLoader::showFailure(this, read);
        return;
    }
    const json::Reply& reply = read.outcome.reply;
    m_accountView->fillFromReply(reply);
    // For example, a total of 37 gives "37笔".
    m_totalNum = QStringLiteral("%1笔").arg(json::unchangedText(reply.object, QStringLiteral("total")));
    // The comparison is on the text, so only an availableAmount written as "0.0" greys the button
    // here.
    if (json::unchangedText(reply.object, QStringLiteral("availableAmount")) == QLatin1String("0.0"))
        setButton(false, true);
    const QList<RecordModel>& rows = read.rows;
    if (page == 1)
        m_listArray = rows;
    else
        m_listArray += rows;
    m_page = page;
    // With pages of 20, a page of 7 rows ends paging and shows no more data. A full page of 20
    // lets the table load again.
    if (rows.size() < WithdrawalRequests::kPageSize)
        m_tableView->endRefreshingWithNoMoreData();
    else
        m_tableView->resetNoMoreData();
    m_tableView->reloadData();
}

void Withdraw_ST_ViewController::scrollViewDidScroll(double offset)
{
    // Pulling down gives a negative offset, and the view fills that distance: an offset of −30
    // gives a 30-point band at the top. Any other offset collapses it to zero height.
    if (offset < 0)
        m_animationView->setGeometry(0, 0, screenSize().width(), int(-offset));
    else
        m_animationView->setGeometry(0, 0, screenSize().width(), 0);
}
