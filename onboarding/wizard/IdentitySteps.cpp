/*
 * Implements the identity form for two variants that share a base class. The base builds the name
 * and identity rows, lets the subclass add rows through addEnterpriseRows, rowCount and
 * licenceField, and routes every field's callbacks back to itself. nextButtonAction checks the
 * inputs in order, writes them into the shared RegisterModel, and then networking posts the
 * identity number. parseData then either pushes the photo step with the same record or shows an
 * alert. setRegisterModel must be called first: nextButtonAction does nothing without a record,
 * and the enterprise form reads the shopper type while building its rows.
 */
#include "IdentitySteps.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PeerText.h"
#include "WizardViews.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// Alert texts shared by both variants and by the end-of-editing checks.
const QString kTitle = QStringLiteral("提示");
const QString kOk = QStringLiteral("确定");
const QString kBadIdentity = QStringLiteral("请输入正确的身份证号码(如果有X, 请使用大写)");
const QString kBadLicence = QStringLiteral("请输入正确企业执照");
} // namespace

IdentityStepViewController::IdentityStepViewController(QObject* parent)
    : ViewController(parent)
{
}

void IdentityStepViewController::viewWillAppear(bool)
{
    wizard::blueBar(this);
    // The helper is fetched and started on each appearance. m_content is null until createUI has
    // run.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(m_content);
}

void IdentityStepViewController::viewDidLoad()
{
    createUI();
}

void IdentityStepViewController::createUI()
{
    setTitle(QStringLiteral("登记商户信息"));
    wizard::blueBar(this);
    QWidget* v = view();
    wizard::paint(v, QColor(240, 240, 240));
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    m_content = new QWidget(v);
    m_content->setGeometry(0, top, W, v->height() - top);
    auto* hint = wizard::label(m_content, QStringLiteral("请填写与证件一致的信息"), 14, QColor(110, 110, 110));
    hint->setGeometry(15, 10, W - 30, 30);
    // The panel's height follows rowCount(): two rows for the individual form, four for the
    // enterprise form.
    m_backView = wizard::panel(m_content, QRect(10, 44, W - 20, rowCount() * wizard::kRowHeight));
    // The last argument is rowCount()==1 here and rowCount()==2 for the next row, so it is true
    // only for the identity row of the two-row form.
    m_nameTextField = wizard::fieldRow(m_backView, 0, QStringLiteral("姓名"), QStringLiteral("请输入法人姓名"), rowCount() == 1);
    m_nameTextField->setObjectName(QStringLiteral("nameTextField"));
    m_IDTextField = wizard::fieldRow(m_backView, wizard::kRowHeight, QStringLiteral("身份证号"), QStringLiteral("请输入身份证号码"),
                                     rowCount() == 2);
    m_IDTextField->setObjectName(QStringLiteral("IDTextField"));
    // Subclass rows start under the two base rows; the base class adds none.
    addEnterpriseRows(m_backView, 2 * wizard::kRowHeight);
    // Runs after every row exists, so enterprise fields are wired too.
    for (auto* f : m_backView->findChildren<WizardTextField*>())
        wireField(f);
    // The button sits 30 pixels below the panel, whatever its height.
    m_nextButton = wizard::primaryButton(m_content, QStringLiteral("下一步"),
                                         QRect(10, 44 + rowCount() * wizard::kRowHeight + 30, W - 20, 44));
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });
}

void IdentityStepViewController::wireField(WizardTextField* field)
{
    // The callbacks guard the field through a QPointer. Once the field is gone, edits are allowed
    // and the other callbacks do nothing.
    QPointer<WizardTextField> f(field);
    field->setShouldChange([this, f](const QString&, TextRange range, const QString& replacement) {
        return f ? shouldChangeCharacters(f, range, replacement) : true;
    });
    field->setOnBeginEditing([this, f] {
        if (f)
            textFieldDidBeginEditing(f);
    });
    field->setOnEndEditing([this, f] {
        if (f)
            textFieldDidEndEditing(f);
    });
    field->setOnReturn([this, f] {
        if (f)
            textFieldShouldReturn(f);
    });
}

QString IdentityStepViewController::normalisedIdentity(const QString& text)
{
    // Only a trailing lower-case x changes: "123x" becomes "123X", while other text is returned as
    // is.
    if (text.endsWith(QLatin1Char('x')))
        return text.left(text.size() - 1) + QLatin1Char('X');
    return text;
}

void IdentityStepViewController::screenAlert(const QString& message, WizardTextField* refocus)
{
    QPointer<WizardTextField> f(refocus);
    std::function<void()> back;
    // With a field to refocus, pressing OK starts editing that field again, if it still exists.
    if (refocus)
        back = [f] {
            if (f)
                f->beginEditing();
        };
    ZUIAction::shareZUIAction()->showAlerWithTitle(kTitle, message, kOk, QString(), back, {}, this);
}

void IdentityStepViewController::plainAlert(const QString& message)
{
    ZUIAction::showAlertWithTitle(kTitle, message, kOk, QString());
}

void IdentityStepViewController::nextButtonAction()
{
    // Without a record the button does nothing and shows no alert.
    if (!m_registerModel)
        return;
    // The checks run in order: name, empty identity number, identity format, then the subclass
    // checks. The first failure alerts and stops.
    if (m_nameTextField->text().isEmpty()) {
        plainAlert(QStringLiteral("请输入姓名"));
        return;
    }
    const QString id = m_IDTextField->text();
    if (id.isEmpty()) {
        plainAlert(QStringLiteral("请输入身份证号码"));
        return;
    }
    if (!ServeForVCOfTextfield::validateNumber(id, QStringLiteral("identity"))) {
        screenAlert(kBadIdentity);
        return;
    }
    if (!checkEnterprise())
        return;
    // The back end keeps the check letter in upper case: a lower-case "x" would
    // pass here and be refused or stored as another number there.
    const QString normalised = normalisedIdentity(id);
    // The field is rewritten only when normalisation changed something.
    if (normalised != id)
        m_IDTextField->setText(normalised);
    // The record is filled before the server check, so it keeps these values even if that check
    // fails.
    m_registerModel->setName(m_nameTextField->text());
    m_registerModel->setIdentityId(normalised);
    fillEnterprise();
    networking();
}

void IdentityStepViewController::networking()
{
    ZUIAction::showDarkHUD();
    FormBody body;
    // networking is public and may run without a record, in which case an empty identity number is
    // sent.
    body.add(QStringLiteral("identityId"), m_registerModel ? m_registerModel->identityId() : QString());
    QPointer<IdentityStepViewController> self(this);
    // The HUD is dismissed whatever happens. The reply is dropped if this controller no longer
    // exists.
    Networking::networkingWithHTTPOfPostTo(wizard::ajaxsidUrl(), body.encoded(), [self](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply);
    });
}

void IdentityStepViewController::parseData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    // An empty or unparsable reply gets the network alert.
    if (r.empty || !r.ok) {
        screenAlert(QStringLiteral("网络异常, 请稍后重试!"));
        return;
    }
    const QString code = json::unchangedText(r.object, QStringLiteral("returnCode"));
    // "0000" passes the same shared record to the photo step, and "1111" shows the
    // already-registered alert. Any other code shows the text peertext::shown makes from the
    // reply's msg and the default text.
    if (code == QLatin1String("0000"))
        wizard::pushStep(this, wizard::kPhotographs, m_registerModel);
    else if (code == QLatin1String("1111"))
        screenAlert(QStringLiteral("该身份证号码被注册过"));
    else
        screenAlert(peertext::shown(json::unchangedText(r.object, QStringLiteral("msg")), QStringLiteral("身份证号码校验失败")));
}

bool IdentityStepViewController::shouldChangeCharacters(WizardTextField* field, TextRange range, const QString& replacement)
{
    // Identity and licence fields are capped at 18 characters; an edit is refused when isLengthOf
    // returns true. The null check matters because licenceField() is null in the individual form,
    // so a null field would otherwise match it.
    if (field == m_IDTextField || (field && field == licenceField()))
        return !ServeForVCOfTextfield::isLengthOf(field->text(), range, replacement, 18);
    return true;
}

void IdentityStepViewController::textFieldDidBeginEditing(WizardTextField* field)
{
    if (!m_serve || !m_content)
        return;
    // The height passed is the field's bottom edge in m_content coordinates plus 10: a field
    // ending at 200 gives 210.
    m_serve->setHeight(field->mapTo(m_content, QPoint(0, field->height())).y() + 10);
    m_serve->setOriginY(NavigationController::kBarHeight);
    m_serve->changeViewFrame();
}

void IdentityStepViewController::textFieldDidEndEditing(WizardTextField* field)
{
    const QString text = field->text();
    // Empty fields are not checked on leaving; nextButtonAction reports them.
    if (text.isEmpty())
        return;
    // A bad value is reported when editing ends, and the alert puts the focus back on the
    // offending field.
    if (field == m_IDTextField && !ServeForVCOfTextfield::validateNumber(text, QStringLiteral("identity")))
        screenAlert(kBadIdentity, m_IDTextField);
    else if (field == licenceField() && !ServeForVCOfTextfield::validateNumber(text, QStringLiteral("license")))
        screenAlert(kBadLicence, field);
}

IndividualViewController::IndividualViewController(QObject* parent)
    : IdentityStepViewController(parent)
{
}

void IndividualViewController::textFieldShouldReturn(WizardTextField* field)
{
    // Return in the name field moves to the identity field; in any other field it ends editing.
    if (field == m_nameTextField)
        m_IDTextField->beginEditing();
    else
        field->endEditing();
}

InterviewStepThreeViewController::InterviewStepThreeViewController(QObject* parent)
    : IdentityStepViewController(parent)
{
}

void InterviewStepThreeViewController::addEnterpriseRows(QWidget* panel, int y)
{
    m_enterpriseNameTextfield = wizard::fieldRow(panel, y, QStringLiteral("企业名称"), QStringLiteral("请输入企业名称"));
    m_enterpriseNameTextfield->setObjectName(QStringLiteral("enterpriseNameTextfield"));
    // The licence row is the panel's last, so it gets true as its last argument.
    m_licenseTextField = wizard::fieldRow(panel, y + wizard::kRowHeight, QStringLiteral("营业执照号"), QString(), true);
    m_licenseTextField->setObjectName(QStringLiteral("licenseTextField"));
    // Opened for an individual (the wizard does not), the licence is not asked for.
    const bool individual = m_registerModel && m_registerModel->shopperType() == QLatin1String("0");
    m_licenseTextField->setEnabled(!individual);
    m_licenseTextField->setPlaceholderText(individual ? QStringLiteral("个人申请无需填写") : QStringLiteral("请输入企业执照编号"));
}

bool InterviewStepThreeViewController::checkEnterprise()
{
    // Checks run in order: name, empty licence, licence format; the first failure alerts and
    // returns false.
    if (m_enterpriseNameTextfield->text().isEmpty()) {
        plainAlert(QStringLiteral("请输入企业名称"));
        return false;
    }
    const QString licence = m_licenseTextField->text();
    if (licence.isEmpty()) {
        plainAlert(QStringLiteral("请输入企业执照标号"));
        return false;
    }
    if (!ServeForVCOfTextfield::validateNumber(licence, QStringLiteral("license"))) {
        screenAlert(kBadLicence);
        return false;
    }
    return true;
}

void InterviewStepThreeViewController::fillEnterprise()
{
    // Called only after checkEnterprise has passed.
    m_registerModel->setScompany(m_enterpriseNameTextfield->text());
    m_registerModel->setLicenseNo(m_licenseTextField->text());
}

void InterviewStepThreeViewController::textFieldShouldReturn(WizardTextField* field)
{
    // Return moves from name to identity only when a name is entered. From identity it moves to
    // the enterprise name only for shopper type "1" and a valid number, and from the enterprise
    // name to the licence. Anything else ends editing.
    if (field == m_nameTextField && !field->text().isEmpty())
        m_IDTextField->beginEditing();
    else if (field == m_IDTextField && m_registerModel && m_registerModel->shopperType() == QLatin1String("1")
             && ServeForVCOfTextfield::validateNumber(field->text(), QStringLiteral("identity")))
        m_enterpriseNameTextfield->beginEditing();
    else if (field == m_enterpriseNameTextfield)
        m_licenseTextField->beginEditing();
    else
        field->endEditing();
}
