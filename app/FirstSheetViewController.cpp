/*
 * Runs the home screen. viewDidLoad builds a blue bar with a phone item and a bell, a scrollable
 * page with a welcome line, the merchant name and the hotline, and a 3×3 grid of tiles, each bound
 * to a member that pushes a screen built from a registered opening. Each time the screen appears,
 * it refreshes the name and phone from DefaultMessage and Settings. The first viewDidAppear after
 * a load shows a popup chosen by the merchant's review flag. Logout runs a shared disconnect hook
 * and clears the merchant data.
 */
#include "FirstSheetViewController.h"
#include "AppArtwork.h"
#include "DefaultMessage.h"
#include "GridTiles.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "PeerText.h"
#include "PeerValue.h"
#include "PlaceholderViewController.h"
#include "PopupAction.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
const QColor kBarBlue(0, 92, 162);
const QString kBell = QStringLiteral("消息提示");
const QString kBellDefault = QStringLiteral("消息提示_默认");

// A function-local static shared by every instance: setDisconnectSwiper sets it, and outLogin runs
// it when it has been set.
std::function<void()>& disconnectSwiper()
{
    static std::function<void()> fn;
    return fn;
}

// A title with no value: never set, or the text form of an absent or null reply value.
bool holdsNoValue(const QString& text)
{
    // isNull separates never-set from empty, so an empty but non-null name still counts as a
    // value.
    return text.isNull() || text == QLatin1String("(null)") || text == QLatin1String("<null>");
}
} // namespace

FirstSheetViewController::FirstSheetViewController(QObject* parent)
    : ViewController(parent)
{
}

void FirstSheetViewController::setDisconnectSwiper(std::function<void()> disconnect)
{
    disconnectSwiper() = std::move(disconnect);
}

QPushButton* FirstSheetViewController::rightItemBtn() const
{
    auto* nav = navigationController();
    // The bar's right button belongs to this screen only while it is on top of the navigation
    // stack; otherwise this returns null.
    return nav && nav->navigationBar() && nav->topViewController() == this ? nav->navigationBar()->rightButton() : nullptr;
}

void FirstSheetViewController::setBell(const QString& image)
{
    m_bellImage = image;
    // The image name is kept, and the icon is scaled to 30×30 before the bar is refreshed.
    navigationItem().rightImage = AppArtwork::image(image, QSize(30, 30));
    updateNavigationBar();
}

void FirstSheetViewController::viewDidLoad()
{
    QWidget* v = view();
    const int W = v->width(), H = v->height();
    const int S = screenSize().width();
    // A tile is a third of the view width wide and three quarters of that high; for example, W =
    // 360 gives 120 × 90.
    const double T = (W / 3.0) * 90.0 / 120.0;
    m_tileHeight = T;

    // 1-2. Bell and bar.
    NavigationItem& item = navigationItem();
    item.rightImageSize = QSize(30, 30);
    item.rightAction = [this] { rightItemAction(); };
    // A nonzero count of unread messages shows the active bell.
    const qint64 count = peer::integerValue(DefaultMessage::shareDefaultMessage()->informationCount());
    setBell(count != 0 ? kBell : kBellDefault);
    setTitle(QStringLiteral("首页"));
    item.barTintColor = kBarBlue;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    item.leftImage = AppArtwork::image(QStringLiteral("首页_电话"), QSize(26, 26));
    item.leftAction = [this] { leftBarItemAction(); };

    // 3. The strip behind the bar; the content starts below the bar.
    v->setAutoFillBackground(true);
    auto* strip = new QWidget(v);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("background: rgb(0,92,162);"));
    // The strip spans the full screen width at the bar's height, behind the bar.
    strip->setGeometry(0, 0, S, NavigationController::kBarHeight);

    // 4. The scroll view.
    auto* scroll = new QScrollArea(v);
    scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area starts under the bar and takes the rest of the view's height.
    scroll->setGeometry(0, NavigationController::kBarHeight, W, H - NavigationController::kBarHeight);
    // Created without a parent; scroll->setWidget takes ownership once the content is laid out.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("homeContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#homeContent{background:white;}"));

    // 5. Welcome line.
    auto* welcome = new QLabel(QStringLiteral("欢迎您继续使用维塔ZMPOS产品"), content);
    welcome->setObjectName(QStringLiteral("welcomeLabel"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("font-size:12px;color:rgb(0,122,255);background:rgb(237,248,254)"));
    // The welcome line is a fifteenth of the height and the header a tenth; for example, H = 600
    // gives 40 and 60.
    const int welcomeH = H / 15;
    welcome->setGeometry(0, 0, W, welcomeH);

    // 6. Header: name and number.
    const int headerH = H / 10;
    m_userName = new QLabel(QStringLiteral("商户名称：维塔"), content);
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_userName->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(51,51,51);background:transparent"));
    m_userName->setGeometry(10, welcomeH, W / 2 - 10, headerH);
    m_telephone = new QLabel(pos::Settings::shared().hotlineDigits(), content);
    m_telephone->setObjectName(QStringLiteral("telephone"));
    m_telephone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_telephone->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(51,51,51);background:transparent"));
    // right() is x + width − 1, so +1 starts the phone label right after the name label, and each
    // label takes half the width less 10.
    m_telephone->setGeometry(m_userName->geometry().right() + 1, welcomeH, W / 2 - 10, headerH);

    // 7-8. The grid of tiles; the fourth row stays empty.
    m_gridView = new QWidget(content);
    m_gridView->setObjectName(QStringLiteral("gridView"));
    // Four tile rows high although only three rows hold tiles, which leaves the empty fourth row.
    m_gridView->setGeometry(0, welcomeH + headerH, W, qRound(4 * T));
    struct TileDef {
        QString image, title;
        void (FirstSheetViewController::*action)();
    };
    const TileDef tiles[] = {
        {QStringLiteral("我要收款"), QStringLiteral("我要收款"), &FirstSheetViewController::collectMoney},
        {QStringLiteral("理财提现"), QStringLiteral("D0理财提现"), &FirstSheetViewController::withdrawMoney},
        {QStringLiteral("审核结果"), QStringLiteral("审核结果"), &FirstSheetViewController::userRegisterResult},
        {QStringLiteral("商户信息"), QStringLiteral("商户信息"), &FirstSheetViewController::userMessage},
        {QStringLiteral("交易查询"), QStringLiteral("交易查询"), &FirstSheetViewController::transactionQuery},
        {QStringLiteral("提现查询"), QStringLiteral("提现查询"), &FirstSheetViewController::withdrawalsQuery},
        {QStringLiteral("结算查询"), QStringLiteral("结算查询"), &FirstSheetViewController::settleQueryBtn},
        {QStringLiteral("使用帮助"), QStringLiteral("使用帮助"), &FirstSheetViewController::helpBtnAction},
        {QStringLiteral("设置"), QStringLiteral("设置"), &FirstSheetViewController::optionBtnAction},
    };
    for (int i = 0; i < 9; ++i) {
        // i % 3 picks the column and i / 3 the row; for example, i = 5 is placed at x = 2W/3, y =
        // T.
        QPushButton* b = setBtnImage(tiles[i].image, tiles[i].title, (i % 3) * W / 3.0, (i / 3) * T, m_gridView);
        auto action = tiles[i].action;
        // The member pointer is captured by value, so each button calls its own tile's action.
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        m_tiles << b;
    }
    // The "hot" corner of the withdrawal tile.
    const int hot = qRound(W / 9.0);
    auto* hotImage = new QLabel(m_tiles[1]);
    hotImage->setObjectName(QStringLiteral("hot"));
    hotImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    hotImage->setStyleSheet(QStringLiteral("background:transparent"));
    hotImage->setPixmap(AppArtwork::image(QStringLiteral("hot"), QSize(hot, hot)));
    hotImage->setGeometry(m_tiles[1]->width() - hot, 0, hot, hot);

    // 9. Content size and grid lines.
    content->resize(S, m_gridView->geometry().bottom() + 1);
    drawBoxInView(m_gridView);
    scroll->setWidget(content);

    // Consumed by the first viewDidAppear, so the popup shows once for each time the view is
    // built.
    m_startUpBoxDue = true;
}

QPushButton* FirstSheetViewController::setBtnImage(const QString& imageName, const QString& title, double x, double y,
                                                   QWidget* backView)
{
    return app::makeGridTile(backView, &AppArtwork::image, imageName, title, x, y, view()->width(), m_tileHeight);
}

void FirstSheetViewController::drawBoxInView(QWidget* backView)
{
    const int S = screenSize().width();
    const double T = m_tileHeight;
    auto line = [backView](int x, int y, int w, int h) { app::addGridLine(backView, x, y, w, h); };
    // Horizontal lines at 0, T, 2T and 3T; there is none at 4T, the bottom of the empty row.
    for (int r = 0; r < 4; ++r)
        line(0, qRound(r * T), S, 1);
    // Vertical separators at thirds of S − 2 that span only the three tile rows; for example, S =
    // 360 gives x = 119 and 239.
    line(qRound((S - 2) / 3.0), 0, 1, qRound(3 * T));
    line(qRound(2 * (S - 2) / 3.0), 0, 1, qRound(3 * T));
}

void FirstSheetViewController::viewWillAppear(bool)
{
    // Another screen may have hidden the bar; showing it again here keeps it visible on the home
    // screen.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false);
    const QString company = DefaultMessage::shareDefaultMessage()->scompany();
    // A long name is elided to the label's width, never cut mid-character.
    peertext::setElidedText(m_userName, holdsNoValue(company) ? QStringLiteral("商户名称: 维塔商户")
                                                              : QStringLiteral("商户名称: %1").arg(company));
    // The phone label shows the hotline only until the first appearance; after that it shows the
    // stored "mobile" setting.
    m_telephone->setText(pos::Settings::shared().string(QStringLiteral("mobile")));
    // The bar background is scaled to the screen width and the bar height.
    navigationItem().barBackground = AppArtwork::image(QStringLiteral("nav_bg"), QSize(screenSize().width(), NavigationController::kBarHeight));
    updateNavigationBar();
}

void FirstSheetViewController::viewDidAppear(bool)
{
    // Once per login, as soon as the home is on screen to host the box.
    if (m_startUpBoxDue) {
        m_startUpBoxDue = false;
        showStartUpBox();
    }
}

void FirstSheetViewController::showStartUpBox()
{
    DefaultMessage* m = DefaultMessage::shareDefaultMessage();
    const QString flag = m->flag();
    // A first login sends the merchant to registration even when the flag says rejected or under
    // review; Approved shows nothing.
    if (m->firstLogin() == QLatin1String("true") || flag == DefaultMessage::NotRegistered) {
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("您还未完成商户注册\n请按步骤完成商户注册"),
                                    QStringLiteral("立即前往"), QString(),
                                    [self = QPointer<FirstSheetViewController>(this)] {
                                        if (!self)
                                            return;
                                        ViewController* vc = self->kRegistration.createOrStandIn(QStringLiteral("商户注册"));
                                        // The registration screen opens with its back button
                                        // hidden.
                                        vc->setHidesBackButton(true);
                                        self->push(vc);
                                    },
                                    {}, this);
    } else if (flag == DefaultMessage::Rejected) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现"),
                                    QStringLiteral("取消"), QStringLiteral("查看结果"), {},
                                    [self = QPointer<FirstSheetViewController>(this)] {
                                        // The first button has no action; only the second opens
                                        // the review result.
                                        if (self)
                                            self->pushReviewResult(kRejectedReview);
                                    },
                                    this);
    } else if (flag == DefaultMessage::UnderReview) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("您的商户正在审核中"), QStringLiteral("取消"),
                                    QStringLiteral("查看结果"), {},
                                    [self = QPointer<FirstSheetViewController>(this)] {
                                        if (self)
                                            self->pushReviewResult(kReviewUnderWay);
                                    },
                                    this);
    }
}

void FirstSheetViewController::push(ViewController* vc)
{
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}

void FirstSheetViewController::pushReviewResult(const ScreenOpening& opening)
{
    ViewController* vc = opening.createOrStandIn(QStringLiteral("审核结果"));
    dynamic_cast<ReviewResultScreen*>(vc)->setLayer_back(1);
    push(vc);
}

void FirstSheetViewController::collectMoney()
{
    // create may return null; in that case a PlaceholderViewController carrying the title and the
    // opening's name is pushed instead.
    ViewController* vc = kCalculator.create();
    if (vc)
        dynamic_cast<TitledScreen*>(vc)->initWithTitle(QStringLiteral("我要收款"));
    else
        vc = new PlaceholderViewController(QStringLiteral("我要收款"), kCalculator.name());
    push(vc);
}

void FirstSheetViewController::withdrawMoney()
{
    push(kWithdrawal.createOrStandIn(QStringLiteral("D0理财提现")));
}

void FirstSheetViewController::userRegisterResult()
{
    const QString flag = DefaultMessage::shareDefaultMessage()->flag();
    // Each review flag opens its own result screen.
    if (flag == DefaultMessage::Approved)
        pushReviewResult(kApprovedReview);
    else if (flag == DefaultMessage::Rejected)
        pushReviewResult(kRejectedReview);
    else if (flag == DefaultMessage::UnderReview)
        pushReviewResult(kReviewUnderWay);
    // "1" (registration not done) or anything else: nothing.
}

void FirstSheetViewController::userMessage()
{
    push(kAccountHub.createOrStandIn(QStringLiteral("商户信息")));
}

namespace {
// All three query tiles share one opening and differ only in dependency: 1 for transactions, 2 for
// withdrawals, 3 for settlements.
ViewController* inquiry(int dependency, const QString& title)
{
    ViewController* vc = FirstSheetViewController::kRecordQueries.createOrStandIn(title);
    dynamic_cast<InquiryScreen*>(vc)->setDependency(dependency);
    return vc;
}
} // namespace

void FirstSheetViewController::transactionQuery() { push(inquiry(1, QStringLiteral("交易查询"))); }
void FirstSheetViewController::withdrawalsQuery() { push(inquiry(2, QStringLiteral("提现查询"))); }
void FirstSheetViewController::settleQueryBtn() { push(inquiry(3, QStringLiteral("结算查询"))); }

void FirstSheetViewController::helpBtnAction()
{
    push(kHelp.createOrStandIn(QStringLiteral("使用帮助")));
}

void FirstSheetViewController::optionBtnAction()
{
    push(kSettings.createOrStandIn(QStringLiteral("设置")));
}

void FirstSheetViewController::leftBarItemAction()
{
    push(kContact.createOrStandIn(QStringLiteral("联系我们")));
}

void FirstSheetViewController::rightItemAction()
{
    push(kMessages.createOrStandIn(QStringLiteral("消息中心")));
    // Opening the message centre resets the bell to its default image.
    setBell(kBellDefault);
}

void FirstSheetViewController::changePassword()
{
    push(kPasswordChange.createOrStandIn(QStringLiteral("修改密码")));
}

void FirstSheetViewController::editionMessage()
{
    push(kAbout.createOrStandIn(QStringLiteral("关于我们")));
}

void FirstSheetViewController::outLogin()
{
    // The confirm button logs out; cancel has no action.
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("是否退出登录?"), QStringLiteral("确定"),
                                QStringLiteral("取消"),
                                [self = QPointer<FirstSheetViewController>(this)] {
                                    if (!self)
                                        return;
                                    // The screen is dismissed first, then the disconnect hook
                                    // runs, then the merchant data is cleared.
                                    self->dismissViewControllerAnimated(true);
                                    // The hook runs only if setDisconnectSwiper has set it.
                                    if (disconnectSwiper())
                                        disconnectSwiper()();
                                    ::resetValueOfDefaultMessage();
                                },
                                {}, this);
}

// The :: qualifier calls the free function; without it, the body would call this member again and
// recurse without end.
void FirstSheetViewController::resetValueOfDefaultMessage()
{
    ::resetValueOfDefaultMessage();
}
