/*
 * Masks a merchant's name, identity number and card number for display, and builds the three
 * review-result screens on one frame. ReviewScreenBase draws the state bar and white body, lets
 * each screen fill the body through contentView, and supplies the hotline footer, the back button
 * and logout. The under-review screen asks querystatus for the shopper's state. On approval or
 * rejection it fills the shared DefaultMessage before pushing the matching screen. The rejected
 * screen shows the stored message and opens the resubmission. The approved screen lists the masked
 * details read from DefaultMessage.
 */
#include "ReviewResultScreens.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "FormBody.h"
#include "Gestures.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingRequests.h"
#include "OnboardingText.h"
#include "PopupAction.h"
#include "RecordsSupport.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "TelephoneView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>


namespace onboarding {

QString maskName(const QString& name)
{
    // Only the first character is hidden: "张三" becomes "*三".
    if (name.isEmpty())
        return name;
    return QStringLiteral("*") + name.mid(1);
}

QString maskIdentity(const QString& idNo)
{
    // Six characters or fewer become all stars. A longer number keeps its first six, hides up to
    // eight, and shows the rest. For example, 18 characters give 6, then 8 stars, then the last 4;
    // 10 characters give the first six and four stars, with nothing after.
    if (idNo.size() <= 6)
        return QString(idNo.size(), QLatin1Char('*'));
    const qsizetype hidden = qMin<qsizetype>(8, idNo.size() - 6);
    return idNo.left(6) + QString(hidden, QLatin1Char('*')) + idNo.mid(6 + hidden);
}

QString maskCard(const QString& cardNo)
{
    // Under 10 characters becomes all stars. Otherwise the first six and last four are kept with
    // stars between: 16 digits give 6, 6 stars, 4. Exactly 10 characters get no stars.
    if (cardNo.size() < 10)
        return QString(cardNo.size(), QLatin1Char('*'));
    return cardNo.left(6) + QString(cardNo.size() - 10, QLatin1Char('*')) + cardNo.right(4);
}

} // namespace onboarding

namespace {
const QString kTitle = QStringLiteral("查看审核结果");

void paint(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// "btn_nav_back": a white chevron.
QPixmap backImage()
{
    // 40 by 40 points, drawn at twice the pixels. The polyline's points are in the 40-point space.
    QPixmap pm(QSize(40, 40) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(14, 11), QPointF(5, 20), QPointF(14, 29)}));
    return pm;
}

QPushButton* wideButton(QWidget* parent, const QString& title, const QColor& background, int y)
{
    auto* b = new QPushButton(title, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:3px;font-size:17px}"
                                    "QPushButton:pressed{background:%2}")
                         .arg(background.name(), background.darker(120).name()));
    // Spans the parent less 15 on each side and is 48 high. It is shown at once, since the parent
    // may already be visible.
    b->setGeometry(15, y, parent->width() - 30, 48);
    b->show();
    return b;
}
} // namespace

// ---- the common frame ----

ReviewScreenBase::ReviewScreenBase(const QString& stateText, const QString& flag, QObject* parent)
    : ViewController(parent)
    , m_stateText(stateText)
    , m_flag(flag)
{
    // The title, bar colours and back chevron are set at construction, before the view is built.
    // The back button goes to leftBarButtonAction.
    setTitle(kTitle);
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    item.leftImage = backImage();
    item.leftAction = [this] { leftBarButtonAction(); };
}

void ReviewScreenBase::viewDidLoad()
{
    QWidget* v = view();
    paint(v, QColor(237, 248, 254));
    const int W = v->width(), H = v->height();
    // Below the navigation bar come a 20-point gap, the 50-point state bar, a 1-point line at top
    // + 70, then the body from top + 71 to 3 short of the view's bottom.
    const int top = NavigationController::kBarHeight;

    auto* bar = new QWidget(v);
    bar->setObjectName(QStringLiteral("reviewStateBar"));
    paint(bar, Qt::white);
    bar->setGeometry(0, top + 20, W, 50);
    auto* caption = new QLabel(QStringLiteral("审核状态:"), bar);
    caption->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(51,51,51)"));
    caption->setGeometry(15, 0, W / 2 - 15, 50);
    m_stateLabel = new QLabel(m_stateText, bar);
    m_stateLabel->setObjectName(QStringLiteral("reviewStateLabel"));
    m_stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stateLabel->setStyleSheet(QStringLiteral("font-size:16px;color:red"));
    m_stateLabel->setGeometry(W / 2, 0, W / 2 - 15, 50);
    auto* line = new QWidget(v);
    paint(line, QColor(47, 47, 47));
    line->setGeometry(0, top + 70, W, 1);

    auto* body = new QWidget(v);
    body->setObjectName(QStringLiteral("reviewBody"));
    paint(body, Qt::white);
    body->setGeometry(0, top + 71, W, H - 70 - 3 - top);
    // Each screen builds its own content into the body here, after the frame exists.
    contentView(body);

    // The shared flag is set to this screen's state as the last step of building it.
    DefaultMessage::shareDefaultMessage()->setFlag(m_flag);
}

TelephoneView* ReviewScreenBase::addTelephoneView(QWidget* parent, int y)
{
    // The footer is a tenth of the view's height and as wide as its parent. A tap offers the call.
    // m_telephoneView holds the latest one made.
    auto* tel = new TelephoneView(QRect(0, y, parent->width(), view()->height() / 10), parent);
    tel->questionLabel()->setText(QStringLiteral("使用中如有问题，请拨打客服热线"));
    tel->telephoneLabel()->setText(pos::Settings::shared().hotlineDisplay());
    pos::onTap(tel, [this] { tapGestureAction(); });
    tel->show();
    m_telephoneView = tel;
    return tel;
}

void ReviewScreenBase::textBody(QWidget* body, const QString& text, const QString& firstTitle, QPushButton*& first,
                                QPushButton*& logout, QLabel*& label)
{
    const int W = body->width();
    label = new QLabel(body);
    label->setObjectName(QStringLiteral("reviewText"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(74,74,74)"));
    // The text is the server's: shown as text, never as markup.
    label->setText(QStringLiteral("<div style=\"line-height:160%;\">%1</div>").arg(text.toHtmlEscaped()));
    label->setGeometry(15, 15, W - 30, view()->height() * 2 / 5);
    // Refits the height to the text wrapped at the label's width, at least 20. This replaces the
    // two-fifths height above, so the buttons follow where the text really ends.
    label->setFixedHeight(qMax(20, label->heightForWidth(W - 30)));
    // bottom() + 1 is the first y past the label. The first button goes 50 below it, and logout 15
    // below the first.
    first = wideButton(body, firstTitle, QColor(0, 92, 162), label->geometry().bottom() + 1 + 50);
    logout = wideButton(body, QStringLiteral("退出登录"), QColor(109, 109, 110), first->geometry().bottom() + 1 + 15);
    // The footer at eight tenths of the body, below the buttons when the text is long.
    const int footerY = qMax(body->height() * 8 / 10, logout->geometry().bottom() + 1 + 10);
    addTelephoneView(body, footerY);
}

void ReviewScreenBase::leftBarButtonAction()
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    // Layer 1 returns to the root. Any other value pops to index 1 of the stack.
    if (m_layerBack == 1)
        nav->popToRootViewControllerAnimated(true);
    else
        nav->popToIndex(1, true);
}

void ReviewScreenBase::tapGestureAction()
{
    // The hotline digits are read once, when the question is asked, and captured for the 确定
    // action. 取消 does nothing.
    const QString digits = pos::Settings::shared().hotlineDigits();
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"),
                                QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay(),
                                QStringLiteral("取消"), QStringLiteral("确定"), {},
                                [digits] { pos::SystemServices::openUrl(QStringLiteral("tel://") + digits); }, this);
}

void ReviewScreenBase::logOut()
{
    // As the settings' logout: the home stack goes, then the reader is let go
    // and the merchant's data cleared, so nothing of this merchant stays.
    records::logOut(this);
}

// ---- under review ----

NowCheckingController::NowCheckingController(QObject* parent)
    : ReviewScreenBase(QStringLiteral("审核中"), DefaultMessage::UnderReview, parent)
{
}

void NowCheckingController::contentView(QWidget* body)
{
    textBody(body, QStringLiteral("商户的审核一般需要1至2个工作日，请耐心等待！如有审核结果，我们会以短信的方式进行通知！"),
             QStringLiteral("刷新"), m_refreshButton, m_logoutButton, m_label);
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { againCertifyContent(); });
    connect(m_logoutButton, &QPushButton::clicked, this, [this] { backLoginAction(); });
}

void NowCheckingController::againCertifyContent()
{
    // The indicator's mask takes every touch until the answer is read; this
    // only guards a second call made before it is up.
    if (m_asking)
        return;
    m_asking = true;
    // The query carries only the shopper id from the shared store.
    const FormBody body{{QStringLiteral("shopperid"), DefaultMessage::shareDefaultMessage()->shopperid()}};
    ZUIAction::showDarkHUD();
    QPointer<NowCheckingController> self(this);
    // The HUD is dismissed on every reply, even after this screen has gone. The guard is cleared
    // and the reply read only while the screen still exists.
    Networking::networkingWithHTTPOfPostTo(onboarding::querystatusUrl(), body.encoded(), [self](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (!self)
            return;
        self->m_asking = false;
        self->parseData(reply);
    });
}

void NowCheckingController::parseData(const QByteArray& body)
{
    const json::Reply reply = json::parseReply(body);
    // An empty reply, or one that is not the back end's object, is a failed request.
    if (body.isEmpty() || !reply.ok) {
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("服务器连接失败， 请稍后重试"), QStringLiteral("确定"),
                                    QString(), {}, {}, this);
        return;
    }
    const QJsonObject& o = reply.object;
    const QString code = onboarding::text(o, QStringLiteral("rspCode"));
    // 2222 shows the back end's own message. Any other code but 0000 ends here without a word.
    if (code == QLatin1String("2222")) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), onboarding::text(o, QStringLiteral("rspMsg")),
                                    QStringLiteral("确定"), QString(), {}, {}, this);
        return;
    }
    if (code != QLatin1String("0000"))
        return;
    const QString status = onboarding::text(o, QStringLiteral("status"));
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // Still under review shows only a note. Approved and rejected first store what the next screen
    // reads, then push it. Any other status does nothing.
    if (status == DefaultMessage::UnderReview) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("正在审核中"), QStringLiteral("确定"), QString(), {},
                                    {}, this);
    } else if (status == DefaultMessage::Approved) {
        // Each value as its text; a number as its digits, a missing or null one empty.
        const auto t = [&o](const char* key) { return json::unchangedText(o, QString::fromLatin1(key)); };
        dm->setFlag(t("flag"));
        dm->setIdNo(t("idNo"));
        dm->setBankno(t("bankNo"));
        dm->setShoppertype(t("shopperType"));
        dm->setName(t("name"));
        dm->setScompany(t("scompany"));
        dm->setBankname(t("bankname"));
        dm->setCardprovince(t("cardprovince"));
        dm->setCardcity(t("cardcity"));
        dm->setBranchBankName(t("branchBankName"));
        // The shop-details object is made when absent, so the T+0 values always have somewhere to
        // go.
        if (!dm->shopperinform())
            dm->setShopperinform(std::make_unique<ShopperinformModel>());
        ShopperinformModel* p = dm->shopperinform();
        p->setOpenT0(t("openT+0"));
        p->setT0Fee(t("t0Fee"));
        p->setT0fixedamount(t("t0fixedamount"));
        p->setT0maxamount(t("t0maxamount"));
        p->setT0minamount(t("t0minamount"));
        pushResult(kApproved.create());
    } else if (status == DefaultMessage::Rejected) {
        dm->setRspMsg(json::unchangedText(o, QStringLiteral("rspMsg")));
        pushResult(kRejected.create());
    }
}

void NowCheckingController::pushResult(ViewController* next)
{
    // A null screen is ignored. The layer is passed on, so the pushed screen's back button returns
    // where this one's would. Without a navigation stack the new screen is deleted, since nothing
    // takes it.
    if (!next)
        return;
    if (auto* review = dynamic_cast<ReviewResultScreen*>(next))
        review->setLayer_back(layer_back());
    if (auto* nav = navigationController())
        nav->pushViewController(next, true);
    else
        delete next;
}

void NowCheckingController::backLoginAction()
{
    logOut();
}

// ---- rejected ----

NotPassCheckingViewController::NotPassCheckingViewController(QObject* parent)
    : ReviewScreenBase(QStringLiteral("审核未通过"), DefaultMessage::Rejected, parent)
{
}

void NotPassCheckingViewController::contentView(QWidget* body)
{
    // The message stored from the rejected reply is kept on the screen; textBody shows it escaped.
    m_cLabelString = DefaultMessage::shareDefaultMessage()->rspMsg();
    textBody(body, m_cLabelString, QStringLiteral("重新提交认证"), m_againButton, m_logoutButton, m_label);
    connect(m_againButton, &QPushButton::clicked, this, [this] { againCertifyButtonAction(); });
    connect(m_logoutButton, &QPushButton::clicked, this, [this] { backLoginButtonAction(); });
}

void NotPassCheckingViewController::againCertifyButtonAction()
{
    // Pushed like pushResult does: deleted when there is no stack to take it.
    ViewController* next = kResubmission.createOrStandIn(QStringLiteral("实名认证"));
    if (auto* nav = navigationController())
        nav->pushViewController(next, true);
    else
        delete next;
}

void NotPassCheckingViewController::backLoginButtonAction()
{
    logOut();
}

// ---- approved ----

StatusCell::StatusCell(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statusCell"));
    setGeometry(frame);
    paint(this, Qt::white);
    const int W = frame.width();
    const QString grey = QStringLiteral("font-size:15px;color:rgb(74,74,74)");
    m_checkStatusLabel = new QLabel(this);
    m_checkStatusLabel->setStyleSheet(grey);
    // The title sits in the left quarter from x 15, the divider right after it, and the value is
    // right-aligned from one past the divider to 15 short of the edge. A width of 375 gives title
    // 15–108, divider at 108, and a value starting at 109, 251 wide.
    m_checkStatusLabel->setGeometry(15, 0, W / 4, 44);
    auto* divider = new QWidget(this);
    paint(divider, QColor(238, 238, 238));
    divider->setGeometry(15 + W / 4, 0, 1, frame.height());
    m_checkPassLabel = new QLabel(this);
    m_checkPassLabel->setStyleSheet(grey);
    m_checkPassLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int x = 16 + W / 4;
    m_checkPassLabel->setGeometry(x, 0, W - 15 - x, 44);
    auto* separator = new QWidget(this);
    paint(separator, QColor(238, 238, 238));
    separator->setGeometry(15, frame.height() - 1, W - 15, 1);
}

void StatusCell::setModel(const CheckStatusModel& model)
{
    m_checkStatusLabel->setText(model.checkStatus);
    m_checkPassLabel->setText(model.checkPass);
}

PassCheckController::PassCheckController(QObject* parent)
    : ReviewScreenBase(QStringLiteral("审核通过"), DefaultMessage::Approved, parent)
{
}

void PassCheckController::contentView(QWidget* body)
{
    const DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // The company name is shown when the person's name is empty. Type "0" reads as individual; any
    // other value reads as enterprise.
    const QString name = dm->name().isEmpty() ? dm->scompany() : dm->name();
    m_statusArray = {
        {QStringLiteral("认证类型"),
         dm->shoppertype() == QLatin1String("0") ? QStringLiteral("个体商户") : QStringLiteral("企业商户")},
        {QStringLiteral("姓名"), onboarding::maskName(name)},
        {QStringLiteral("身份证号"), onboarding::maskIdentity(dm->idNo())},
        {QStringLiteral("结算卡号"), onboarding::maskCard(dm->bankno())},
    };

    const int W = body->width();
    m_backView = new QScrollArea(body);
    m_backView->setObjectName(QStringLiteral("passBackView"));
    m_backView->setFrameShape(QFrame::NoFrame);
    m_backView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_backView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_backView->setGeometry(body->rect());
    auto* content = new QWidget;
    paint(content, Qt::white);
    content->resize(W, body->height());
    m_tableView = new QWidget(content);
    m_tableView->setObjectName(QStringLiteral("statusTable"));
    // 44 points per row, starting 3 down, so the four rows take 176.
    m_tableView->setGeometry(0, 3, W, 44 * int(m_statusArray.size()));
    for (int i = 0; i < m_statusArray.size(); ++i) {
        auto* cell = new StatusCell(QRect(0, 44 * i, W, 44), m_tableView);
        cell->setModel(m_statusArray.at(i));
        m_cells << cell;
    }
    const int footerH = view()->height() / 10;
    // The footer sits at the body's bottom less 10 and its own height, or 10 below the table when
    // the table reaches lower.
    const int footerY = qMax(body->height() - 10 - footerH, m_tableView->geometry().bottom() + 1 + 10);
    addTelephoneView(content, footerY);
    // The content ends a fiftieth of the body's height below the footer. Both scroll bars are off,
    // so none shows even when the content is taller than the body.
    content->resize(W, footerY + footerH + body->height() / 50);
    m_backView->setWidget(content);
}
