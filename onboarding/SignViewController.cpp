/*
 * Collects the merchant's handwritten signature in landscape and sends it with the onboarding
 * photographs before sending the merchant record itself. The screen holds either a registration
 * record or a resubmission record, and each setter clears the other when given a value. On "完 成"
 * the photographs go first: an upload for a registration, or an update for a resubmission, which
 * is skipped when none was retaken. Only a successful photograph reply leads to the record
 * request. Each reply ends in an alert or in finish, which hands "success" or "failure" to the
 * completion callback once and dismisses the presented screen. A fee summary shows for ten timer
 * firings, then folds into an information button that brings it back.
 */
#include "SignViewController.h"
#include "DefaultMessage.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingText.h"
#include "PatchBoltModel.h"
#include "PeerText.h"
#include "PeerValue.h"
#include "PopupAction.h"
#include "RegisterModel.h"
#include "Settings.h"
#include "ZSignView.h"
#include "ZUIAction.h"
#include "Clock.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcOnboarding)

namespace {
const QString kWarm = QStringLiteral("温馨提示");
const QString kOk = QStringLiteral("确定");
// kPhotoLost covers a photograph request with no usable reply, or a refusal without a message;
// kRecordLost plays the same part for the record request.
const QString kPhotoLost = QStringLiteral("服务器连接失败, 请稍后重试");
const QString kRecordLost = QStringLiteral("服务器连接异常, 请稍后重试!");
// The onboarding photographs and the signature go out at this JPEG quality.
constexpr double kJpegQuality = 0.4;
// Seconds the fee summary stays up, counting the firing that comes at once.
constexpr int kSummaryFirings = 10;

QString onHost(pos::HostRole role, const char* path)
{
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(role), QLatin1String(path));
}

// A borderless 18px button whose pressed background is its normal colour darkened to 1/1.15 of its
// brightness.
QPushButton* barButton(const QString& title, const QColor& background, const QColor& text, QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;font-size:18px}"
                                    "QPushButton:pressed{background:%3}")
                         .arg(background.name(), text.name(), background.darker(115).name()));
    return b;
}

// The "信息" button's image: a round information mark, at twice its point size.
QPixmap infoMark(int points)
{
    QPixmap pm(points * 2, points * 2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = points * 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 92, 162));
    // The blue disc, inset 2 pixels on every side so its antialiased edge stays inside the pixmap.
    p.drawEllipse(QRectF(2, 2, d - 4, d - 4));
    p.setBrush(Qt::white);
    // The white dot and stem of the mark, sized as fractions of the diameter so they scale with
    // points.
    p.drawEllipse(QRectF(d / 2 - d * 0.06, d * 0.22, d * 0.12, d * 0.12));
    p.drawRoundedRect(QRectF(d / 2 - d * 0.055, d * 0.40, d * 0.11, d * 0.38), d * 0.04, d * 0.04);
    p.end();
    // At ratio 2 the 2×points-pixel pixmap lays out as points×points, so the 40-point button gets
    // an 80-pixel image.
    pm.setDevicePixelRatio(2.0);
    return pm;
}

// A rate text (a fraction) as the summary shows it: times 100 in single
// precision, two decimals.
QString percent(const QString& rate)
{
    // Empty or non-numeric text reads as 0 and gives "0.00"; "0.006" gives 0.6f and "0.60".
    const float value = rate.trimmed().toFloat() * 100.0f;
    return QString::asprintf("%.2lf", double(value));
}

// The photograph of a slot, when one was taken for it.
const ImageModel* photoOfSlot(const QList<ImageModel>& photos, int slot)
{
    // The first photograph with a matching index and a non-null image. A slot with none returns
    // null and is skipped rather than sent blank.
    for (const ImageModel& m : photos)
        if (m.index == slot && !m.realityImage.isNull())
            return &m;
    return nullptr;
}

// The photograph pairs in slot order, under the slots' keys.
void addPhotographs(FormBody& body, const QList<ImageModel>& photos, bool openT0, int slotCount)
{
    // Only slots below both slotCount and the table size are sent; a photograph whose index lies
    // beyond them is dropped.
    const QList<onboarding::PhotoSlot> slotTable = onboarding::photoSlots(openT0);
    for (int slot = 0; slot < slotCount && slot < slotTable.size(); ++slot)
        if (const ImageModel* m = photoOfSlot(photos, slot))
            body.addImage(slotTable.at(slot).uploadKey, m->realityImage, kJpegQuality);
}
} // namespace

SignViewController::SignViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("签名"));
}

SignViewController::~SignViewController()
{
    stopTimer();
}

void SignViewController::setRegisterModel(std::shared_ptr<RegisterModel> model)
{
    // A non-null record clears the resubmission one, so feeTerms, saveButtonAction and the parse
    // methods see one kind. A null model leaves the other record in place.
    m_registerModel = std::move(model);
    if (m_registerModel)
        m_patchBoltModel.reset();
}

void SignViewController::setPatchBoltModel(std::shared_ptr<PatchBoltModel> model)
{
    m_patchBoltModel = std::move(model);
    if (m_patchBoltModel)
        m_registerModel.reset();
}

void SignViewController::complete(std::function<void(const QString&)> done)
{
    // Kept until finish, which calls it at most once.
    m_signCallBack = std::move(done);
}

bool SignViewController::isTimerRunning() const
{
    // False before createUI builds the timer, and again once the countdown or stopTimer has
    // stopped it.
    return m_timer && m_timer->isActive();
}

void SignViewController::viewDidLoad()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("signViewControllerView"));
    v->setStyleSheet(QStringLiteral("#signViewControllerView{background: rgb(249,249,250);}"));
    // Built once, here: appearing again (after a covering screen) keeps the
    // drawing, the countdown and the one timer.
    createUI();
}

void SignViewController::viewWillAppear(bool)
{
    // Hidden on every appearance, including a return from a covering screen.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void SignViewController::viewDidDisappear(bool)
{
    // Closed (its navigation controller no longer presented): the countdown
    // ends with it. Under a covering screen it goes on.
    ViewController* shown = navigationController() ? static_cast<ViewController*>(navigationController()) : this;
    ViewController* presenter = shown->presentingViewController();
    if (!presenter || presenter->presentedViewController() != shown)
        stopTimer();
}

void SignViewController::createUI()
{
    // Guards against building the views and the timer twice.
    if (m_built)
        return;
    m_built = true;
    QWidget* v = view();
    // The screen is shown in landscape: the longer side is the width.
    const QSize land = ViewController::screenSize(Orientation::Landscape);
    // A 768×1024 reading gives W 1024 and H 768 whichever way the size comes back.
    const int W = std::max(land.width(), land.height());
    const int H = std::min(land.width(), land.height());
    v->resize(W, H);

    m_signatureView = new ZSignView(v);
    QPalette sp = m_signatureView->palette();
    sp.setColor(QPalette::Window, Qt::white);
    m_signatureView->setPalette(sp);
    // The pad fills everything above the bottom 64-pixel bar, which holds the two buttons and the
    // notice between them.
    m_signatureView->setGeometry(0, 0, W, H - 64);

    m_clearButton = barButton(QStringLiteral("清空签名"), QColor(238, 238, 238), Qt::black, v);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setGeometry(0, H - 64, 158, 64);
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearButtonAction(); });

    m_saveButton = barButton(QStringLiteral("完 成"), QColor(0, 92, 162), Qt::white, v);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setGeometry(W - 158, H - 64, 158, 64);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveButtonAction(); });

    m_warningLabel = new QLabel(QStringLiteral("本人已了解对应的风控与限额政策，同意此政策要求，并依法履行法律义务。"), v);
    m_warningLabel->setObjectName(QStringLiteral("warningLabel"));
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setAlignment(Qt::AlignCenter);
    m_warningLabel->setStyleSheet(QStringLiteral("font-size:14px;color:rgb(51,51,51);background:transparent"));
    // The notice sits 10 pixels clear of each 158-wide button: it starts at 168 and is W−336 wide,
    // so it ends at W−168, 10 short of the save button at W−158.
    m_warningLabel->setGeometry(168, H - 54, W - 336, 44);

    m_messageButton = new QPushButton(v);
    m_messageButton->setObjectName(QStringLiteral("messageButton"));
    m_messageButton->setIcon(QIcon(infoMark(40)));
    m_messageButton->setIconSize(QSize(40, 40));
    m_messageButton->setFlat(true);
    m_messageButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
    m_messageButton->setGeometry(20, 20, 40, 40);
    // Hidden until the countdown folds the summary away.
    m_messageButton->hide();
    connect(m_messageButton, &QPushButton::clicked, this, [this] { messageButtonAction(); });

    // The summary text is computed once, from whichever record was set before the view loaded; a
    // record set later does not change it.
    m_messageLabel = new QLabel(feeSummary(feeTerms()), v);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_messageLabel->setStyleSheet(QStringLiteral("font-size:14px;color:red;background:transparent"));
    m_messageLabel->setGeometry(10, 10, W - 20, 50);
    // Raised so the summary draws over the signature pad.
    m_messageLabel->raise();

    // The summary's countdown: one second on the app clock, first firing at once.
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    // One second of the app clock in real milliseconds, never below 1, cast to QTimer's int
    // interval.
    m_timer->setInterval(int(std::max<qint64>(1, pos::Clock::instance().toRealMs(1.0))));
    connect(m_timer, &QTimer::timeout, this, [this] { timerAction(); });
    m_time = kSummaryFirings;
    m_timer->start();
    // The immediate call takes m_time from 10 to 9. The tenth firing, nine intervals later, brings
    // it to 0 and hides the summary.
    timerAction();
}

void SignViewController::stopTimer()
{
    if (m_timer)
        m_timer->stop();
}

SignViewController::FeeTerms SignViewController::feeTerms() const
{
    FeeTerms t;
    // A resubmission record supplies every term itself, and returns at once with resubmission set,
    // which selects the spaced fee wording.
    if (m_patchBoltModel) {
        const PatchBoltModel& r = *m_patchBoltModel;
        t.resubmission = true;
        t.shopperType = r.MERCHANT_TYPE();
        t.fee = r.fee();
        t.topAmount = r.topAmount();
        t.openT0 = r.OPENT0();
        t.t0Fee = r.T0FEE();
        t.t0fixedamount = r.T0FIXEDAMOUNT();
        t.shopperLimit = r.SHOPPERLIMIT();
        t.t0minamount = r.T0MINAMOUNT();
        t.t0maxamount = r.T0MAXAMOUNT();
        return t;
    }
    // For a registration, the merchant type comes from the record and the other terms from the
    // stored profile. With no profile, only the type is filled in.
    if (m_registerModel)
        t.shopperType = m_registerModel->shopperType();
    if (const ShopperinformModel* p = DefaultMessage::shareDefaultMessage()->shopperinform()) {
        const QJsonArray list = p->feelist();
        // Only the first fee-list entry is read; an empty list leaves fee and top amount as
        // FeeTerms starts them.
        if (!list.isEmpty()) {
            const QJsonObject first = list.first().toObject();
            t.fee = onboarding::text(first, QStringLiteral("FEE"));
            t.topAmount = onboarding::text(first, QStringLiteral("TOP_AMOUNT"));
        }
        t.openT0 = p->openT0();
        t.t0Fee = p->t0Fee();
        t.t0fixedamount = p->t0fixedamount();
        t.shopperLimit = p->shopperLimit();
        t.t0minamount = p->t0minamount();
        t.t0maxamount = p->t0maxamount();
    }
    return t;
}

QString SignViewController::feeSummary(const FeeTerms& t)
{
    // Missing values read as empty text ("(null)" is never shown).
    const auto v = [](const QString& s) { return peertext::holdsNoValue(s) ? QString() : s; };
    // Any type other than "0", empty included, reads as an enterprise merchant.
    const QString type = t.shopperType == QLatin1String("0") ? QStringLiteral("个人商户") : QStringLiteral("企业商户");
    const bool top = !v(t.topAmount).isEmpty();
    // Only "0" adds the D0 withdrawal terms; any other value, empty included, omits them.
    const bool open = t.openT0 == QLatin1String("0");
    QString out = QStringLiteral("商户类型: %1；").arg(type);
    // Example: type "0", fee "0.006", top amount "20", openT0 "1" give "商户类型: 个人商户；交易手续费: 0.60% +
    // 20元；".
    if (top)
        out += QStringLiteral("交易手续费: %1% + %2元；").arg(percent(t.fee), v(t.topAmount));
    else if (t.resubmission)
        out += QStringLiteral("交易手续费: %1% ；").arg(percent(t.fee));
    else
        out += QStringLiteral("交易手续费: %1%；").arg(percent(t.fee));
    if (open)
        out += QStringLiteral("D0提现手续费: %1% + %2元；D0商户额度: %3元/天；D0单笔提现范围: %4元 - %5元；")
                   .arg(percent(t.t0Fee), v(t.t0fixedamount), v(t.shopperLimit), v(t.t0minamount), v(t.t0maxamount));
    return out;
}

void SignViewController::timerAction()
{
    // Each firing counts down by one; nothing changes until the count reaches zero.
    --m_time;
    if (m_time > 0)
        return;
    stopTimer();
    // The hidden check keeps a later run from swapping the label and button again.
    if (m_messageLabel && !m_messageLabel->isHidden()) {
        m_messageLabel->hide();
        m_messageButton->show();
        m_messageButton->raise();
    }
}

void SignViewController::messageButtonAction()
{
    // Before createUI there is no timer, and the tap does nothing.
    if (!m_timer)
        return;
    // Restarts from ten. The immediate timerAction counts the first firing, as in createUI, so the
    // summary stays for the same number of firings.
    m_time = kSummaryFirings;
    m_timer->start();
    if (m_messageButton && !m_messageButton->isHidden()) {
        m_messageButton->hide();
        m_messageLabel->show();
        m_messageLabel->raise();
    }
    timerAction();
}

void SignViewController::clearButtonAction()
{
    if (m_signatureView)
        m_signatureView->cleanSign();
}

QImage SignViewController::signatureImage() const
{
    // A pad with no completed lines gives a null image, which saveButtonAction treats as not
    // signed.
    if (!m_signatureView || m_signatureView->linesCompleted().isEmpty())
        return QImage();
    // The strokes on white, whatever the pad's own background.
    const QImage drawn = m_signatureView->captureImage();
    // RGB32 has no alpha channel. Drawing the capture over the white fill turns its transparent
    // areas white.
    QImage flat(drawn.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, drawn);
    p.end();
    return flat;
}

void SignViewController::alert(const QString& message, std::function<void()> ok)
{
    // Every alert here shares one title and the single "确定" title, with the second title left
    // empty; ok is passed along with them.
    PopupAction::popupWithTitle(kWarm, message, kOk, QString(), std::move(ok), {}, this);
}

void SignViewController::saveButtonAction()
{
    // One submission at a time: "完 成" does nothing while one is on its way.
    if (m_submitting || m_finished)
        return;
    const QImage sign = signatureImage();
    if (sign.isNull()) {
        alert(QStringLiteral("请进行签名"));
        return;
    }
    // With neither record set, the tap is logged and ignored. m_submitting stays false, so a later
    // tap can try again.
    if (!m_registerModel && !m_patchBoltModel) {
        qCWarning(lcOnboarding) << "signature screen without a record: nothing to send";
        return;
    }
    // Set before any request, so taps while the photographs upload are ignored. The parse methods
    // clear it on failure, and finish clears it at the end.
    m_submitting = true;
    if (m_patchBoltModel) {
        m_patchBoltModel->setSignImage(sign);
        updateIamgeNetworking();
    } else {
        m_registerModel->setSignImage(sign);
        sendImageNetworking();
    }
}

void SignViewController::sendImageNetworking()
{
    // Dereferences the registration record without a check; only saveButtonAction calls this,
    // after confirming the record exists.
    const RegisterModel& r = *m_registerModel;
    const ShopperinformModel* profile = DefaultMessage::shareDefaultMessage()->shopperinform();
    // The D0 slot table here follows the stored profile, not the record; no profile counts as D0
    // not open.
    const bool openT0 = profile && profile->openT0() == QLatin1String("0");
    FormBody body;
    // slotCount is the photograph count, so with N photographs only slots 0 to N−1 are considered.
    addPhotographs(body, r.imageArray(), openT0, int(r.imageArray().size()));
    body.addImage(QStringLiteral("signaturePhoto"), r.signImage(), kJpegQuality);
    body.add(QStringLiteral("identityId"), r.identityId());
    body.add(QStringLiteral("shopperType"), r.shopperType());
    ZUIAction::showDarkHUD();
    // The reply may arrive after the screen is gone; then only the busy indicator comes down.
    QPointer<SignViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(onHost(pos::HostRole::Picture, "/image_pos/uploadphoto.do"), body.encoded(),
                                           [self](const QByteArray& reply) {
                                               if (self)
                                                   self->parseSendImageData(reply);
                                               else
                                                   ZUIAction::dismissHUD();
                                           });
}

void SignViewController::updateIamgeNetworking()
{
    const PatchBoltModel& r = *m_patchBoltModel;
    ZUIAction::showDarkHUD();
    // The busy indicator goes up before either path; the record request's reply takes it down.
    if (r.imageArray().isEmpty()) {
        // No photograph retaken: only the corrected record goes.
        patchBoltNetworking();
        return;
    }
    FormBody body;
    // Up to seven slots are considered for a resubmission, whatever the number of photographs.
    addPhotographs(body, r.imageArray(), r.OPENT0() == QLatin1String("0"), 7);
    body.addImage(QStringLiteral("signaturePhoto"), r.signImage(), kJpegQuality);
    body.add(QStringLiteral("identityId"), r.ID_NO());
    body.add(QStringLiteral("shopperType"), r.MERCHANT_TYPE());
    body.add(QStringLiteral("photoid"), r.PHOTOID());
    QPointer<SignViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(onHost(pos::HostRole::Picture, "/image_pos/updatephoto.do"), body.encoded(),
                                           [self](const QByteArray& reply) {
                                               if (self)
                                                   self->parseSendImageData(reply);
                                               else
                                                   ZUIAction::dismissHUD();
                                           });
}

void SignViewController::parseSendImageData(const QByteArray& body)
{
    const json::Reply reply = json::parseReply(body);
    // An empty body, or a reply that parses to nothing, reopens the submission and shows the
    // connection message.
    if (body.isEmpty() || reply.empty) {
        ZUIAction::dismissHUD();
        m_submitting = false;
        alert(kPhotoLost);
        return;
    }
    // Success on "returnCode" leads straight into the record request for whichever record is held.
    if (reply.succeeded(QStringLiteral("returnCode"))) {
        // The busy indicator stays up for the record.
        if (m_patchBoltModel)
            patchBoltNetworking();
        else
            registerNetworking();
        return;
    }
    ZUIAction::dismissHUD();
    m_submitting = false;
    // A refusal shows the server's message, or kPhotoLost when the message is empty; the
    // submission reopens.
    alert(peertext::shown(reply.text(QStringLiteral("msg")), kPhotoLost));
}

void SignViewController::registerNetworking()
{
    RegisterModel& r = *m_registerModel;
    // The stored "mobile" setting is written into the record just before sending, so "tel" carries
    // it.
    r.setTel(pos::Settings::shared().string(QStringLiteral("mobile")));
    // Only shopperType "1" adds "scompany" and "licenseNo"; every other type sends neither.
    const bool enterprise = r.shopperType() == QLatin1String("1");
    FormBody body{
        {QStringLiteral("tel"), r.tel()},
        {QStringLiteral("cardProvince"), r.cardProvince()},
        {QStringLiteral("cardCity"), r.cardCity()},
        {QStringLiteral("shopperType"), r.shopperType()},
        {QStringLiteral("fee"), r.fee()},
        {QStringLiteral("Name"), r.Name()},
        {QStringLiteral("identityId"), r.identityId()},
        {QStringLiteral("industryType"), r.industryType()},
        {QStringLiteral("address"), r.address()},
        {QStringLiteral("shopperLimit"), r.shopperLimit()},
        {QStringLiteral("bankCard"), r.bankCard()},
        {QStringLiteral("branchBankName"), r.branchBankName()},
        {QStringLiteral("shopperidp"), r.shopperidp()},
    };
    if (enterprise)
        body.add(QStringLiteral("scompany"), r.scompany());
    body.add(QStringLiteral("t0type"), r.t0type())
        .add(QStringLiteral("t1type"), r.t1type())
        .add(QStringLiteral("t0fixedamount"), r.t0fixedamount())
        .add(QStringLiteral("t0additionfee"), r.t0additionfee())
        .add(QStringLiteral("t0topamount"), r.t0topamount())
        .add(QStringLiteral("t0minamount"), r.t0minamount())
        .add(QStringLiteral("t0maxamount"), r.t0maxamount())
        .add(QStringLiteral("t0Fee"), r.T0Fee())
        .add(QStringLiteral("t1fee"), r.t1fee())
        .add(QStringLiteral("t1topamount"), r.t1topamount())
        .add(QStringLiteral("cardType"), r.cardType());
    if (enterprise)
        body.add(QStringLiteral("licenseNo"), r.licenseNo());
    body.add(QStringLiteral("City"), r.City())
        .add(QStringLiteral("Province"), r.Province())
        .add(QStringLiteral("longitude"), r.longitude())
        .add(QStringLiteral("latitude"), r.latitude())
        .add(QStringLiteral("currentLocation"), r.currentLocation())
        .add(QStringLiteral("bankName"), r.bankName())
        .add(QStringLiteral("topamount"), r.topamount());
    qCDebug(lcOnboarding).noquote() << "merchantreg" << r.description();
    QPointer<SignViewController> self(this);
    // Sent at most once: a dropped connection never makes the client register twice.
    Networking::networkingWithHTTPOfPostOnceTo(
        onHost(pos::HostRole::App, "/small_agent/appmerchantController.htm?method=merchantreg"), body.encoded(),
        [self](const QByteArray& reply) {
            // The busy indicator comes down whether or not the screen still exists.
            ZUIAction::dismissHUD();
            if (self)
                self->parseRegisterData(reply);
        });
}

void SignViewController::patchBoltNetworking()
{
    const PatchBoltModel& r = *m_patchBoltModel;
    // The resubmission record's fields under the registration keys, with "shopperid" in place of
    // "shopperidp". No fee or D0 terms are sent.
    const FormBody body{
        {QStringLiteral("cardProvince"), r.ACCOUNT_BANK_PROV_CODE()},
        {QStringLiteral("cardCity"), r.ACCOUNT_BANK_CITY_CODE()},
        {QStringLiteral("shopperType"), r.MERCHANT_TYPE()},
        {QStringLiteral("Name"), r.NAME()},
        {QStringLiteral("identityId"), r.ID_NO()},
        {QStringLiteral("industryType"), r.INDUSTRY()},
        {QStringLiteral("address"), r.SADDRESS()},
        {QStringLiteral("bankCard"), r.ACCOUNT_BANK_NO()},
        {QStringLiteral("branchBankName"), r.ACCOUNT_BANK_NAME()},
        {QStringLiteral("shopperid"), r.SHOPPERID()},
        {QStringLiteral("scompany"), r.SCOMPANY()},
        {QStringLiteral("City"), r.CITY()},
        {QStringLiteral("Province"), r.PROVINCE()},
        {QStringLiteral("longitude"), r.longitude()},
        {QStringLiteral("latitude"), r.latitude()},
        {QStringLiteral("currentLocation"), r.currentLocation()},
        {QStringLiteral("bankName"), r.ACCOUNT_BANK_DICTVAL()},
    };
    qCDebug(lcOnboarding).noquote() << "updateshopper" << r.description();
    QPointer<SignViewController> self(this);
    Networking::networkingWithHTTPOfPostOnceTo(
        onHost(pos::HostRole::App, "/small_agent/appmerchantController.htm?method=updateshopper"), body.encoded(),
        [self](const QByteArray& reply) {
            ZUIAction::dismissHUD();
            if (self)
                self->parseRegisterData(reply);
        });
}

void SignViewController::parseRegisterData(const QByteArray& body)
{
    const json::Reply reply = json::parseReply(body);
    if (body.isEmpty() || !reply.ok) {
        // The record may or may not have arrived: say so and wait for the
        // merchant; nothing is sent again by itself.
        m_submitting = false;
        alert(kRecordLost);
        return;
    }
    // The record operations answer "rspCode"/"rspMsg"; older back ends "returnCode"/"msg".
    const bool classic = reply.object.contains(QStringLiteral("rspCode")) || !reply.object.contains(QStringLiteral("returnCode"));
    const QString codeKey = classic ? QStringLiteral("rspCode") : QStringLiteral("returnCode");
    const QString msgKey = classic ? QStringLiteral("rspMsg") : QStringLiteral("msg");
    if (reply.succeeded(codeKey)) {
        // A successful registration stores the new shopper id and merchant key, with missing
        // values stored as empty. The company name becomes the record's scompany, or its Name when
        // scompany is empty.
        if (m_registerModel) {
            DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
            const auto value = [&reply](const QString& key) {
                const QString t = reply.text(key);
                return peertext::holdsNoValue(t) ? QString() : t;
            };
            dm->setShopperid(value(QStringLiteral("shopperid")));
            dm->setMerchantKey(value(QStringLiteral("merchantKey")));
            dm->setScompany(m_registerModel->scompany().isEmpty() ? m_registerModel->Name() : m_registerModel->scompany());
        }
        // A resubmission stores nothing and also finishes with "success".
        finish(QStringLiteral("success"));
        return;
    }
    const auto shownValue = [&reply](const QString& key) {
        const QString t = reply.text(key);
        return peertext::holdsNoValue(t) ? QString() : peertext::cut(t);
    };
    // The refusal text is built from the shortened code and message, with kRecordLost as the
    // fallback.
    const QString refusal = peer::codeAndMessage(shownValue(codeKey), shownValue(msgKey), kRecordLost);
    QPointer<SignViewController> self(this);
    if (m_patchBoltModel) {
        // A refused correction: the screen stays for another attempt; "确定"
        // closes the box, after which "完 成" sends again.
        alert(refusal, [self] {
            if (self)
                self->m_submitting = false;
        });
        return;
    }
    // A refused registration is final. m_finished blocks "完 成" at once, and "failure" goes out
    // only after "确定".
    m_finished = true;
    alert(refusal, [self] {
        if (self)
            self->finish(QStringLiteral("failure"));
    });
}

void SignViewController::finish(const QString& result)
{
    // Set first, so nothing submits again while the callback and the dismissal run.
    m_finished = true;
    m_submitting = false;
    stopTimer();
    QPointer<SignViewController> self(this);
    if (m_signCallBack) {
        // The callback may close this screen itself; it runs once.
        const auto done = std::move(m_signCallBack);
        m_signCallBack = nullptr;
        done(result);
    }
    // The callback may have destroyed this screen; the QPointer is then null and nothing below
    // touches it.
    if (!self)
        return;
    NavigationController* nav = navigationController();
    ViewController* presented = nav ? static_cast<ViewController*>(nav) : this;
    // Dismissed only when something presents this screen or its navigation controller; otherwise
    // it stays where it is.
    if (presented->presentingViewController())
        dismissViewControllerAnimated(true);
}
