/*
 * Drives the settlement-account step, the last screen of the merchant wizard. createUI reads the
 * bank, province and city lists from the shared record and builds the form: a read-only account
 * name, the card number, three list fields, the sub-branch and a two-button card kind. Taps on a
 * list field open one dropdown at a time, and a pick writes the chosen code into the record.
 * nextButtonAction checks the fields in screen order, copies the card data into the record, and
 * posts the whole record as a form. parseData then maps the reply code to an alert, or returns to
 * the root screen on success.
 */
#include "InterviewStepEightViewController.h"
#include "DefaultMessage.h"
#include "DropdownListView.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PeerText.h"
#include "PickerDropdown.h"
#include "WizardViews.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kOk = QStringLiteral("确定");

// A pressed button gets blue text and an unpressed one grey; both stay flat and left-aligned, so
// the pair reads as radio buttons.
QString radioStyle(bool pressed)
{
    return pressed ? QStringLiteral("QPushButton{background:transparent;border:none;font-size:15px;color:rgb(0,92,162);"
                                    "text-align:left}")
                   : QStringLiteral("QPushButton{background:transparent;border:none;font-size:15px;color:rgb(90,90,90);"
                                    "text-align:left}");
}
// A filled or empty circle in front of the text marks the chosen kind.
QString radioText(const QString& text, bool pressed)
{
    return (pressed ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + text;
}
const QString kBankCardText = QStringLiteral("银行卡");
const QString kOtherCardText = QStringLiteral("对公账户");
} // namespace

InterviewStepEightViewController::InterviewStepEightViewController(QObject* parent)
    : ViewController(parent)
{
}

void InterviewStepEightViewController::viewDidLoad()
{
    createUI();
}

// The text-field service is a shared default, so each appearance points it again at this screen's
// scroll area, which createUI built in viewDidLoad.
void InterviewStepEightViewController::viewWillAppear(bool)
{
    wizard::blueBar(this);
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(m_scrollView);
}

void InterviewStepEightViewController::createUI()
{
    setTitle(QStringLiteral("商户结算账户"));
    wizard::blueBar(this);
    QWidget* v = view();
    wizard::paint(v, QColor(240, 240, 240));
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    // These lists come from the record, where an earlier step stored them. With no record they
    // stay empty, and the list fields then open nothing.
    if (m_registerModel) {
        m_bankListArray = wizard::banks(*m_registerModel);
        m_provincialListArray = wizard::provinces(*m_registerModel);
        m_cityListArray = wizard::cities(*m_registerModel);
    }

    m_scrollView = new QScrollArea(v);
    m_scrollView->setObjectName(QStringLiteral("settlementScroll"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(0, top, W, v->height() - top);
    auto* content = new QWidget;
    wizard::paint(content, QColor(240, 240, 240));
    auto* hint = wizard::label(content, QStringLiteral("请填写商户的结算账户信息"), 14, QColor(110, 110, 110));
    hint->setGeometry(15, 10, W - 30, 30);
    // Seven rows: six field rows plus the card-kind row. The panel is exactly 7 × kRowHeight tall,
    // and the submit button is placed from the same count.
    const int rows = 7;
    m_backView = wizard::panel(content, QRect(10, 44, W - 20, rows * wizard::kRowHeight));
    int y = 0;
    // Each call places its row at the current y and then moves y down one row height, so the order
    // of the calls below is the order on screen.
    auto row = [&](const QString& title, const QString& placeholder, const char* name, bool last = false) {
        WizardTextField* f = wizard::fieldRow(m_backView, y, title, placeholder, last);
        f->setObjectName(QLatin1String(name));
        y += wizard::kRowHeight;
        return f;
    };
    m_nameTextField = row(QStringLiteral("开户名"), QString(), "nameTextField");
    // The account name can't be focused or clicked and only mirrors the record's Name, which is
    // empty when there is no record.
    m_nameTextField->setReadOnly(true);
    m_nameTextField->setFocusPolicy(Qt::NoFocus);
    m_nameTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameTextField->setText(m_registerModel ? m_registerModel->Name() : QString());
    m_cardNumberTextField = row(QStringLiteral("银行卡号"), QStringLiteral("请输入结算银行卡号"), "cardNumberTextField");
    m_bankNameTextField = row(QStringLiteral("开户银行"), QStringLiteral("请选择银行"), "bankNameTextField");
    m_provinceTextField = row(QStringLiteral("开户省份"), QStringLiteral("请选择省份"), "provinceTextField");
    m_cityTextField = row(QStringLiteral("开户城市"), QStringLiteral("请选择城市"), "cityTextField");
    m_subbranchNameTextField = row(QStringLiteral("支行名称"), QStringLiteral("请输入支行名称"), "subbranchNameTextField");
    // The county is part of the form's layout but nothing reads it.
    m_countyTextField = new WizardTextField(m_backView);
    m_countyTextField->setObjectName(QStringLiteral("countyTextField"));
    m_countyTextField->hide();

    // By now y has passed the six field rows, so the card-kind row sits at 6 × kRowHeight.
    auto* kindTitle = wizard::label(m_backView, QStringLiteral("结算卡类"), 15);
    kindTitle->setGeometry(12, y, 96, wizard::kRowHeight);
    m_bankCardButton = new QPushButton(m_backView);
    m_bankCardButton->setObjectName(QStringLiteral("bankCardButton"));
    m_bankCardButton->setGeometry(108, y + 4, 100, wizard::kRowHeight - 8);
    m_QDMButton = new QPushButton(m_backView);
    m_QDMButton->setObjectName(QStringLiteral("QDMButton"));
    m_QDMButton->setGeometry(212, y + 4, m_backView->width() - 220, wizard::kRowHeight - 8);
    for (QPushButton* b : {m_bankCardButton, m_QDMButton})
        b->setFocusPolicy(Qt::NoFocus);
    connect(m_bankCardButton, &QPushButton::clicked, this, [this] { bankCardButtonAction(); });
    connect(m_QDMButton, &QPushButton::clicked, this, [this] { QDMButtonAction(); });
    // The member starts at 1. Resetting it to 0 keeps chooseCardKind(1) from returning early, so
    // both buttons get their first text and style.
    m_cardtype = 0;
    chooseCardKind(1);

    // Each hook holds the field through a QPointer. Once the field is gone, the "should" hooks
    // answer true and the others do nothing.
    for (WizardTextField* f : {m_cardNumberTextField, m_bankNameTextField, m_provinceTextField, m_cityTextField,
                               m_subbranchNameTextField}) {
        QPointer<WizardTextField> field(f);
        f->setShouldBeginEditing([this, field] { return !field || textFieldShouldBeginEditing(field); });
        f->setOnBeginEditing([this, field] {
            if (field)
                textFieldDidBeginEditing(field);
        });
        f->setOnEndEditing([this, field] {
            if (field)
                textFieldDidEndEditing(field);
        });
        f->setShouldChange([this, field](const QString&, TextRange range, const QString& replacement) {
            return !field || shouldChangeCharacters(field, range, replacement);
        });
        f->setOnReturn([field] {
            if (field)
                field->endEditing();
        });
    }
    // The list fields show their choice, never a cursor.
    for (WizardTextField* f : {m_bankNameTextField, m_provinceTextField, m_cityTextField})
        f->setReadOnly(true);

    // The button's top is the panel's top (44) plus its seven rows plus a 30-pixel gap.
    m_nextButton = wizard::primaryButton(content, QStringLiteral("提交"),
                                         QRect(10, 44 + rows * wizard::kRowHeight + 30, W - 20, 44));
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });
    // The content is at least as tall as the visible area, so the grey background fills the screen
    // even when the form is short.
    content->resize(W, qMax(m_nextButton->geometry().bottom() + 40, v->height() - top));
    m_scrollView->setWidget(content);
    // Any scroll closes the dropdown, which is placed on the view rather than in the scrolled
    // content and would drift away from its field.
    connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrollViewDidScroll(); });
}

void InterviewStepEightViewController::chooseCardKind(unsigned kind)
{
    // A tap on the kind that is already chosen changes nothing.
    if (m_cardtype == kind)
        return;
    m_cardtype = kind;
    m_bankCardButton->setText(radioText(kBankCardText, kind == 1));
    m_bankCardButton->setStyleSheet(radioStyle(kind == 1));
    m_QDMButton->setText(radioText(kOtherCardText, kind == 2));
    m_QDMButton->setStyleSheet(radioStyle(kind == 2));
}

void InterviewStepEightViewController::bankCardButtonAction() { chooseCardKind(1); }
void InterviewStepEightViewController::QDMButtonAction() { chooseCardKind(2); }

void InterviewStepEightViewController::removeDropdown()
{
    // The dropdown is hidden at once but deleted later, so a callback still on the stack never
    // meets a freed widget.
    if (m_dropdownView) {
        m_dropdownView->hide();
        m_dropdownView->deleteLater();
    }
    m_dropdownView = nullptr;
}

void InterviewStepEightViewController::scrollViewDidScroll() { removeDropdown(); }

void InterviewStepEightViewController::dropdownListWithArray(const QStringList& rows, WizardTextField* field,
                                                             const QString& kind)
{
    // Only one dropdown is open at a time; a new list first closes the old one.
    removeDropdown();
    QPointer<InterviewStepEightViewController> self(this);
    QPointer<WizardTextField> f(field);
    // The pick callback can run after the screen, the field or the record is gone, so it checks
    // all three first.
    m_dropdownView = onboarding::openDropdown(view(), field, rows, kind, [self, f, kind](int index) {
        if (!self || !f || !self->m_registerModel)
            return;
        RegisterModel& r = *self->m_registerModel;
        // Each kind checks the index against its own list before reading from it.
        if (kind == QLatin1String("bank") && index < self->m_bankListArray.size()) {
            const Bank& bank = self->m_bankListArray.at(index);
            f->setText(bank.dict);
            r.setClientName(bank.b2cDictId);
        } else if (kind == QLatin1String("province") && index < self->m_provincialListArray.size()) {
            const Provincial& p = self->m_provincialListArray.at(index);
            f->setText(p.provincialname);
            // A new province clears the city, because city rows are filtered by the province
            // field's text.
            self->m_cityTextField->clear();
            r.setCardProvince(p.provincial);
        } else if (kind == QLatin1String("city") && index < self->m_cityDetailListArray.size()) {
            const City& c = self->m_cityDetailListArray.at(index);
            f->setText(c.cityname);
            r.setCardCity(c.city);
        }
    });
}

bool InterviewStepEightViewController::textFieldShouldBeginEditing(WizardTextField* field)
{
    // Editing ends on every field of the panel, so no keyboard stays up under the list.
    auto endEditing = [this] {
        for (auto* f : m_backView->findChildren<WizardTextField*>())
            f->endEditing();
    };
    if (field == m_bankNameTextField) {
        endEditing();
        QStringList rows;
        for (const Bank& b : m_bankListArray)
            rows << b.dict;
        if (!rows.isEmpty())
            dropdownListWithArray(rows, field, QStringLiteral("bank"));
        return false;
    }
    if (field == m_provinceTextField) {
        endEditing();
        QStringList rows;
        for (const Provincial& p : m_provincialListArray)
            rows << p.provincialname;
        if (!rows.isEmpty())
            dropdownListWithArray(rows, field, QStringLiteral("province"));
        return false;
    }
    if (field == m_cityTextField) {
        endEditing();
        // The filtered list is rebuilt on each tap in step with the rows. If three cities match
        // the province text, rows 0 to 2 map to entries 0 to 2.
        m_cityDetailListArray.clear();
        QStringList rows;
        for (const City& c : m_cityListArray)
            if (c.provincialname == m_provinceTextField->text()) {
                m_cityDetailListArray.append(c);
                rows << c.cityname;
            }
        // With no rows no list opens, and the field still refuses the keyboard.
        if (!rows.isEmpty())
            dropdownListWithArray(rows, field, QStringLiteral("city"));
        return false;
    }
    // Only the three list fields are held back; the other fields take the keyboard.
    return true;
}

void InterviewStepEightViewController::textFieldDidBeginEditing(WizardTextField* field)
{
    if (!m_serve || !m_scrollView)
        return;
    // The height is the field's bottom edge in scroll-area coordinates plus 10. The rest y is the
    // bar height, because the scroll area starts below the bar.
    m_serve->setHeight(field->mapTo(m_scrollView, QPoint(0, field->height())).y() + 10);
    m_serve->setOriginY(NavigationController::kBarHeight);
    m_serve->changeViewFrame();
}

bool InterviewStepEightViewController::shouldChangeCharacters(WizardTextField* field, TextRange range,
                                                             const QString& replacement)
{
    // Only the card-number field filters its input.
    if (field != m_cardNumberTextField)
        return true;
    if (ServeForVCOfTextfield::isUnicharFrom(u'0', u'9', replacement))
        return false;
    if (ServeForVCOfTextfield::isLengthOf(field->text(), range, replacement, 24))
        return false;
    // A space before every fourth digit keeps the number readable: " 6222 0212 ...".
    if (field->text().size() % 5 == 0 && !replacement.isEmpty())
        field->setText(field->text() + QLatin1Char(' '));
    // The edit goes in after the added space. Empty text gets " " and then "6". At " 6222" (five
    // characters) another space is added before the next digit. Deletions never add one.
    return true;
}

void InterviewStepEightViewController::textFieldDidEndEditing(WizardTextField* field)
{
    // Only a card number that isn't empty is checked on leaving the field, and the group spaces
    // are removed first.
    if (field != m_cardNumberTextField || field->text().isEmpty())
        return;
    QString digits = field->text();
    digits.remove(QLatin1Char(' '));
    if (!ServeForVCOfTextfield::validateNumber(digits, QStringLiteral("bankCard")))
        screenAlert(QStringLiteral("请输入正确银行卡号"));
}

// The alert is shown through the shared action object with this screen, and back runs when OK is
// pressed. plainAlert takes no callback.
void InterviewStepEightViewController::screenAlert(const QString& message, std::function<void()> back)
{
    ZUIAction::shareZUIAction()->showAlerWithTitle(kTitle, message, kOk, QString(), std::move(back), {}, this);
}

void InterviewStepEightViewController::plainAlert(const QString& message)
{
    ZUIAction::showAlertWithTitle(kTitle, message, kOk, QString());
}

void InterviewStepEightViewController::nextButtonAction()
{
    // Without a record there is nothing to fill or send.
    if (!m_registerModel)
        return;
    removeDropdown();
    QString digits = m_cardNumberTextField->text();
    digits.remove(QLatin1Char(' '));
    QPointer<WizardTextField> card(m_cardNumberTextField);
    // After a card-number alert the cursor goes back into the card field, if that field still
    // exists.
    auto refocus = [card] {
        if (card)
            card->beginEditing();
    };
    // Emptiness is tested on the raw text and validity on the digits without spaces, so " " alone
    // passes this first check and fails the next.
    if (m_cardNumberTextField->text().isEmpty()) {
        screenAlert(QStringLiteral("请输入银行卡号"), refocus);
        return;
    }
    if (!ServeForVCOfTextfield::validateNumber(digits, QStringLiteral("bankCard"))) {
        screenAlert(QStringLiteral("请输入正确银行卡号"), refocus);
        return;
    }
    if (m_bankNameTextField->text().isEmpty()) {
        plainAlert(QStringLiteral("请选择银行"));
        return;
    }
    if (m_provinceTextField->text().isEmpty()) {
        plainAlert(QStringLiteral("请选择省份"));
        return;
    }
    if (m_cityTextField->text().isEmpty()) {
        plainAlert(QStringLiteral("请选择城市"));
        return;
    }
    if (m_subbranchNameTextField->text().isEmpty()) {
        plainAlert(QStringLiteral("请输入支行名称"));
        return;
    }
    if (m_cardtype != 1 && m_cardtype != 2) {
        plainAlert(QStringLiteral("请选择结算卡类"));
        return;
    }
    RegisterModel& r = *m_registerModel;
    r.setBankCard(digits);
    r.setBranchBankName(m_subbranchNameTextField->text());
    // shopperidp is the logged-in profile's agentid, or empty when there is no profile.
    ShopperinformModel* profile = DefaultMessage::shareDefaultMessage()->shopperinform();
    r.setShopperidp(profile ? profile->agentid() : QString());
    // The card kind only gates the check above; the back end is told "0" for either.
    r.setSettlementtype(QStringLiteral("0"));
    mainNetworking();
}

QList<QPair<QString, QString>> InterviewStepEightViewController::registrationForm(const RegisterModel& r)
{
    // Shop type "1" adds two enterprise fields: licenseNo right after fee, and scompany right
    // after settlementtype.
    const bool enterprise = r.shopperType() == QLatin1String("1");
    QList<QPair<QString, QString>> form{
        {QStringLiteral("tel"), r.tel()},
        {QStringLiteral("cardProvince"), r.cardProvince()},
        {QStringLiteral("cardCity"), r.cardCity()},
        {QStringLiteral("billCity"), r.billCity()},
        {QStringLiteral("shopperType"), r.shopperType()},
        {QStringLiteral("fee"), r.fee()},
    };
    if (enterprise)
        form.append({QStringLiteral("licenseNo"), r.licenseNo()});
    form << QPair<QString, QString>{QStringLiteral("eviceNumber"), r.eviceNumber()}
         << QPair<QString, QString>{QStringLiteral("Name"), r.Name()}
         << QPair<QString, QString>{QStringLiteral("clientName"), r.clientName()}
         << QPair<QString, QString>{QStringLiteral("identityId"), r.identityId()}
         << QPair<QString, QString>{QStringLiteral("industryType"), r.industryType()}
         << QPair<QString, QString>{QStringLiteral("address"), r.address()}
         << QPair<QString, QString>{QStringLiteral("billName"), r.billName()}
         << QPair<QString, QString>{QStringLiteral("shopperLimit"), r.shopperLimit()}
         << QPair<QString, QString>{QStringLiteral("bankCard"), r.bankCard()}
         << QPair<QString, QString>{QStringLiteral("branchBankName"), r.branchBankName()}
         << QPair<QString, QString>{QStringLiteral("shopperidp"), r.shopperidp()}
         << QPair<QString, QString>{QStringLiteral("billProvince"), r.billProvince()}
         << QPair<QString, QString>{QStringLiteral("settlementtype"), r.settlementtype()};
    if (enterprise)
        form.append({QStringLiteral("scompany"), r.scompany()});
    form << QPair<QString, QString>{QStringLiteral("t0type"), r.t0type()}
         << QPair<QString, QString>{QStringLiteral("t1type"), r.t1type()}
         << QPair<QString, QString>{QStringLiteral("t0fixedamount"), r.t0fixedamount()}
         << QPair<QString, QString>{QStringLiteral("t0additionfee"), r.t0additionfee()}
         << QPair<QString, QString>{QStringLiteral("t0topamount"), r.t0topamount()}
         << QPair<QString, QString>{QStringLiteral("t0minamount"), r.t0minamount()}
         << QPair<QString, QString>{QStringLiteral("t0maxamount"), r.t0maxamount()}
         << QPair<QString, QString>{QStringLiteral("t0Fee"), r.T0Fee()}
         << QPair<QString, QString>{QStringLiteral("t1fee"), r.t1fee()}
         << QPair<QString, QString>{QStringLiteral("t1topamount"), r.t1topamount()}
         << QPair<QString, QString>{QStringLiteral("cardType"), r.cardType()};
    return form;
}

void InterviewStepEightViewController::mainNetworking()
{
    FormBody body;
    for (const auto& pair : registrationForm(*m_registerModel))
        body.add(pair.first, pair.second);
    // The encoded body is kept in m_bodyString, where bodyString() can read it.
    m_bodyString = body.encoded();
    ZUIAction::showDarkHUD();
    QPointer<InterviewStepEightViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(wizard::merchantregUrl(), m_bodyString, [self](const QByteArray& reply) {
        // The HUD is dismissed even when the screen is gone, so it never stays on top.
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply);
    });
}

void InterviewStepEightViewController::parseData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    // An empty parse result counts as a failed connection, and no code is read.
    if (r.empty) {
        plainAlert(QStringLiteral("服务器连接失败!!!"));
        return;
    }
    const QString code = json::unchangedText(r.object, QStringLiteral("returnCode"));
    // peertext::shown chooses between the reply's msg and the registration-failed fallback text.
    const QString msg = peertext::shown(json::unchangedText(r.object, QStringLiteral("msg")), QStringLiteral("注册失败"));
    if (code == QLatin1String("0000")) {
        QPointer<InterviewStepEightViewController> self(this);
        // On success the alert's OK returns the navigation stack to its root, which ends the
        // wizard.
        screenAlert(QStringLiteral("注册成功"), [self] {
            if (self && self->navigationController())
                self->navigationController()->popToRootViewControllerAnimated(true);
        });
    } else if (code == QLatin1String("1001")) {
        // Code "8888" shows the reply's message in the screen's alert; any other code shows it in
        // a plain alert.
        screenAlert(QStringLiteral("电话号码已存在"));
    } else if (code == QLatin1String("8888")) {
        screenAlert(msg);
    } else {
        plainAlert(msg);
    }
}
