/*
 * Builds two screens of the D0 withdrawal account on a common base, WithdrawalSummaryScreen, plus
 * the row cell of the second screen. Each screen creates its widgets once in viewDidLoad, at fixed
 * positions derived from the screen width. On every viewWillAppear it writes the merchant's name
 * and starts the page-1 summary request; if the merchant is not approved, it also greys the
 * button. The reply comes back through parseData: SummaryLoader shows a failure, and a success
 * goes to the screen's own fillLabels and replaces m_listArray before the table reloads.
 * keepAtBottom keeps the table and button fitted to the view's height on each resize.
 */
#include "WithdrawalTabScreens.h"
#include "Money.h"
#include "NavigationController.h"
#include "WithdrawOneTableViewCell.h"
#include "TabBarController.h"
#include "WithdrawStepTwoViewController.h"
#include "WithdrawalLook.h"
#include "WithdrawalRequests.h"

#include <DefaultMessage.h>
#include <Gestures.h>
#include <JsonText.h>
#include <Settings.h>
#include <TitleAndContentView.h>

#include <QGraphicsDropShadowEffect>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace withdrawal_look;

namespace {
// The list ends above the button and the button sits at the bottom of the
// screen's own height, which inside a tab bar is less than the window's.
void keepAtBottom(QWidget* view, QWidget* table, int tableTop, QWidget* button)
{
    // Example with a height of 800 and a tableTop of 240: the table gets 490 px and ends at 730,
    // and the 48 px button moves to y 740, ending 12 px above the bottom. The widths of both and
    // the button's x stay as built.
    auto place = [table, tableTop, button](QSize size) {
        // A view not yet laid out reports no height; placing then would give the table a negative
        // height.
        if (size.height() <= 0)
            return;
        table->setGeometry(0, tableTop, table->width(), size.height() - tableTop - 70);
        button->move(button->x(), size.height() - 60);
    };
    // A container may have sized the screen before it was built.
    if (view->testAttribute(Qt::WA_Resized))
        place(view->size());
    // Every later size change repeats the same placement.
    pos::onResize(view, place);
}
// The wide sign prefixes the limit, frozen amount, available amount and the row's amount. The
// narrow one prefixes only the account balance ("amount").
const QString kYuanWide = QStringLiteral("￥"); // U+FFE5
const QString kYuan = QStringLiteral("¥");      // U+00A5
// Shown by the tab's button when the merchant's flag is not Approved.
const QString kNotApprovedTap = QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现");

// The number stored under the "mobile" setting, as text.
QString mobile()
{
    return pos::Settings::shared().value(QStringLiteral("mobile")).toString();
}

// An empty rect is allowed: the cell passes {} and sets the real geometry in resizeEvent. The
// object name is set only when given, so the label can be found by it.
QLabel* label(QWidget* parent, const QRect& r, const QString& style, const QString& name = QString())
{
    auto* l = new QLabel(parent);
    l->setGeometry(r);
    l->setStyleSheet(style);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// The rule uses an id selector, so the white background and border apply to the panel alone and do
// not cascade to its child labels. WA_StyledBackground is needed for a plain QWidget to paint a
// style-sheet background at all. An unnamed widget is named "panel" first. For threeBackView, with
// width 1 and rgb(212,214,214), the sheet is "#threeBackView{background:white;border:1px solid
// #d4d6d6}".
void border(QWidget* w, int width, const QColor& c)
{
    w->setAttribute(Qt::WA_StyledBackground);
    w->setObjectName(w->objectName().isEmpty() ? QStringLiteral("panel") : w->objectName());
    w->setStyleSheet(QStringLiteral("#%1{background:white;border:%2px solid %3}")
                         .arg(w->objectName())
                         .arg(width)
                         .arg(c.name()));
}
} // namespace

// ---- the overview's row --------------------------------------------------

WithdrawTableViewCell::WithdrawTableViewCell(QWidget* parent)
    : TableViewCell(parent)
{
    // A white Window palette with auto-fill makes each row paint an opaque white background over
    // the table.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_statusLabel = label(this, {}, QStringLiteral("font-size:14px;color:rgb(0,92,162)"), QStringLiteral("statusLabel"));
    m_dateLabel = label(this, {}, QStringLiteral("font-size:12px;color:rgb(74,74,74)"), QStringLiteral("dateLabel"));
    m_amountLabel = label(this, {}, QStringLiteral("font-size:17px;color:#202020"), QStringLiteral("amountLabel"));
    m_realityAmountLabel =
        label(this, {}, QStringLiteral("font-size:12px;color:rgb(74,74,74)"), QStringLiteral("realityAmountLabel"));
    m_feeAmountLabel = label(this, {}, QStringLiteral("font-size:12px;color:rgb(74,74,74)"), QStringLiteral("feeAmountLabel"));
    // With this alignment the three amount lines share a right edge, since their rects all end at
    // the same x.
    for (QLabel* l : {m_amountLabel, m_realityAmountLabel, m_feeAmountLabel})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Lays out from the current size, so this is what places the labels the constructor left at an
// empty rect. With w = 375 and the overview's row height of 80: status at (12,10), 175 wide; date
// at y 46; amount from x 187; received and fee from x 167 at y 36 and 56. All three amount rects
// end at x 362.
void WithdrawTableViewCell::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    m_statusLabel->setGeometry(12, 10, w / 2 - 12, 24);
    m_dateLabel->setGeometry(12, h - 34, w / 2, 24);
    m_amountLabel->setGeometry(w / 2, 8, w / 2 - 12, 26);
    m_realityAmountLabel->setGeometry(w / 2 - 20, 36, w / 2 + 8, 18);
    m_feeAmountLabel->setGeometry(w / 2 - 20, 56, w / 2 + 8, 18);
    // Only cells made by the overview's factory carry a child named "separator"; elsewhere
    // findChild returns null and the line is skipped.
    if (auto* line = findChild<QWidget*>(QStringLiteral("separator")))
        line->setGeometry(0, h - 1, w, 1);
}

void WithdrawTableViewCell::setRecord(const RecordModel& record)
{
    // A status without text clears the label: a reused row never keeps another record's state.
    m_statusLabel->setText(
        RecordModel::statusText(RecordModel::Kind::WithdrawalOverview, record.status()).value_or(QString()));
    m_dateLabel->setText(record.date());
    // Amount and fee become integer cents first, so the received amount below is an exact
    // subtraction in cents before formatting, with no floating-point rounding.
    const qint64 amount = money::leadingCents(record.amount());
    const qint64 fee = money::leadingCents(record.procedure());
    m_amountLabel->setText(kYuanWide + money::formatCents(amount));
    m_realityAmountLabel->setText(QStringLiteral("实际到账￥%1").arg(money::formatCents(amount - fee)));
    m_feeAmountLabel->setText(QStringLiteral("手续费用%1元").arg(money::formatCents(fee)));
}

// ---- shared summary request ---------------------------------------------

void WithdrawalSummaryScreen::networking()
{
    // No busy indicator was shown for this read, so none is hidden. Only the latest appearance's reply is shown.
    m_loader.load(this, 1, [this](const QByteArray& body) { parseData(body); });
}

// On failure SummaryLoader shows the message and the method returns before any label or the list
// is touched, so the earlier values stay.
void WithdrawalSummaryScreen::parseData(const QByteArray& body)
{
    const SummaryLoader::Page read = SummaryLoader::read(body);
    if (!read.success()) {
        SummaryLoader::showFailure(this, read);
        return;
    }
    // Labels come first, then the list is replaced whole rather than appended, since only page 1
    // is requested. reloadData must follow the assignment, because the table reads m_listArray for
    // its row count and cells when it reloads.
    fillLabels(read.outcome.reply.object);
    m_listArray = read.rows;
    m_tableView->reloadData();
}

// Always switches to kInert and restyles, recording the colour so nextButtonColor reports it.
// interactive decides whether clicks still reach nextButtonAction: the tab passes true, the
// overview false.
void WithdrawalSummaryScreen::greyButton(bool interactive)
{
    m_buttonColor = kInert;
    styleMainButton(m_nextButton, 2, m_buttonColor);
    m_nextButton->setEnabled(interactive);
}

// ---- the withdrawal tab ---------------------------------------------------

WithDrawViewController::WithDrawViewController(QObject* parent)
    : WithdrawalSummaryScreen(parent)
{
}

// The widgets are built once here; their values come from the request that viewWillAppear starts.
void WithDrawViewController::viewDidLoad()
{
    crecteUI();
}

// Rows stack from the bar down: the name bar is 44 px; the available/balance panel is 70 px,
// ending at top+114; the two 56 px panels end at top+170. A 6 px gap then comes before the table
// at top+176.
void WithDrawViewController::crecteUI()
{
    setTitle(QStringLiteral("D0理财提现"));
    tintBar(this);
    QWidget* v = view();
    fill(v, kHomeBackground);
    const QSize screen = screenSize();
    const int SW = screen.width();
    const int top = NavigationController::kBarHeight;
    const QString small = QStringLiteral("font-size:13px;color:rgb(74,74,74);border:none");
    const QString value = QStringLiteral("font-size:16px;color:#202020;border:none");

    auto* backView = new QWidget(v);
    backView->setObjectName(QStringLiteral("backView"));
    backView->setGeometry(0, top, SW, 44);
    border(backView, 1, Qt::gray);
    m_nameLabel = label(backView, QRect(12, 0, SW - 24, 44), QStringLiteral("font-size:15px;color:#202020;border:none"),
                        QStringLiteral("nameLabel"));
    // A placeholder that viewWillAppear replaces with the company and mobile.
    m_nameLabel->setText(QStringLiteral("澜屿通"));

    auto* twoBackView = new QWidget(v);
    twoBackView->setObjectName(QStringLiteral("twoBackView"));
    twoBackView->setGeometry(0, top + 44, SW, 70);
    border(twoBackView, 0, Qt::gray);
    label(twoBackView, QRect(12, 6, SW / 2 - 12, 20), small)->setText(QStringLiteral("可提现金额"));
    m_amountOfAviableLabel = label(twoBackView, QRect(12, 28, SW / 2 - 12, 34),
                                   QStringLiteral("font-size:24px;color:rgb(230,60,40);border:none"),
                                   QStringLiteral("amountOfAviableLabel"));
    label(twoBackView, QRect(SW / 2, 6, SW / 2 - 12, 20), small)->setText(QStringLiteral("账户余额"));
    m_balanceLabel = label(twoBackView, QRect(SW / 2, 28, SW / 2 - 12, 34), QStringLiteral("font-size:20px;border:none"),
                           QStringLiteral("balanceLabel"));

    const QColor panelBorder(212, 214, 214);
    auto* threeBackView = new QWidget(v);
    threeBackView->setObjectName(QStringLiteral("threeBackView"));
    // For SW = 375, this panel is 188 wide (187 + 1) and the right one starts at 187 with width
    // 188. The two overlap by one pixel, so their 1 px borders share a line instead of doubling.
    threeBackView->setGeometry(0, top + 114, SW / 2 + 1, 56);
    border(threeBackView, 1, panelBorder);
    label(threeBackView, QRect(12, 4, SW / 2 - 20, 20), small)->setText(QStringLiteral("每日限额"));
    m_amountOfLimitperday = label(threeBackView, QRect(12, 24, SW / 2 - 20, 26), value, QStringLiteral("amountOfLimitperday"));
    auto* fourBackView = new QWidget(v);
    fourBackView->setObjectName(QStringLiteral("fourBackView"));
    fourBackView->setGeometry(SW / 2, top + 114, SW - SW / 2, 56);
    border(fourBackView, 1, panelBorder);
    // The right panel is split into two columns a quarter of the screen wide: the count, then the
    // frozen amount from x SW/4.
    label(fourBackView, QRect(12, 4, SW / 4 - 12, 20), small)->setText(QStringLiteral("提现笔数"));
    m_amountOfTradeLabel = label(fourBackView, QRect(12, 24, SW / 4 - 12, 26), value, QStringLiteral("amountOfTradeLabel"));
    label(fourBackView, QRect(SW / 4, 4, SW / 4 - 8, 20), small)->setText(QStringLiteral("冻结金额"));
    m_freezeBalanceLabel = label(fourBackView, QRect(SW / 4, 24, SW / 4 - 8, 26), value, QStringLiteral("freezeBalanceLabel"));

    const int tableTop = top + 176;
    m_tableView = new TableView(v);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    // Uses the same formula as keepAtBottom's placement, so the first frame matches later resizes.
    m_tableView->setGeometry(0, tableTop, SW, screen.height() - tableTop - 70);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* footer = new QWidget;
    footer->resize(SW, 0);
    m_tableView->setTableFooterView(footer);
    // Rows are drawn from a pointer to m_listArray, so parseData's later replacement of the list
    // shows after reloadData without re-registering. The pointer stays valid as long as the screen
    // does, since the list is a member.
    WithdrawOneTableViewCell::showD0Records(m_tableView, &m_listArray);
    // The header is made (and reported) at no height: its three fixed tiles never show.
    m_tableView->setSectionHeader([this] { return makeSectionHeader(); }, 0);

    m_nextButton = new QPushButton(QStringLiteral("立即提现"), v);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setGeometry(10, screen.height() - 60, SW - 20, 48);
    m_buttonColor = kBarBlue;
    styleMainButton(m_nextButton, 2, m_buttonColor);
    connect(m_nextButton, &QPushButton::clicked, this, &WithDrawViewController::nextButtonAction);
    keepAtBottom(v, m_tableView, tableTop, m_nextButton);
    // Starts empty, so the table has no rows until the first successful summary reply.
    m_listArray.clear();
}

// Each call makes a new container and repoints m_availableView, m_waitingView and m_numberView at
// its three tiles, which are its children and go with it. Their fixed texts are never updated from
// the reply.
QWidget* WithDrawViewController::makeSectionHeader()
{
    const int SW = screenSize().width();
    auto* container = new QWidget;
    container->resize(SW, 0);
    fill(container, Qt::yellow);
    m_availableView = new TitleAndContentView(QRect(0, 0, SW, 40), container);
    fill(m_availableView, Qt::white);
    m_availableView->titleLabel()->setText(QStringLiteral("可用额度"));
    m_availableView->contentLabel()->setText(QStringLiteral("￥1000000"));
    m_waitingView = new TitleAndContentView(QRect(0, 40, SW, 40), container);
    fill(m_waitingView, QColor(128, 0, 128));
    m_waitingView->titleLabel()->setText(QStringLiteral("待结算金额"));
    m_waitingView->contentLabel()->setText(QStringLiteral("￥1000000"));
    m_numberView = new TitleAndContentView(QRect(0, 80, SW, 40), container);
    fill(m_numberView, QColor(235, 235, 235));
    m_numberView->titleLabel()->setText(QStringLiteral("交易笔数"));
    m_numberView->contentLabel()->setText(QStringLiteral("12笔"));
    return container;
}

// Runs on each appearance in this order: the base, the bar, the name line, the request, then the
// grey check. The request answers later, so the button is greyed before any reply arrives.
void WithDrawViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The quick withdrawal pushed on this tab hides the bar; back here it shows.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(false);
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // The company name, four spaces, then the stored mobile.
    m_nameLabel->setText(QStringLiteral("%1    %2").arg(dm->scompany(), mobile()));
    networking();
    if (dm->flag() != DefaultMessage::Approved)
        greyButton(true); // grey, yet it still answers with the review message
}

// Values are shown as the reply's text from json::unchangedText, with only a sign or suffix added
// and no formatting here; a total of 3 becomes "3笔".
void WithDrawViewController::fillLabels(const QJsonObject& reply)
{
    m_amountOfAviableLabel->setText(kYuanWide + json::unchangedText(reply, QStringLiteral("availableAmount")));
    m_amountOfLimitperday->setText(kYuanWide + json::unchangedText(reply, QStringLiteral("limitperday")));
    m_amountOfTradeLabel->setText(json::unchangedText(reply, QStringLiteral("total")) + QStringLiteral("笔"));
    m_freezeBalanceLabel->setText(kYuanWide + json::unchangedText(reply, QStringLiteral("freezeAmount")));
    m_balanceLabel->setText(kYuan + json::unchangedText(reply, QStringLiteral("amount")));
}

// Decides from the approval flag at tap time, not from the button's colour. Each tap on an
// approved account pushes a new step-two screen.
void WithDrawViewController::nextButtonAction()
{
    if (DefaultMessage::shareDefaultMessage()->flag() == DefaultMessage::Approved)
        navigationController()->pushViewController(new WithdrawStepTwoViewController, true);
    else
        showBox(this, WithdrawalRequests::kWarmTitle, kNotApprovedTap);
}

// ---- the overview -----------------------------------------------------------

WithdrawController::WithdrawController(QObject* parent)
    : WithdrawalSummaryScreen(parent)
{
}

void WithdrawController::viewDidLoad()
{
    createUI();
}

// Follows the tab's pattern, but with one shadowed 150 px panel instead of four; the table starts
// 10 px below it, at top+160.
void WithdrawController::createUI()
{
    setTitle(QStringLiteral("D0理财提现"));
    tintBar(this);
    QWidget* v = view();
    fill(v, kHomeBackground);
    const QSize screen = screenSize();
    const int SW = screen.width();
    const int top = NavigationController::kBarHeight;
    const QString small = QStringLiteral("font-size:13px;color:rgb(74,74,74)");
    const QString value = QStringLiteral("font-size:16px;color:#202020");

    auto* oneBackView = new QWidget(v);
    oneBackView->setObjectName(QStringLiteral("oneBackView"));
    oneBackView->setGeometry(0, top, SW, 150);
    fill(oneBackView, Qt::white);
    // A shadow 2 px down, with blur 3, in grey at alpha 204 of 255, sets the panel off from the
    // background.
    auto* effect = new QGraphicsDropShadowEffect(oneBackView);
    effect->setOffset(0, 2);
    effect->setBlurRadius(3);
    effect->setColor(QColor(192, 192, 192, 204));
    oneBackView->setGraphicsEffect(effect);
    m_userNameLabel = label(oneBackView, QRect(12, 6, SW - 24, 24), QStringLiteral("font-size:15px;color:#202020"),
                            QStringLiteral("userNameLabel"));
    m_userAccountLabel = label(oneBackView, QRect(12, 30, SW - 24, 20), small, QStringLiteral("userAccountLabel"));
    label(oneBackView, QRect(12, 56, SW / 2 - 12, 20), small)->setText(QStringLiteral("账户余额"));
    m_balanceLabel = label(oneBackView, QRect(12, 76, SW / 2 - 12, 30), QStringLiteral("font-size:22px;color:rgb(230,60,40)"),
                           QStringLiteral("balanceLabel"));
    label(oneBackView, QRect(SW / 2, 56, SW / 2 - 12, 20), small)->setText(QStringLiteral("每日限额"));
    m_amountOfLimitperdayLabel = label(oneBackView, QRect(SW / 2, 76, SW / 2 - 12, 30), value,
                                       QStringLiteral("amountOfLimitperdayLabel"));
    label(oneBackView, QRect(12, 108, SW / 4, 16), small)->setText(QStringLiteral("提现笔数"));
    m_amountTradeLabel = label(oneBackView, QRect(12, 124, SW / 2 - 12, 22), value, QStringLiteral("amountTradeLabel"));
    label(oneBackView, QRect(SW / 2, 108, SW / 2 - 12, 16), small)->setText(QStringLiteral("冻结金额"));
    m_pendingLabel = label(oneBackView, QRect(SW / 2, 124, SW / 2 - 12, 22), value, QStringLiteral("pendingLabel"));

    const int tableTop = top + 160;
    m_tableView = new TableView(v);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setGeometry(0, tableTop, SW, screen.height() - tableTop - 70);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* footer = new QWidget;
    footer->resize(SW, 0);
    m_tableView->setTableFooterView(footer);
    // The factory gives each new cell its separator child, named so that resizeEvent can find it.
    // The identifier must match the one dequeued below.
    m_tableView->registerCell(QStringLiteral("widthdrawCell"), [] {
        auto* cell = new WithdrawTableViewCell;
        auto* line = new QWidget(cell);
        line->setObjectName(QStringLiteral("separator"));
        fill(line, kLine);
        return cell;
    });
    // 80 fits the cell's layout: the fee label ends at y 74 and the date at 70, both inside the
    // row.
    m_tableView->rowHeight = 80;
    // Reads the size at each reload, so the count follows parseData's replacement of the list.
    m_tableView->numberOfRows = [this] { return int(m_listArray.size()); };
    m_tableView->cellForRow = [this](int row) -> TableViewCell* {
        // The static_cast holds because the factory registered above for this identifier builds
        // WithdrawTableViewCell.
        auto* cell = static_cast<WithdrawTableViewCell*>(m_tableView->dequeueReusableCell(QStringLiteral("widthdrawCell")));
        cell->setRecord(m_listArray[row]);
        return cell;
    };

    m_nextButton = new QPushButton(QStringLiteral("申请提现"), v);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setGeometry(10, screen.height() - 60, SW - 20, 48);
    m_buttonColor = kBarBlue;
    styleMainButton(m_nextButton, 2, m_buttonColor);
    connect(m_nextButton, &QPushButton::clicked, this, &WithdrawController::nextButtonAction);
    keepAtBottom(v, m_tableView, tableTop, m_nextButton);
    m_listArray.clear();
}

// Also on each appearance. Here greyButton(false) disables the button, whose action on this screen
// does nothing.
void WithdrawController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    m_userNameLabel->setText(QStringLiteral("商户名称：%1").arg(dm->scompany()));
    m_userAccountLabel->setText(mobile());
    networking();
    if (dm->flag() != DefaultMessage::Approved)
        greyButton(false);
}

// Four of the summary values; availableAmount has no label on this screen.
void WithdrawController::fillLabels(const QJsonObject& reply)
{
    m_amountOfLimitperdayLabel->setText(kYuanWide + json::unchangedText(reply, QStringLiteral("limitperday")));
    m_amountTradeLabel->setText(json::unchangedText(reply, QStringLiteral("total")) + QStringLiteral("笔"));
    m_pendingLabel->setText(kYuanWide + json::unchangedText(reply, QStringLiteral("freezeAmount")));
    m_balanceLabel->setText(kYuan + json::unchangedText(reply, QStringLiteral("amount")));
}
