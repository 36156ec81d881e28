/*
 * Shows the merchant profile held by DefaultMessage for confirmation, in two sections. The first
 * has three basic rows; the second has the agent name plus three D0 rows unless the profile's
 * openT0 reads as 1. setUI fixes the title list and builds one cell per row, and reloadData and
 * fillCell map each section and row to a title index to fill the text. buttonAction copies the
 * profile's fee schedule and limits into the RegisterModel and opens the agreement. networking
 * posts the phone to the merchant query, and parseData branches on the return code and status to
 * refresh the cells, show an alert, or show an alert and then leave the screen.
 */
#include "InterviewOneViewController.h"
#include "DefaultMessage.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PeerValue.h"
#include "Settings.h"
#include "WizardAgreement.h"
#include "WizardViews.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace {
// Titles span x 40 to 120, and every field below starts at x 120, so the label and its field meet.
QLabel* cellTitle(QWidget* cell, const QString& text)
{
    auto* l = wizard::label(cell, text, 15);
    l->setGeometry(40, 5, 80, 40);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLineEdit* cellField(QWidget* cell, const QRect& frame)
{
    auto* f = new QLineEdit(cell);
    f->setGeometry(frame);
    f->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid rgb(190,190,190);border-radius:5px;background:white}"));
    return f;
}

// A schedule's value as text: a string as it is, a number as its digits.
QString entryText(const QJsonObject& entry, const QString& key) { return json::unchangedText(entry, key); }

// For example, "0.0038" becomes 0.38 in float arithmetic and prints as "0.38"; text that is not a
// number reads as 0 and prints "0.00".
QString percent(const QString& rate)
{
    // The rate is shown as the back end's single-precision reading does.
    const float value = rate.toFloat() * 100.0f;
    return QString::asprintf("%.2lf", double(value));
}
} // namespace

InterviewStep0TableViewCell::InterviewStep0TableViewCell(int W, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("step0Cell"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#step0Cell{background:white;border-bottom:1px solid rgb(225,225,225)}"));
    resize(W, kHeight);
    m_titleLabel = wizard::label(this, QString(), 15, QColor(90, 90, 90));
    m_titleLabel->setGeometry(15, 0, 100, kHeight);
    m_contentLabel = wizard::label(this, QString(), 15);
    // The content label takes the width after the 115-point title column, minus a 15-point right
    // margin, and its text is aligned right.
    m_contentLabel->setGeometry(115, 0, W - 130, kHeight);
    m_contentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

InterviewOneS0R0TableViewCell::InterviewOneS0R0TableViewCell(QWidget* parent)
    : QWidget(parent)
{
    m_titleLabel = cellTitle(this, QStringLiteral("手机号"));
    m_textField = cellField(this, QRect(120, 5, 150, 40));
    m_textField->setPlaceholderText(QStringLiteral("商户手机号"));
    m_textField->setClearButtonEnabled(true);
}

InterviewOneS0R1TableViewCell::InterviewOneS0R1TableViewCell(QWidget* parent)
    : QWidget(parent)
{
    m_titleLabel = cellTitle(this, QStringLiteral("手续费"));
    // The 50-point field ends at x 170, which is where the percent sign label begins.
    m_textField = cellField(this, QRect(120, 5, 50, 40));
    m_percentLabel = wizard::label(this, QStringLiteral("％"), 15);
    m_percentLabel->setGeometry(170, 5, 80, 40);
    m_percentLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

InterviewOneS0R2TableViewCell::InterviewOneS0R2TableViewCell(QWidget* parent)
    : QWidget(parent)
{
    m_titleLabel = cellTitle(this, QStringLiteral("终端SN号"));
    m_textField = cellField(this, QRect(120, 5, 190, 40));
    m_textField->setClearButtonEnabled(true);
}

InterviewOneViewController::InterviewOneViewController(QObject* parent)
    : ViewController(parent)
{
}

void InterviewOneViewController::viewDidLoad()
{
    wizard::paint(view(), Qt::white);
    setTitle(QStringLiteral("确认商户基本信息"));
    wizard::blackBar(this);
    setUI();
}

void InterviewOneViewController::viewWillAppear(bool)
{
    wizard::blackBar(this);
}

// The queried phone comes from settings and falls back to a fixed default when the key is absent.
QString InterviewOneViewController::querymerchantTel()
{
    return pos::Settings::shared().string(QStringLiteral("wizard/querymerchantTel"), QStringLiteral("13800000009"));
}

// Each schedule entry becomes "rate,top|", or "rate, |" when it has no top amount, and the
// trailing bar is kept. For example, entries 0.0038 capped at 20 and 0.006 give "0.0038,20|0.006,
// |". Rates stay raw here rather than as percentages, and an empty list gives an empty string.
QString InterviewOneViewController::feeText(const QJsonArray& feelist)
{
    QString fee;
    for (const QJsonValue& v : feelist) {
        const QJsonObject entry = v.toObject();
        const QString rate = entryText(entry, QStringLiteral("FEE"));
        if (entry.contains(QStringLiteral("TOP_AMOUNT")))
            fee += QStringLiteral("%1,%2|").arg(rate, entryText(entry, QStringLiteral("TOP_AMOUNT")));
        else
            fee += QStringLiteral("%1, |").arg(rate);
    }
    return fee;
}

// Only the first entry is shown, with its rate as a percent; the first entry above reads "费率:0.38%
// - 封顶:20元".
QString InterviewOneViewController::feeRowText(const QJsonArray& feelist)
{
    if (feelist.isEmpty())
        return QString();
    const QJsonObject first = feelist.first().toObject();
    const QString rate = percent(entryText(first, QStringLiteral("FEE")));
    if (first.contains(QStringLiteral("TOP_AMOUNT")))
        return QStringLiteral("费率:%1% - 封顶:%2元").arg(rate, entryText(first, QStringLiteral("TOP_AMOUNT")));
    return QStringLiteral("费率:%1%").arg(rate);
}

void InterviewOneViewController::setUI()
{
    ShopperinformModel* profile = DefaultMessage::shareDefaultMessage()->shopperinform();
    // The three D0 rows are added unless a profile exists and its openT0 reads as 1. With no
    // profile they are listed, but fillCell then blanks every cell.
    const bool closedT0 = profile && peer::integerValue(profile->openT0()) == 1;
    m_titleArray = {QStringLiteral("手机号"), QStringLiteral("商户类型"), QStringLiteral("交易手续费"),
                    QStringLiteral("代理商名称")};
    if (!closedT0)
        m_titleArray << QStringLiteral("D0商户额度") << QStringLiteral("单笔范围") << QStringLiteral("D0提现费率");

    QWidget* v = view();
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    m_interviewOneTableView = new QScrollArea(v);
    m_interviewOneTableView->setObjectName(QStringLiteral("interviewOneTable"));
    m_interviewOneTableView->setFrameShape(QFrame::NoFrame);
    m_interviewOneTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_interviewOneTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_interviewOneTableView->setGeometry(0, top, W, v->height() - top);
    m_content = new QWidget;
    wizard::paintGrey(m_content);
    auto* header = wizard::label(m_content, QStringLiteral("请在这里确认商户的基本信息, 同时核对代理商信息"), 17,
                                 QColor(128, 128, 128));
    header->setWordWrap(true);
    header->setAlignment(Qt::AlignCenter);
    header->setGeometry(10, 0, W - 20, 60);
    // Layout runs from top to bottom, and each section adds 5 points above and below its rows.
    // With all seven titles, y ends at 60 + 5 + 3 rows + 10 + 4 rows + 5, which is 80 plus seven
    // cell heights.
    int y = 60;
    m_sections.clear();
    for (int section = 0; section < numberOfSections(); ++section) {
        y += 5;
        QList<InterviewStep0TableViewCell*> rows;
        for (int row = 0; row < numberOfRowsInSection(section); ++row) {
            auto* cell = new InterviewStep0TableViewCell(W, m_content);
            cell->move(0, y);
            rows.append(cell);
            y += InterviewStep0TableViewCell::kHeight;
        }
        m_sections.append(rows);
        y += 5;
    }
    m_nextButton = wizard::primaryButton(m_content, QStringLiteral("下一步"), QRect(10, y + 20, W - 20, 40));
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { buttonAction(); });
    // The button sits 20 points below the last section, and 80 points are reserved in all. The
    // content never shrinks below the visible area, so the grey paint fills the screen.
    y += 80;
    m_content->resize(W, qMax(y, v->height() - top));
    m_interviewOneTableView->setWidget(m_content);
    reloadData();
}

// Section 1 holds every title after the first three: one row without the D0 rows, four with them.
int InterviewOneViewController::numberOfRowsInSection(int section) const
{
    if (section == 0)
        return 3;
    if (section == 1)
        return m_titleArray.size() - 3;
    return 0;
}

InterviewStep0TableViewCell* InterviewOneViewController::cellAt(int section, int row) const
{
    if (section < 0 || section >= m_sections.size() || row < 0 || row >= m_sections.at(section).size())
        return nullptr;
    return m_sections.at(section).at(row);
}

void InterviewOneViewController::reloadData()
{
    for (int s = 0; s < m_sections.size(); ++s)
        for (int r = 0; r < m_sections.at(s).size(); ++r)
            fillCell(m_sections.at(s).at(r), s, r);
}

void InterviewOneViewController::fillCell(InterviewStep0TableViewCell* cell, int section, int row) const
{
    ShopperinformModel* p = DefaultMessage::shareDefaultMessage()->shopperinform();
    if (!p) {
        cell->titleLabel()->clear();
        cell->contentLabel()->clear();
        return;
    }
    // Section 1 continues the title list after section 0, so section 1 row 0 maps to index 3, the
    // agent name. The row count is fixed when setUI runs; later reloads change only the text.
    const int index = section == 0 ? row : row + 3;
    cell->titleLabel()->setText(m_titleArray.value(index));
    QString content;
    switch (index) {
    case 0:
        // The phone is taken from the register model, not from the profile.
        content = m_registerModel ? m_registerModel->tel() : QString();
        break;
    case 1:
        // A cardType reading 1 gives the capped label; any other value gives the rate label.
        content = peer::integerValue(p->cardType()) == 1 ? QStringLiteral("封顶商户") : QStringLiteral("费率商户");
        break;
    case 2:
        content = feeRowText(p->feelist());
        break;
    case 3:
        content = p->scompany();
        break;
    case 4:
        content = QStringLiteral("%1元").arg(p->shopperLimit());
        break;
    case 5:
        content = QStringLiteral("最小:%1元 ~ 最大:%2元").arg(p->t0minamount(), p->t0maxamount());
        break;
    case 6:
        content = QStringLiteral("%1% + %2元").arg(percent(p->t0Fee()), p->t0fixedamount());
        break;
    }
    cell->contentLabel()->setText(content);
}

void InterviewOneViewController::buttonAction()
{
    // Nothing happens without a model or when this screen is not on top of the stack, so a
    // repeated tap during the push does not push a second time.
    if (!m_registerModel)
        return;
    NavigationController* nav = navigationController();
    if (!nav || nav->topViewController() != this)
        return;
    RegisterModel& r = *m_registerModel;
    // The raw fee schedule text and the limits are copied into the model. With no profile, those
    // fields keep their old values and the agreement still opens.
    if (ShopperinformModel* p = DefaultMessage::shareDefaultMessage()->shopperinform()) {
        r.setFee(feeText(p->feelist()));
        r.setT0Fee(p->t0Fee());
        r.setShopperLimit(p->shopperLimit());
        r.setT0type(p->t0Type());
        r.setT1type(p->t1Type());
        r.setT0additionfee(p->t0additionfee());
        r.setT0topamount(p->t0topamount());
        r.setT0minamount(p->t0minamount());
        r.setT0maxamount(p->t0maxamount());
        r.setT0fixedamount(p->t0fixedamount());
        r.setT1fee(p->t1fee());
        r.setT1topamount(p->t1topamount());
        r.setCardType(p->cardType());
    }
    wizard::pushAgreement(this, m_registerModel);
}

void InterviewOneViewController::networking()
{
    // The HUD is dismissed in the reply handler whether or not the controller still exists; the
    // QPointer stops a reply from being parsed into a destroyed controller.
    ZUIAction::showDarkHUD();
    FormBody body;
    body.add(QStringLiteral("tel"), querymerchantTel());
    QPointer<InterviewOneViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(wizard::querymerchantUrl(), body.encoded(), [self](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply);
    });
}

void InterviewOneViewController::popAlert(const QString& title, const QString& message)
{
    // Confirming pops this screen only if it is still on top, so any screen pushed in the meantime
    // is left alone.
    QPointer<InterviewOneViewController> self(this);
    ZUIAction::shareZUIAction()->showAlerWithTitle(title, message, QStringLiteral("确定"), QString(), [self] {
        if (self && self->navigationController() && self->navigationController()->topViewController() == self)
            self->navigationController()->popViewControllerAnimated(true);
    }, {}, this);
}

void InterviewOneViewController::parseData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    // An empty or unsuccessful reply shows the connection alert and then pops back on confirm.
    if (r.empty || !r.ok) {
        popAlert(QStringLiteral("提示"), QStringLiteral("服务器连接失败, 请稍后重试"));
        return;
    }
    // The tenant is stored before any branching, so even an alerting reply replaces the previous
    // one.
    m_tenant = CommercialTenantModel::fromReply(r.object);
    const QString code = m_tenant.returnCode();
    const QString title = QStringLiteral("提示");
    const QString ok = QStringLiteral("确定");
    if (code == QLatin1String("0000")) {
        const QString status = m_tenant.status();
        // Status "0" only refreshes the cells. The other statuses alert without leaving, and an
        // unknown status is shown as its raw text.
        if (status == QLatin1String("0"))
            reloadData();
        else if (status == QLatin1String("2"))
            ZUIAction::showAlertWithTitle(title, QStringLiteral("本账户已经注册, 无法再次进行注册"), ok, QString());
        else if (status == QLatin1String("3"))
            ZUIAction::showAlertWithTitle(title, QStringLiteral("邀请已被撤销,无法进行注册"), ok, QString());
        else if (status == QLatin1String("4"))
            ZUIAction::showAlertWithTitle(title, QStringLiteral("本账户无权限,进行注册, 请联系客服"), ok, QString());
        else
            ZUIAction::showAlertWithTitle(title, status, ok, QString());
    } else if (code == QLatin1String("1111")) {
        // The back end has nothing to report.
    } else if (code == QLatin1String("2222")) {
        // Code "2222" and any unrecognised code show an alert and then pop back on confirm.
        popAlert(QStringLiteral("出错"), QStringLiteral("查询失败"));
    } else {
        popAlert(title, QStringLiteral("code: %1").arg(code));
    }
}
