/*
 * Runs the real-name registration form: a scroll area holding a header of text fields, a
 * two-column grid of photograph cells and a footer with the place and the "next" button. createUI
 * builds it, asks for a position fix and loads the province and city lists. Field taps open
 * dropdowns, the bank list or an enlarged echo, and cells open the camera. "Next" checks the form,
 * copies it into the shared RegisterModel, checks the card kind, checks the identity number with
 * the back end, then presents the signature screen. Every network callback holds a QPointer and
 * does nothing once the screen is gone.
 */
#include "RegisterPhaseTwoViewController.h"
#include "BankListViewController.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "DropdownListView.h"
#include "FilteredField.h"
#include "FormBody.h"
#include "ImagePickerController.h"
#include "JsonText.h"
#include "LocationUtil.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingArtwork.h"
#include "OnboardingRequests.h"
#include "OnboardingText.h"
#include "PeerValue.h"
#include "PickerDropdown.h"
#include "PopupAction.h"
#include "RegistrationFormViews.h"
#include "RegistrationSignature.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignNavController.h"
#include "ZUIAction.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

// The category is also declared and used by the rejected-merchant screen.
Q_LOGGING_CATEGORY(lcOnboarding, "pos.onboarding")

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kWarm = QStringLiteral("温馨提示");
const QString kOk = QStringLiteral("确定");

QString withoutSpaces(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char(' '));
    return out;
}

// Both buttons are restyled on each switch: the chosen one gets black text and the filled icon,
// the other grey text and the empty icon.
void styleTypeButton(QPushButton* b, bool chosen)
{
    b->setIcon(QIcon(OnboardingArtwork::image(chosen ? QStringLiteral("实名认证_选中") : QStringLiteral("实名认证_空"), QSize(16, 16))));
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;font-size:15px;color:%1;text-align:left}")
                         .arg(chosen ? QStringLiteral("black") : QColor(155, 155, 155).name()));
}

// Turning a field off also drops its focus, so typing in it stops at once; the read-only flag is
// left as it is.
void setInteraction(QLineEdit* f, bool on)
{
    f->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    f->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (!on)
        f->clearFocus();
}
} // namespace

RegisterPhaseTwoViewController::RegisterPhaseTwoViewController(QObject* parent)
    : ViewController(parent)
{
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    setTitle(QStringLiteral("实名认证"));
}

RegisterPhaseTwoViewController::~RegisterPhaseTwoViewController() = default;

void RegisterPhaseTwoViewController::viewDidLoad()
{
    createUI();
}

// m_serve is what liftFor moves the content through; until this runs, liftFor does nothing.
void RegisterPhaseTwoViewController::viewWillAppear(bool)
{
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false);
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(m_content);
}

// Passing true restarts a fix whenever the footer is visible, even if it was visible before
// leaving.
void RegisterPhaseTwoViewController::viewDidAppear(bool)
{
    // Back from another screen with the footer showing: the place is asked
    // for again, so a failed fix can be mended without leaving the form.
    noteFooterInView(true);
}

void RegisterPhaseTwoViewController::createUI()
{
    setTitle(QStringLiteral("实名认证"));
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // The rejection reason shows only for a rejected merchant; otherwise its height is 0 and the
    // header keeps its base height.
    m_reason = dm->flag() == DefaultMessage::Rejected ? dm->rspMsg() : QString();
    m_reasonLabelHeight = m_reason.isEmpty() ? 0 : CollectionReusableViewForHeader::heightOfWith(m_reason);
    m_reasonColor = Qt::red;

    QWidget* v = view();
    v->setObjectName(QStringLiteral("registerView"));
    v->setStyleSheet(QStringLiteral("#registerView{background: white;}"));
    m_content = new QWidget(v);
    m_content->setObjectName(QStringLiteral("registerContent"));
    // The content sits under the navigation bar and takes the rest of the view's height.
    m_content->setGeometry(0, NavigationController::kBarHeight, v->width(), v->height() - NavigationController::kBarHeight);
    m_collectionView = new QScrollArea(m_content);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setGeometry(m_content->rect());
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, so m_items keeps the size layoutItems gives it; the scroll bars are hidden
    // but wheel and touch scrolling still work.
    m_collectionView->setWidgetResizable(false);
    m_items = new QWidget;
    m_items->setObjectName(QStringLiteral("collectionItems"));
    m_items->setStyleSheet(QStringLiteral("#collectionItems{background: white;}"));
    m_collectionView->setWidget(m_items);
    // Any scroll ends editing and closes an open dropdown. It also starts a fix when the footer
    // has just come into view.
    connect(m_collectionView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (QWidget* f = view()->focusWidget())
            f->clearFocus();
        removeDropdown();
        noteFooterInView(false);
    });

    // The slotList: the credit-card slot only with same-day withdrawal open; the
    // licence slot, the last title, only for an enterprise.
    ShopperinformModel* profile = dm->shopperinform();
    // && binds before ?:, so a missing profile also gives 2, the case without the credit-card
    // slot.
    m_isOpenT0 = profile && profile->openT0() == QLatin1String("0") ? 1 : 2;
    m_titleArray.clear();
    for (const auto& slot : onboarding::photoSlots(m_isOpenT0 == 1))
        m_titleArray << slot.title;
    // One less than the titles, because the type starts as individual below and the licence slot
    // is the last title.
    m_numberCell = int(m_titleArray.size()) - 1;

    m_imagesArray.clear();
    m_merchmentType = 0;
    m_provinceArray.clear();
    m_cityArray.clear();
    m_detailCityArray.clear();
    m_registerModel = std::make_shared<RegisterModel>();

    const int W = v->width();
    // The header and footer must exist before wireHeader and layoutItems, which read and move
    // them.
    m_header = new CollectionReusableViewForHeader(QRect(0, 0, W, 631 + int(m_reasonLabelHeight + m_warningLabelHeight)), m_items);
    m_header->setReason(m_reason, m_reasonColor, m_reasonLabelHeight);
    m_footer = new CollectionReusableViewForFooter(QRect(0, 0, W, CollectionReusableViewForFooter::kHeight), m_items);
    wireHeader();
    connect(m_footer->nextButton(), &QPushButton::clicked, this, [this] { nextButtonAction(); });
    layoutItems();
    startUpdatingLocation();
    // Both start at once. Each reply may arrive after the form is shown and is handled by the
    // virtual parse step, so a subclass sees it too.
    getCityAndProvinceNetworking();
}

void RegisterPhaseTwoViewController::wireHeader()
{
    connect(m_header->individualButton(), &QPushButton::clicked, this, [this] { individualButtonAction(); });
    connect(m_header->enterpriseButton(), &QPushButton::clicked, this, [this] { enterpriseButtonAction(); });
    const QList<QLineEdit*> fields = {m_header->nameTextfield(), m_header->IDTextfield(), m_header->bankNameTextfield(),
                                      m_header->bankCardTextfield(), m_header->provinceTextfield(), m_header->cityTextfield(),
                                      m_header->addressTextfield(), m_header->industryTextfield(),
                                      m_header->merchantNameTextfield(), m_header->licenseNoTextfield()};
    // The filter sends presses and focus on every one of the ten fields through
    // textFieldShouldBeginEditing, which decides whether a field is typed into or opens a picker.
    for (QLineEdit* f : fields)
        f->installEventFilter(this);
    // Every edit of a typed field (keys, paste, input method, drop) meets the form's filter.
    for (FilteredField* f : m_header->typedFields()) {
        f->setShouldChange([this, f](const QString&, TextRange range, const QString& replacement) {
            return shouldChangeCharacters(f, range, replacement);
        });
        f->setOnReturn([this, f] { textFieldShouldReturn(f); });
    }
    // The type is always 0 right after createUI, so the company name and licence number start
    // untouchable until enterprise is chosen.
    if (m_merchmentType == 0) {
        setInteraction(m_header->merchantNameTextfield(), false);
        setInteraction(m_header->licenseNoTextfield(), false);
    }
}

// Cells are rebuilt from scratch, two per row. For example, with W 360 each cell is 160 wide and
// 150 high, the second column starts at x 190, and row r sits at y header plus 10 plus (r/2)*160.
// With five cells there are three rows, so the footer lands at header plus 490.
void RegisterPhaseTwoViewController::layoutItems()
{
    const int W = view()->width();
    const int headerH = m_header->height();
    const int w = (W - 40) / 2;
    const int h = w - 10;
    qDeleteAll(m_cells);
    m_cells.clear();
    for (int r = 0; r < m_numberCell; ++r) {
        const int x = r % 2 == 0 ? 10 : W - 10 - w;
        const int y = headerH + 10 + (r / 2) * (h + 10);
        auto* cell = new ImagePickerCollectionViewCell(QRect(x, y, w, h), m_items);
        cell->setObjectName(QStringLiteral("collectionCell%1").arg(r));
        connect(cell, &ImagePickerCollectionViewCell::tapped, this, [this, r] { didSelectItem(r); });
        cell->show();
        m_cells.append(cell);
        // Rebuilt cells get their photograph back from m_imagesArray by slot index, so relayouts
        // lose no picture.
        reloadItem(r);
    }
    const int rows = (m_numberCell + 1) / 2;
    const int footerY = headerH + 10 + rows * (h + 10);
    m_footer->move(0, footerY);
    m_items->resize(W, footerY + m_footer->height());
    // A relayout can move the footer into view, which starts a fix.
    noteFooterInView(false);
}

bool RegisterPhaseTwoViewController::footerInView() const
{
    if (!m_footer || !m_collectionView)
        return false;
    // The visible part of m_items is the viewport's size placed at the scroll offset; the footer's
    // geometry is in the same coordinates.
    const QRect visible(QPoint(0, m_collectionView->verticalScrollBar()->value()), m_collectionView->viewport()->size());
    return visible.intersects(m_footer->geometry());
}

void RegisterPhaseTwoViewController::noteFooterInView(bool shownAgain)
{
    const bool inView = footerInView();
    // A fix starts when the footer enters view, or on a return to the screen with it visible;
    // staying in view while scrolling asks nothing.
    if (inView && (shownAgain || !m_footerInView))
        startUpdatingLocation();
    m_footerInView = inView;
}

QImage RegisterPhaseTwoViewController::placeholderFor(int row) const
{
    const QList<onboarding::PhotoSlot> slotList = onboarding::photoSlots(m_isOpenT0 == 1);
    // A row past the slot list falls back to a fixed artwork name, and a row without a cell to a
    // 160 by 120 size.
    const QString name = row >= 0 && row < slotList.size() ? slotList.at(row).placeholder : QStringLiteral("执照");
    const QSize size = m_cells.value(row) ? m_cells.value(row)->photoView()->size() : QSize(160, 120);
    return OnboardingArtwork::image(name, size).toImage();
}

void RegisterPhaseTwoViewController::reloadItem(int row)
{
    ImagePickerCollectionViewCell* cell = m_cells.value(row);
    if (!cell)
        return;
    cell->titleLabel()->setText(m_titleArray.value(row));
    QImage image = placeholderFor(row);
    // Any stored photograph for the slot replaces the placeholder;
    // imagePickerDidFinishPickingImage keeps at most one per index.
    for (const auto& m : m_imagesArray)
        if (m.index == row)
            image = m.realityImage;
    cell->photoView()->setPixmap(QPixmap::fromImage(image));
}

// ---- region lookup ----

void RegisterPhaseTwoViewController::getCityAndProvinceNetworking()
{
    // The HUD is dismissed after parsing and even when the screen is gone; parsing goes through
    // the virtual method, so the subclass's stricter version runs where there is one.
    ZUIAction::showDarkHUD();
    QPointer<RegisterPhaseTwoViewController> self(this);
    Networking::networkingWithHttpOfGetTo(onboarding::findparamUrl(), [self](const QByteArray& body) {
        if (self)
            self->parseCityAndProvinceData(body);
        ZUIAction::dismissHUD();
    });
}

void RegisterPhaseTwoViewController::parseCityAndProvinceData(const QByteArray& body)
{
    QList<Provincial> provinces;
    QList<City> cities;
    // An empty reply, or one that is not the parameter object, is a network failure.
    if (!readCityAndProvince(body, &provinces, &cities)) {
        alert(kWarm, QStringLiteral("网络异常, 请稍后重试!"));
        return;
    }
    // Each lookup replaces the lists, so a repeated one adds no duplicates.
    m_provinceArray = provinces;
    m_cityArray = cities;
}

bool RegisterPhaseTwoViewController::readCityAndProvince(const QByteArray& body, QList<Provincial>* provinces,
                                                         QList<City>* cities)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // Only an empty or non-object body fails. A reply without either array still succeeds with
    // empty lists, and an empty province list makes the next bank or province tap ask again.
    if (body.isEmpty() || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    for (const auto& v : o.value(QStringLiteral("ProvincialList")).toArray()) {
        const QJsonObject p = v.toObject();
        provinces->append({onboarding::text(p, QStringLiteral("provincial")), onboarding::text(p, QStringLiteral("provincialname"))});
    }
    for (const auto& v : o.value(QStringLiteral("cityList")).toArray()) {
        const QJsonObject c = v.toObject();
        cities->append({onboarding::text(c, QStringLiteral("areaid")), onboarding::text(c, QStringLiteral("city")),
                        onboarding::text(c, QStringLiteral("cityname")), onboarding::text(c, QStringLiteral("provincial")),
                        onboarding::text(c, QStringLiteral("provincialname"))});
    }
    return true;
}

QList<City> RegisterPhaseTwoViewController::getDetailCityArray(const Provincial& province)
{
    // The list is replaced on each call, so picking another province drops the previous cities. A
    // province with no matching name leaves it empty, and the city dropdown then shows nothing.
    m_detailCityArray.clear();
    for (const auto& c : m_cityArray)
        if (c.provincialname == province.provincialname)
            m_detailCityArray.append(c);
    return m_detailCityArray;
}

// ---- "下一步" ----

bool RegisterPhaseTwoViewController::formChecksPass(bool withLicenseAndPhotos)
{
    // The checks run in order and the first failing one alerts with its message and stops. For
    // example, an enterprise with every field filled but three photographs for five slots gets the
    // photograph message. false skips the licence number and photo count.
    const QString card = withoutSpaces(m_header->bankCardTextfield()->text());
    const QString identity = withoutSpaces(m_header->IDTextfield()->text());
    const bool enterprise = m_merchmentType == 1;
    struct Check {
        bool passes;
        const char* message;
    };
    const Check checks[] = {
        {!m_header->nameTextfield()->text().isEmpty(), "请输入姓名"},
        {ServeForVCOfTextfield::validateNumber(identity, QStringLiteral("identity")), "请输入正确的身份证信息"},
        {!m_header->bankNameTextfield()->text().isEmpty(), "请选择对应开户行"},
        {ServeForVCOfTextfield::validateNumber(card, QStringLiteral("bankCard")), "请正确输入结算银行卡号"},
        {!m_header->provinceTextfield()->text().isEmpty(), "请选择省份"},
        {!m_header->cityTextfield()->text().isEmpty(), "请选择城市"},
        {!m_header->addressTextfield()->text().isEmpty(), "请输入商户的经营地址"},
        {!m_header->industryTextfield()->text().isEmpty(), "请选择行业"},
        {!enterprise || !m_header->merchantNameTextfield()->text().isEmpty(), "请输入申报商户全称信息"},
        {!withLicenseAndPhotos || !enterprise
             || ServeForVCOfTextfield::validateNumber(m_header->licenseNoTextfield()->text(), QStringLiteral("license")),
         "请输入正确的企业执照编号"},
        {!m_footer->locationLabel()->text().isEmpty(), "定位失败, 请检查系统设置"},
        {!withLicenseAndPhotos || m_imagesArray.size() >= m_numberCell, "请继续添加照片"},
    };
    for (const Check& c : checks) {
        if (!c.passes) {
            alert(kTitle, QString::fromUtf8(c.message));
            return false;
        }
    }
    return true;
}

void RegisterPhaseTwoViewController::nextButtonAction()
{
    // Order matters: the record is filled only from a form that passed, and the card check reads
    // the card number from that record.
    if (!formChecksPass(true))
        return;
    fillRecord();
    validateBankCardNetworking();
}

void RegisterPhaseTwoViewController::fillRecord()
{
    RegisterModel& r = *m_registerModel;
    r.setName(m_header->nameTextfield()->text());
    r.setIdentityId(withoutSpaces(m_header->IDTextfield()->text()));
    r.setBankCard(withoutSpaces(m_header->bankCardTextfield()->text()));
    r.setAddress(m_header->addressTextfield()->text());
    // An individual leaves scompany and licenseNo untouched here; individualButtonAction has
    // already cleared them.
    if (m_merchmentType == 1) {
        r.setShopperType(QStringLiteral("1"));
        r.setScompany(m_header->merchantNameTextfield()->text());
        r.setLicenseNo(m_header->licenseNoTextfield()->text());
    } else {
        r.setShopperType(QStringLiteral("0"));
    }
    r.setImageArray(m_imagesArray);
    const ShopperinformModel* p = DefaultMessage::shareDefaultMessage()->shopperinform();
    // Reads one profile field through a member pointer, giving empty text when there is no
    // profile.
    const auto from = [p](const QString& (ShopperinformModel::*get)() const) { return p ? (p->*get)() : QString(); };
    // No fee schedule offered: the fee and its cap stay empty.
    const QJsonObject first = p && !p->feelist().isEmpty() ? p->feelist().first().toObject() : QJsonObject();
    // Province, city, industry, bank and place are not set here: the pickers and the location code
    // write them into this record directly.
    r.setFee(onboarding::text(first, QStringLiteral("FEE")));
    r.setTopamount(onboarding::text(first, QStringLiteral("TOP_AMOUNT")));
    r.setT0Fee(from(&ShopperinformModel::t0Fee));
    r.setShopperLimit(from(&ShopperinformModel::shopperLimit));
    r.setT0type(from(&ShopperinformModel::t0Type));
    r.setT1type(from(&ShopperinformModel::t1Type));
    r.setT0additionfee(from(&ShopperinformModel::t0additionfee));
    r.setT0topamount(from(&ShopperinformModel::t0topamount));
    r.setT0minamount(from(&ShopperinformModel::t0minamount));
    r.setT0maxamount(from(&ShopperinformModel::t0maxamount));
    r.setT0fixedamount(from(&ShopperinformModel::t0fixedamount));
    r.setT1fee(from(&ShopperinformModel::t1fee));
    r.setT1topamount(from(&ShopperinformModel::t1topamount));
    r.setCardType(from(&ShopperinformModel::cardType));
    r.setShopperidp(from(&ShopperinformModel::agentid));
    qCDebug(lcOnboarding).noquote() << "registration record" << r.description();
}

void RegisterPhaseTwoViewController::validateBankCardNetworking()
{
    ZUIAction::showDarkHUD();
    QPointer<RegisterPhaseTwoViewController> self(this);
    // The number comes from the record fillRecord just wrote, spaces already removed.
    const QString url = onboarding::cardBinUrl(m_registerModel->bankCard());
    Networking::networkingWithHttpOfGetTo(url, [self](const QByteArray& body) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseValidateBankCardNetworkBackData(body);
    });
}

void RegisterPhaseTwoViewController::parseValidateBankCardNetworkBackData(const QByteArray& body)
{
    switch (readCardCheck(body)) {
    case CardCheck::NoReply:
        alert(kWarm, QStringLiteral("网络异常, 请稍后重试"));
        return;
    case CardCheck::UnknownCard:
        alert(kWarm, QStringLiteral("未知类型卡，请换卡重试"));
        return;
    case CardCheck::Debit:
        // A debit card goes on to the identity check before the signature screen.
        networking();
        return;
    case CardCheck::NotDebit:
        alert(kWarm, QStringLiteral("信用卡认证不通过"));
        return;
    }
}

RegisterPhaseTwoViewController::CardCheck RegisterPhaseTwoViewController::readCardCheck(const QByteArray& body)
{
    // Only an empty body counts as no reply. A non-empty body that is not JSON gives an empty
    // object, so it fails the retCode test and reads as an unknown card.
    if (body.isEmpty())
        return CardCheck::NoReply;
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    if (onboarding::text(o, QStringLiteral("retCode")) != QLatin1String("Y"))
        return CardCheck::UnknownCard;
    // Only a debit card ("0") is taken.
    if (onboarding::text(o.value(QStringLiteral("data")).toObject(), QStringLiteral("cardType")) == QLatin1String("0"))
        return CardCheck::Debit;
    return CardCheck::NotDebit;
}

void RegisterPhaseTwoViewController::networking()
{
    const QString identity = withoutSpaces(m_header->IDTextfield()->text());
    // The stored mobile number and the identity without spaces; the reply decides whether the
    // signature screen opens.
    const FormBody body{{QStringLiteral("tel"), pos::Settings::shared().string(QStringLiteral("mobile"))},
                        {QStringLiteral("sid"), identity}};
    ZUIAction::showDarkHUD();
    QPointer<RegisterPhaseTwoViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(onboarding::ajaxtelidUrl(), body.encoded(), [self](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply);
    });
}

void RegisterPhaseTwoViewController::parseData(const QByteArray& body)
{
    const json::Reply reply = json::parseReply(body);
    if (body.isEmpty() || !reply.ok) {
        alert(kWarm, QStringLiteral("网络异常, 请稍后重试!"));
        return;
    }
    const QString code = onboarding::text(reply.object, QStringLiteral("rspCode"));
    // "0000" opens the signature screen, "1111" means the identity number is already registered,
    // and any other code shows the code with rspMsg or the fallback text.
    if (code == QLatin1String("0000")) {
        presentSignature();
    } else if (code == QLatin1String("1111")) {
        alert(kWarm, QStringLiteral("该身份证号码被注册过"));
    } else {
        alert(kWarm, peer::codeAndMessage(code, onboarding::text(reply.object, QStringLiteral("rspMsg")),
                                          QStringLiteral("网络异常, 请稍后重试!")));
    }
}

void RegisterPhaseTwoViewController::presentSignature()
{
    ViewController* sign = kSignature.createOrStandIn(QStringLiteral("签名确认"));
    QPointer<RegisterPhaseTwoViewController> self(this);
    // A created screen of another type gets no record and no handler, but it is still presented
    // below.
    if (auto* screen = dynamic_cast<RegistrationSignatureScreen*>(sign)) {
        screen->setRegisterModel(m_registerModel);
        screen->complete([self](const QString& result) {
            if (!self)
                return;
            if (result == QLatin1String("success")) {
                ViewController* next = kReviewUnderWay.createOrStandIn(QStringLiteral("审核结果"));
                // On success the review screen is pushed onto this screen's stack; with no
                // navigation controller it is deleted instead and the signature screen stays up.
                dynamic_cast<ReviewResultScreen*>(next)->setLayer_back(1);
                if (auto* nav = self->navigationController())
                    nav->pushViewController(next, true);
                else
                    delete next;
            } else {
                self->dismissViewControllerAnimated(true);
            }
        });
    }
    presentViewController(new SignNavController(sign), true);
}

void RegisterPhaseTwoViewController::getMerchantMessageNetworking()
{
    // Asks for the merchant's stored record by the shopper id held in the shared default message
    // and the stored mobile number.
    const FormBody body{{QStringLiteral("shopperid"), DefaultMessage::shareDefaultMessage()->shopperid()},
                        {QStringLiteral("tel"), pos::Settings::shared().string(QStringLiteral("mobile"))}};
    ZUIAction::showDarkHUD();
    QPointer<RegisterPhaseTwoViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(onboarding::queryshopperUrl(), body.encoded(), [self](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseGetMerchantMessageData(reply);
    });
}

void RegisterPhaseTwoViewController::parseGetMerchantMessageData(const QByteArray& body)
{
    QPointer<RegisterPhaseTwoViewController> self(this);
    const auto pop = [self] {
        if (self && self->navigationController())
            self->navigationController()->popViewControllerAnimated(true);
    };
    const json::Reply reply = json::parseReply(body);
    if (body.isEmpty() || !reply.ok) {
        PopupAction::popupWithTitle(kWarm, QStringLiteral("服务器连接失败, 请稍后重试"), kOk, QString(), pop, {}, this);
        return;
    }
    // A successful reply needs nothing here; only failures get a box, whose button leaves the
    // screen.
    if (!reply.succeeded())
        PopupAction::popupWithTitle(kTitle, onboarding::text(reply.object, QStringLiteral("rspMsg")), kOk, QString(), pop, {}, this);
}

void RegisterPhaseTwoViewController::leftBarButtonAction()
{
    QPointer<RegisterPhaseTwoViewController> self(this);
    // Only the first button acts and closes the form; cancelling leaves everything as it was.
    PopupAction::popupWithTitle(kWarm, QStringLiteral("是否确定退出注册?"), kOk, QStringLiteral("取消"),
                                [self] {
                                    if (self)
                                        self->dismissViewControllerAnimated(true);
                                },
                                {}, this);
}

void RegisterPhaseTwoViewController::alert(const QString& title, const QString& message)
{
    // One button that only closes the box.
    PopupAction::popupWithTitle(title, message, kOk, QString(), {}, {}, this);
}

// ---- form behaviour ----

bool RegisterPhaseTwoViewController::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || !m_header)
        return ViewController::eventFilter(watched, event);
    switch (event->type()) {
    // A press on a read-only field is swallowed after running the picker logic, so the field never
    // takes focus or shows a cursor.
    case QEvent::MouseButtonPress:
        if (field->isReadOnly()) {
            textFieldShouldBeginEditing(field);
            return true;
        }
        break;
    case QEvent::FocusIn:
        // Refused focus is cleared and the event swallowed, so picker fields open their picker
        // instead of being typed into.
        if (!textFieldShouldBeginEditing(field)) {
            field->clearFocus();
            return true;
        }
        liftFor(field);
        break;
    case QEvent::FocusOut:
        // Only the field that opened the enlarged echo closes it on losing focus.
        if (field == m_currentTextfield)
            hideEnlargeTextfield();
        break;
    default:
        break;
    }
    return ViewController::eventFilter(watched, event);
}

bool RegisterPhaseTwoViewController::textFieldShouldBeginEditing(QLineEdit* field)
{
    // Set for picker fields too, so the focus-out test in eventFilter compares against the last
    // field touched.
    m_currentTextfield = field;
    const auto endEditing = [this] {
        if (QWidget* f = view()->focusWidget())
            f->clearFocus();
        removeDropdown();
    };
    if (field == m_header->bankNameTextfield()) {
        hideEnlargeTextfield();
        // With no lists yet, the tap only repeats the lookup, and the merchant has to tap again
        // once it answers.
        if (m_provinceArray.isEmpty())
            getCityAndProvinceNetworking();
        else
            openBankList();
        return false;
    }
    if (field == m_header->provinceTextfield()) {
        hideEnlargeTextfield();
        endEditing();
        if (m_provinceArray.isEmpty()) {
            getCityAndProvinceNetworking();
            return false;
        }
        QStringList names;
        for (const auto& p : m_provinceArray)
            names << p.provincialname;
        dropdownListWithArray(names, field, QStringLiteral("province"));
        return false;
    }
    if (field == m_header->cityTextfield()) {
        hideEnlargeTextfield();
        endEditing();
        QStringList names;
        for (const auto& c : m_detailCityArray)
            names << c.cityname;
        dropdownListWithArray(names, field, QStringLiteral("city"));
        return false;
    }
    if (field == m_header->industryTextfield()) {
        hideEnlargeTextfield();
        endEditing();
        dropdownListWithArray(onboarding::industryNames(), field, QStringLiteral("industry"));
        return false;
    }
    // Only the identity and card fields get the enlarged echo; any other typed field closes it.
    if (field == m_header->IDTextfield() || field == m_header->bankCardTextfield()) {
        enlargeInputContent(field);
        return true;
    }
    hideEnlargeTextfield();
    return true;
}

bool RegisterPhaseTwoViewController::shouldChangeCharacters(QLineEdit* field, TextRange range, const QString& replacement)
{
    QLineEdit* id = m_header->IDTextfield();
    QLineEdit* card = m_header->bankCardTextfield();
    const QString before = field->text();
    // The identity number reads in groups of 6, 8 and 4, the card number with a
    // space before every group of four digits: the space goes on the end of the
    // text before the edit and counts in the length the caps judge. The edit
    // itself still replaces its range, a selection included.
    QString text = before;
    // The spaces come only on an insertion, so deleting adds none. For example, a six-character
    // identity "110101" becomes "110101 " before the seventh character goes in. With groups of 6,
    // 8 and 4, 18 characters plus two spaces make the 20 capped below.
    if (field == id && (text.size() == 6 || text.size() == 15) && !replacement.isEmpty())
        text += QLatin1Char(' ');
    if (field == card) {
        if (ServeForVCOfTextfield::isUnicharFrom(u'0', u'9', replacement))
            return false;
        // Lengths 0, 5, 10 and so on get a space, so the text starts with one: 19 digits in groups
        // of four read as five spaces plus 19 digits, which is 24.
        if (text.size() % 5 == 0 && !replacement.isEmpty())
            text += QLatin1Char(' ');
        if (ServeForVCOfTextfield::isLengthOf(text, range, replacement, 24))
            return false;
    }
    if (field == id && ServeForVCOfTextfield::isLengthOf(text, range, replacement, 20))
        return false;
    if (field == m_header->licenseNoTextfield() && ServeForVCOfTextfield::isLengthOf(text, range, replacement, 18))
        return false;
    // A refused edit leaves the field as it was, space and all.
    if (text != before)
        field->setText(text);
    if ((field == id || field == card) && m_enlargeTextfield) {
        // The echo shows the field as this edit leaves it.
        const TextRange at = EditFilterField::landing(range, int(before.size()), int(text.size()));
        m_enlargeTextfield->setText(QString(text).replace(at.location, at.length, replacement));
    }
    return true;
}

void RegisterPhaseTwoViewController::textFieldShouldReturn(QLineEdit* field)
{
    // Return steps from name to identity and from company name to licence number; anywhere else it
    // ends editing.
    if (field == m_header->nameTextfield()) {
        m_header->IDTextfield()->setFocus();
    } else if (field == m_header->merchantNameTextfield()) {
        m_header->licenseNoTextfield()->setFocus();
    } else if (QWidget* f = view()->focusWidget()) {
        f->clearFocus();
    }
}

void RegisterPhaseTwoViewController::liftFor(QLineEdit* field)
{
    if (!m_serve || !m_content)
        return;
    // The content is moved so the field's bottom edge plus 10 stays above the keyboard; for
    // example, a field ending at 500 in m_content gives 510.
    m_serve->setHeight(field->mapTo(m_content, QPoint(0, field->height())).y() + 10);
    m_serve->setOriginY(NavigationController::kBarHeight);
    m_serve->changeViewFrame();
}

void RegisterPhaseTwoViewController::removeDropdown()
{
    // deleteLater because this can run while the list's own events are being handled; the pointer
    // is cleared at once, so a second call does nothing.
    if (m_dropdownView)
        m_dropdownView->deleteLater();
    m_dropdownView = nullptr;
}

void RegisterPhaseTwoViewController::dropdownListWithArray(const QStringList& rows, QLineEdit* field, const QString& tag)
{
    QPointer<RegisterPhaseTwoViewController> self(this);
    m_dropdownView = onboarding::openDropdown(view(), field, rows, tag, [self, tag](int index) {
        if (!self)
            return;
        CollectionReusableViewForHeader* h = self->m_header;
        if (tag == QLatin1String("province")) {
            // A stale index is ignored. The field shows the province's name while the record keeps
            // its code.
            if (index < 0 || index >= self->m_provinceArray.size())
                return;
            const Provincial& p = self->m_provinceArray.at(index);
            // Another province: its city has to be chosen again.
            h->cityTextfield()->clear();
            self->m_registerModel->setCity(QString());
            h->provinceTextfield()->setText(p.provincialname);
            self->getDetailCityArray(p);
            self->m_registerModel->setProvince(p.provincial);
        } else if (tag == QLatin1String("city")) {
            if (index < 0 || index >= self->m_detailCityArray.size())
                return;
            const City& c = self->m_detailCityArray.at(index);
            h->cityTextfield()->setText(c.cityname);
            self->m_registerModel->setCity(c.city);
        } else if (tag == QLatin1String("industry")) {
            // An out-of-range index gives empty text. The industry is stored by name, the same
            // text the field shows.
            const QString name = onboarding::industryNames().value(index);
            h->industryTextfield()->setText(name);
            self->m_registerModel->setIndustryType(name);
        }
    });
}

void RegisterPhaseTwoViewController::openBankList()
{
    auto* banks = new BankListViewController;
    banks->setProvinceListArray(m_provinceArray);
    banks->setCityListArray(m_cityArray);
    banks->setPopVC(this);
    QPointer<RegisterPhaseTwoViewController> self(this);
    banks->backValue([self](const BankChoice& choice) {
        if (!self)
            return;
        // The field shows the branch name. The record takes the bank's code, the branch, and the
        // codes of the province and city the card belongs to.
        self->m_header->bankNameTextfield()->setText(choice.subranch);
        self->m_registerModel->setBankName(choice.bank.b2cDictId);
        self->m_registerModel->setBranchBankName(choice.subranch);
        self->m_registerModel->setCardProvince(choice.province.provincial);
        self->m_registerModel->setCardCity(choice.city.city);
    });
    // Without a navigation controller the list is deleted and the tap does nothing.
    if (auto* nav = navigationController())
        nav->pushViewController(banks, true);
    else
        delete banks;
}

void RegisterPhaseTwoViewController::enlargeInputContent(QLineEdit* field)
{
    hideEnlargeTextfield();
    // The bubble floats above the field, over the row before it.
    const QPoint at = field->mapTo(m_items, QPoint(-10, -60));
    auto* bubble = new QLabel(m_items);
    bubble->setObjectName(QStringLiteral("enlargeBubble"));
    bubble->setGeometry(at.x(), at.y(), field->width() + 20, 70);
    bubble->setPixmap(OnboardingArtwork::image(QStringLiteral("输入放大"), bubble->size()));
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* echo = new QLineEdit(bubble);
    echo->setObjectName(QStringLiteral("enlargeTextfield"));
    echo->setGeometry(10, 0, bubble->width() - 20, 60);
    echo->setReadOnly(true);
    echo->setFocusPolicy(Qt::NoFocus);
    // The echo takes no focus and no touches, so typing stays in the real field and
    // shouldChangeCharacters mirrors it.
    echo->setAttribute(Qt::WA_TransparentForMouseEvents);
    echo->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;font-size:24px;color:rgb(51,51,51)}"));
    echo->setText(field->text());
    bubble->show();
    bubble->raise();
    m_backImageView = bubble;
    m_enlargeTextfield = echo;
}

void RegisterPhaseTwoViewController::hideEnlargeTextfield()
{
    if (m_backImageView)
        m_backImageView->deleteLater();
    // The echo is the bubble's child and goes with it; nulling both stops shouldChangeCharacters
    // from writing to it.
    m_backImageView = nullptr;
    m_enlargeTextfield = nullptr;
}

void RegisterPhaseTwoViewController::individualButtonAction()
{
    // Pressing the chosen type again changes nothing, so the slot count is never lowered twice.
    if (m_merchmentType == 0)
        return;
    m_merchmentType = 0;
    styleTypeButton(m_header->enterpriseButton(), false);
    styleTypeButton(m_header->individualButton(), true);
    QLineEdit* name = m_header->merchantNameTextfield();
    QLineEdit* licence = m_header->licenseNoTextfield();
    setInteraction(name, false);
    setInteraction(licence, false);
    name->clear();
    licence->clear();
    // What an enterprise entered no longer belongs to the record.
    m_registerModel->setScompany(QString());
    m_registerModel->setLicenseNo(QString());
    m_header->addCoverView();
    // The licence photograph goes with its slot.
    for (int i = 0; i < m_imagesArray.size(); ++i) {
        // The licence slot is the last one, index m_numberCell minus one; for example, with five
        // cells it is index 4, and its photograph goes before the count drops to four.
        if (m_imagesArray.at(i).index == m_numberCell - 1) {
            m_imagesArray.removeAt(i);
            break;
        }
    }
    --m_numberCell;
    layoutItems();
}

void RegisterPhaseTwoViewController::enterpriseButtonAction()
{
    if (m_merchmentType == 1)
        return;
    m_merchmentType = 1;
    styleTypeButton(m_header->enterpriseButton(), true);
    styleTypeButton(m_header->individualButton(), false);
    setInteraction(m_header->merchantNameTextfield(), true);
    setInteraction(m_header->licenseNoTextfield(), true);
    m_header->removeCoverView();
    // The licence slot comes back empty; its earlier photograph was removed when individual was
    // chosen.
    ++m_numberCell;
    layoutItems();
}

// ---- photographs ----

void RegisterPhaseTwoViewController::didSelectItem(int row)
{
    m_currentIndexPath = row;
    // Remembers the slot's current photograph, if any, for deleteButtonAction; a slot without one
    // keeps whatever was remembered before.
    for (const auto& m : m_imagesArray) {
        if (m.index == row) {
            m_currentImageModel = m;
            m_hasCurrentImageModel = true;
        }
    }
    // Without a camera only an alert shows and no picker opens.
    if (!ImagePickerController::isSourceTypeAvailable()) {
        alert(kWarm, QStringLiteral("相机不可用, 请检查系统设置"));
        return;
    }
    auto* picker = new ImagePickerController;
    QPointer<RegisterPhaseTwoViewController> self(this);
    picker->setDidFinishPickingImage([self](const QImage& image) {
        if (self)
            self->imagePickerDidFinishPickingImage(image);
    });
    picker->setDidCancel([self] {
        if (self)
            self->imagePickerControllerDidCancel();
    });
    m_picker = picker;
    presentViewController(picker, true);
}

QSize RegisterPhaseTwoViewController::keptSize(const QSize& photo, int screenHeight)
{
    // Photographs within 640 on both sides stay as taken. Larger ones get their long side set to
    // the screen height with the ratio kept; for example, 3000 by 4000 on an 800-high screen
    // becomes 600 by 800.
    if (photo.width() <= 640 && photo.height() <= 640)
        return photo;
    const double H = screenHeight;
    if (photo.height() > photo.width())
        return QSize(qRound(H * photo.width() / photo.height()), screenHeight);
    return QSize(screenHeight, qRound(H * photo.height() / photo.width()));
}

QImage RegisterPhaseTwoViewController::imageByScalingToSize(const QImage& image, const QSize& size)
{
    // The photograph is drawn stretched onto a white opaque canvas of the given size, so
    // transparent parts turn white; keptSize has already kept the ratio.
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), image);
    return out;
}

void RegisterPhaseTwoViewController::imagePickerDidFinishPickingImage(const QImage& image)
{
    ImageModel model;
    model.setIndex(m_currentIndexPath);
    const QSize kept = keptSize(image.size(), screenSize().height());
    model.setRealityImage(kept == image.size() ? image : imageByScalingToSize(image, kept));
    // A new photograph replaces the slot's old one and goes to the end of the list, so the list is
    // ordered by when photos were taken, not by slot.
    for (int i = 0; i < m_imagesArray.size(); ++i) {
        if (m_imagesArray.at(i).index == model.index) {
            m_imagesArray.removeAt(i);
            break;
        }
    }
    m_imagesArray.append(model);
    reloadItem(model.index);
    dismissViewControllerAnimated(true);
}

void RegisterPhaseTwoViewController::imagePickerControllerDidCancel()
{
    dismissViewControllerAnimated(true);
}

void RegisterPhaseTwoViewController::displayImage(const QImage& image)
{
    // The viewer covers the navigation controller's view when there is one, bar included.
    QWidget* host = navigationController() ? navigationController()->view() : view();
    const int W = host->width();
    const int H = host->height();
    auto* back = new QWidget(host);
    back->setObjectName(QStringLiteral("photoViewer"));
    back->setAttribute(Qt::WA_StyledBackground);
    back->setStyleSheet(QStringLiteral("#photoViewer{background:black;}"));
    back->setGeometry(0, 0, W, H);
    auto* photo = new QLabel(back);
    photo->setAlignment(Qt::AlignCenter);
    // The photograph leaves 60 points above and 70 below. For example, with H 640 it is 510 high,
    // ends at 569, and the buttons sit at y 599.
    photo->setGeometry(10, 60, W - 20, H - 130);
    photo->setPixmap(QPixmap::fromImage(image).scaled(photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QString style = QStringLiteral("QPushButton{background:transparent;color:white;border:1px solid white;border-radius:3px;font-size:15px}");
    auto* cancel = new QPushButton(QStringLiteral("取消"), back);
    cancel->setStyleSheet(style);
    cancel->setGeometry(30, photo->geometry().bottom() + 30, 80, 30);
    auto* remove = new QPushButton(QStringLiteral("删除"), back);
    remove->setStyleSheet(style);
    remove->setGeometry(W - 110, photo->geometry().bottom() + 30, 80, 30);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelButtonAction(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteButtonAction(); });
    back->show();
    back->raise();
    m_backView = back;
}

void RegisterPhaseTwoViewController::cancelButtonAction()
{
    if (m_backView)
        m_backView->deleteLater();
    m_backView = nullptr;
}

void RegisterPhaseTwoViewController::deleteButtonAction()
{
    // Removes the photograph remembered in didSelectItem, then shows the tapped slot's placeholder
    // again and closes the viewer.
    if (m_hasCurrentImageModel) {
        for (int i = 0; i < m_imagesArray.size(); ++i) {
            if (m_imagesArray.at(i).index == m_currentImageModel.index) {
                m_imagesArray.removeAt(i);
                break;
            }
        }
    }
    reloadItem(m_currentIndexPath);
    cancelButtonAction();
}

// ---- position ----

void RegisterPhaseTwoViewController::startUpdatingLocation()
{
    // A fix or its place name still on its way answers this ask too.
    if (m_locating)
        return;
    // Stays true from the ask until the place name answers or the fix fails, so scrolling and
    // returning do not pile up requests.
    m_locating = true;
    QPointer<RegisterPhaseTwoViewController> self(this);
    pos::LocationSource::shared().requestFix([self](bool ok, pos::GeoFix fix) {
        if (!self)
            return;
        if (ok) {
            self->locationManagerDidUpdateLocation(fix);
        } else {
            self->m_locating = false;
            self->locationManagerDidFailWithError();
        }
    });
}

void RegisterPhaseTwoViewController::locationManagerDidUpdateLocation(const pos::GeoFix& fix)
{
    m_locating = true;
    // %f writes six decimals, for example 39.904200.
    m_registerModel->setLatitude(QString::asprintf("%f", fix.latitude));
    m_registerModel->setLongitude(QString::asprintf("%f", fix.longitude));
    QPointer<RegisterPhaseTwoViewController> self(this);
    pos::LocationSource::shared().reverseGeocodeParts(fix, [self](bool ok, const QVariantMap& parts) {
        if (!self)
            return;
        self->m_locating = false;
        // A failed geocoding leaves the place as it was.
        if (!ok || parts.isEmpty())
            return;
        // The place's own name is used when present; otherwise a name is built from the other
        // parts. Only this sets the footer text that formChecksPass requires.
        QString name = parts.value(QStringLiteral("Name")).toString();
        if (name.isEmpty())
            name = LocationUtil::addressFromParts(parts);
        self->m_footer->locationLabel()->setText(name);
        self->m_registerModel->setCurrentLocation(name);
    });
}

void RegisterPhaseTwoViewController::locationManagerDidFailWithError()
{
    // The first button only closes the box; the second opens the system settings so location can
    // be turned on.
    PopupAction::popupWithTitle(kWarm, QStringLiteral("定位失败, 请确认定位设置是否打开"), QStringLiteral("取消"), kOk, {},
                                [] { pos::SystemServices::openUrl(QStringLiteral("app-settings:")); }, this);
}
