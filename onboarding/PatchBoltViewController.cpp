/*
 * Drives the correction form for a rejected merchant on top of the registration form it inherits.
 * On load it empties the photograph grid. Once the region lists are in and the shared default
 * message marks the merchant as rejected, it asks for the stored record. A usable reply fills the
 * PatchBoltModel, which loadData copies into the header while locking the fixed fields. On "next"
 * the lighter form checks run, typed values and new picks go into the PatchBoltModel, and only a
 * debit card opens the signature screen with that model shared.
 */
#include "PatchBoltViewController.h"
#include "DefaultMessage.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingRequests.h"
#include "OnboardingText.h"
#include "PatchBoltModel.h"
#include "PopupAction.h"
#include "RegistrationFormViews.h"
#include "RegistrationSignature.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ServeForVCOfTextfield.h"
#include "SignNavController.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

// Declared here and defined in RegisterPhaseTwoViewController.cpp, so both screens log under the
// same category.
Q_DECLARE_LOGGING_CATEGORY(lcOnboarding)

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kWarm = QStringLiteral("温馨提示");
const QString kOk = QStringLiteral("确定");

// Drops the grouping spaces that the form's input filter puts into the identity and card numbers,
// so the record keeps bare digits.
QString withoutSpaces(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char(' '));
    return out;
}

// A field shown but not editable: no touches, no focus, light grey text.
void lock(QLineEdit* f)
{
    // Read-only plus transparent to mouse events means a press never reaches the base eventFilter,
    // so a locked picker field cannot open its dropdown either.
    f->setReadOnly(true);
    f->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    f->setFocusPolicy(Qt::NoFocus);
    f->clearFocus();
    // The grey comes only from swapping that exact colour text in the field's own style sheet; a
    // style sheet without it keeps its colour.
    QString style = f->styleSheet();
    style.replace(QStringLiteral("color:rgb(51,51,51)"), QStringLiteral("color:rgb(170,170,170)"));
    f->setStyleSheet(style);
}

void lock(QPushButton* b)
{
    // With presses passing through, neither individualButtonAction nor enterpriseButtonAction can
    // run from a tap once loadData has set the type.
    b->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    b->setFocusPolicy(Qt::NoFocus);
    // The grey tint of both merchant-type buttons; the chosen one keeps its mark.
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;font-size:15px;color:rgb(155,155,155);"
                                    "text-align:left}"));
}

} // namespace

PatchBoltViewController::PatchBoltViewController(QObject* parent)
    : RegisterPhaseTwoViewController(parent)
{
}

PatchBoltViewController::~PatchBoltViewController() = default;

void PatchBoltViewController::viewDidLoad()
{
    // Created before the base setup, because createUI starts the region lookup whose reply leads
    // to parseGetMerchantMessageData, and that writes into this model.
    m_patchBoltModel = std::make_shared<PatchBoltModel>();
    RegisterPhaseTwoViewController::viewDidLoad();
    // No photograph slot until the stored record says which there are.
    m_titleArray.clear();
    // With zero cells, layoutItems deletes the cells createUI made and puts the footer right under
    // the header.
    m_numberCell = 0;
    layoutItems();
}

// The box's only button pops this screen off the navigation stack; with no navigation controller,
// or once the screen is gone, it just closes.
void PatchBoltViewController::popWithBox(const QString& title, const QString& message)
{
    QPointer<PatchBoltViewController> self(this);
    PopupAction::popupWithTitle(title, message, kOk, QString(),
                                [self] {
                                    if (self && self->navigationController())
                                        self->navigationController()->popViewControllerAnimated(true);
                                },
                                {}, this);
}

void PatchBoltViewController::parseCityAndProvinceData(const QByteArray& body)
{
    // Same test the base's readCityAndProvince makes, so a bad reply stops here with a box that
    // leaves the screen, and the base's own alert is never reached from this path.
    if (body.isEmpty() || !QJsonDocument::fromJson(body).isObject()) {
        popWithBox(kWarm, QStringLiteral("网络异常, 请稍后重试!"));
        return;
    }
    RegisterPhaseTwoViewController::parseCityAndProvinceData(body);
    // The record is asked for only after the lists are stored, so loadData can find the record's
    // province among them; for any other flag the form stays without photograph slots.
    if (DefaultMessage::shareDefaultMessage()->flag() == DefaultMessage::Rejected)
        getMerchantMessageNetworking();
}

// Replaces the base handler entirely. Each failure, whether an unreadable reply, an unsuccessful
// one, or a success without a record, pops the screen, and only a filled model reaches loadData.
void PatchBoltViewController::parseGetMerchantMessageData(const QByteArray& body)
{
    const json::Reply reply = json::parseReply(body);
    if (body.isEmpty() || !reply.ok) {
        popWithBox(kWarm, QStringLiteral("服务器连接失败, 请稍后重试"));
        return;
    }
    if (!reply.succeeded()) {
        popWithBox(kTitle, onboarding::text(reply.object, QStringLiteral("rspMsg")));
        return;
    }
    // A success without a stored record leaves nothing to correct: the form
    // would show and send empty fields.
    if (!m_patchBoltModel->fillFromRecordReply(reply.object)) {
        qCWarning(lcOnboarding) << "stored record reply without a record";
        popWithBox(kWarm, QStringLiteral("未查询到商户资料, 请稍后重试"));
        return;
    }
    loadData();
}

// The slot count is derived as in createUI, but from the record's OPENT0. For example, with five
// titles and an individual type it is four; a record whose MERCHANT_TYPE is not "0" then runs
// enterpriseButtonAction, which raises it to five. The cities are found by comparing the record's
// PROVINCE with each province's code.
void PatchBoltViewController::loadData()
{
    const PatchBoltModel& r = *m_patchBoltModel;
    // Only "0" opens the credit-card slot; empty text or any other value gives 2.
    m_isOpenT0 = r.OPENT0() == QLatin1String("0") ? 1 : 2;
    m_titleArray.clear();
    for (const auto& slot : onboarding::photoSlots(m_isOpenT0 == 1))
        m_titleArray << slot.title;
    // The licence slot shows for an enterprise only; a record read again
    // keeps it for an enterprise already chosen.
    m_numberCell = int(m_titleArray.size()) - (m_merchmentType == 1 ? 0 : 1);
    layoutItems();

    CollectionReusableViewForHeader* h = m_header;
    lock(h->nameTextfield());
    lock(h->IDTextfield());
    h->nameTextfield()->setText(r.NAME());
    h->IDTextfield()->setText(r.ID_NO());
    h->bankNameTextfield()->setText(r.ACCOUNT_BANK_NAME());
    h->bankCardTextfield()->setText(r.ACCOUNT_BANK_NO());
    h->provinceTextfield()->setText(r.SPROVINCE());
    h->cityTextfield()->setText(r.SCITY());
    h->addressTextfield()->setText(r.SADDRESS());
    // Empty text also counts as enterprise here. enterpriseButtonAction returns at once when the
    // type is already 1, so a second load does not add the slot twice.
    if (r.MERCHANT_TYPE() != QLatin1String("0")) {
        enterpriseButtonAction();
        h->merchantNameTextfield()->setText(r.SCOMPANY());
        h->licenseNoTextfield()->setText(r.licenseNo());
    }
    h->industryTextfield()->setText(r.INDUSTRY());
    // Locking comes after the type is applied, because enterpriseButtonAction turns the company
    // fields back on and restyles both buttons.
    lock(h->individualButton());
    lock(h->enterpriseButton());
    lock(h->merchantNameTextfield());
    lock(h->licenseNoTextfield());
    // The province's cities, so that the city can be picked again without
    // picking the province first.
    for (const auto& p : m_provinceArray)
        if (p.provincial == r.PROVINCE())
            getDetailCityArray(p);
}

void PatchBoltViewController::nextButtonAction()
{
    CollectionReusableViewForHeader* h = m_header;
    const QString card = withoutSpaces(h->bankCardTextfield()->text());
    const QString identity = withoutSpaces(h->IDTextfield()->text());
    const bool enterprise = m_merchmentType == 1;
    // false skips the licence-number and photo-count checks: only photographs retaken here are
    // sent, so an empty photo list passes.
    if (!formChecksPass(false))
        return;
    PatchBoltModel& r = *m_patchBoltModel;
    r.setNAME(h->nameTextfield()->text());
    r.setID_NO(identity);
    r.setACCOUNT_BANK_NO(card);
    r.setSADDRESS(h->addressTextfield()->text());
    r.setMERCHANT_TYPE(enterprise ? QStringLiteral("1") : QStringLiteral("0"));
    r.setSCOMPANY(enterprise ? h->merchantNameTextfield()->text() : QString());
    r.setImageArray(m_imagesArray);
    takeOverPicks();
    validateBankCardNetworking();
}

// What the merchant picked anew on the form: the pickers and the place write
// into the form's own record; a value there replaces the stored one.
void PatchBoltViewController::takeOverPicks()
{
    // The form's own RegisterModel is made fresh in createUI, so it holds only what was picked on
    // this visit; empty means "not picked" and the stored value stays.
    const RegisterModel& picked = *m_registerModel;
    PatchBoltModel& r = *m_patchBoltModel;
    if (!picked.Province().isEmpty())
        r.setPROVINCE(picked.Province());
    if (!picked.City().isEmpty())
        r.setCITY(picked.City());
    if (!picked.industryType().isEmpty())
        r.setINDUSTRY(picked.industryType());
    // The bank list writes all four bank values at once, so the branch name alone decides whether
    // to take them.
    if (!picked.branchBankName().isEmpty()) {
        r.setACCOUNT_BANK_DICTVAL(picked.bankName());
        r.setACCOUNT_BANK_NAME(picked.branchBankName());
        r.setACCOUNT_BANK_PROV_CODE(picked.cardProvince());
        r.setACCOUNT_BANK_CITY_CODE(picked.cardCity());
    }
    if (!picked.latitude().isEmpty()) {
        r.setLatitude(picked.latitude());
        r.setLongitude(picked.longitude());
    }
    if (!picked.currentLocation().isEmpty())
        r.setCurrentLocation(picked.currentLocation());
}

void PatchBoltViewController::validateBankCardNetworking()
{
    ZUIAction::showDarkHUD();
    QPointer<PatchBoltViewController> self(this);
    // The card number comes from the PatchBoltModel that nextButtonAction just filled, not from
    // the base record, which this screen never fills.
    Networking::networkingWithHttpOfGetTo(onboarding::cardBinUrl(m_patchBoltModel->ACCOUNT_BANK_NO()), [self](const QByteArray& body) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseValidateBankCardNetworkBackData(body);
    });
}

void PatchBoltViewController::parseValidateBankCardNetworkBackData(const QByteArray& body)
{
    // Same reading as the base, but a debit card goes straight to the signature, without the
    // base's identity check through networking().
    switch (readCardCheck(body)) {
    case CardCheck::NoReply:
        alert(kWarm, QStringLiteral("网络异常, 请稍后重试"));
        return;
    case CardCheck::UnknownCard:
        alert(kWarm, QStringLiteral("未知类型卡，请换卡重试"));
        return;
    case CardCheck::NotDebit:
        alert(kWarm, QStringLiteral("信用卡认证不通过"));
        return;
    case CardCheck::Debit:
        presentSignature();
        return;
    }
}

void PatchBoltViewController::presentSignature()
{
    ViewController* sign = kSignature.createOrStandIn(QStringLiteral("签名确认"));
    QPointer<PatchBoltViewController> self(this);
    // A screen of another type gets no model and no completion handler, yet it is still presented
    // below.
    if (auto* screen = dynamic_cast<RegistrationSignatureScreen*>(sign)) {
        screen->setPatchBoltModel(m_patchBoltModel);
        screen->complete([self](const QString& result) {
            if (!self)
                return;
            if (result != QLatin1String("success")) {
                // The signature screen keeps a refused correction to itself and
                // reports only success; any other result closes it, the form as it was.
                self->dismissViewControllerAnimated(true);
                return;
            }
            ViewController* next = kReviewUnderWay.createOrStandIn(QStringLiteral("审核结果"));
            dynamic_cast<ReviewResultScreen*>(next)->setLayer_back(1);
            if (auto* nav = self->navigationController())
                nav->pushViewController(next, true);
            else
                delete next;
        });
    }
    presentViewController(new SignNavController(sign), true);
}
