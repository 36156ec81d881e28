// The two steps of the reset of a forgotten password.
#include "Clock.h"
#include "FilteredField.h"
#include "ForgetPasswordVerificateViewController.h"
#include "FormBody.h"
#include "GainNewPasswordViewController.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PasswordChange.h"
#include "PeerText.h"
#include "PeerValue.h"
#include "RecordsSupport.h"
#include "ServeForVCOfTextfield.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Shown for an empty reply, and as the fallback when a refusal carries no message.
const QString kConnectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");
// Both the screen's title and the code button's idle text.
const QString kCodeTitle = QStringLiteral("获取验证码");

// The path is appended directly after the host, so it must begin with "/".
QString url(const QString& pathAndMethod)
{
    return QStringLiteral("http://%1%2").arg(records::appHost(), pathAndMethod);
}

// Posts the form to the back end under the busy indicator; `reply` runs
// unless `context` has gone.
void postForm(QObject* context, const QString& pathAndMethod, const FormBody& body, std::function<void(const QByteArray&)> reply)
{
    // The indicator goes up before the post and comes down in the reply, whether or not the
    // context remains.
    ZUIAction::showDarkHUD();
    QPointer<QObject> guard(context);
    Networking::networkingWithHTTPOfPostTo(url(pathAndMethod), body.encoded(), [guard, reply = std::move(reply)](const QByteArray& answer) {
        ZUIAction::dismissHUD();
        if (guard)
            reply(answer);
    });
}

FilteredField* formField(QWidget* parent, const QString& placeholder, const QRect& frame, const QString& name)
{
    auto* f = new FilteredField(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    f->setGeometry(frame);
    f->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid rgb(0,131,210);border-radius:2px;"
                                    "padding-left:8px;font-size:15px}"));
    return f;
}

QPushButton* blueButton(QWidget* parent, const QString& text, const QRect& frame, const QString& name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(frame);
    b->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;"
                                    "font-size:16px}QPushButton:pressed{color:rgb(180,180,180)}"
                                    "QPushButton:disabled{background:rgb(150,170,190)}"));
    return b;
}

// Tells the shared text-field service how far down the field reaches in view coordinates, plus a
// 10-pixel margin. For example, a field at y 154 and 48 high has bottom 201, giving height 212.
// Before viewWillAppear has set the service, nothing happens.
void keepClear(ServeForVCOfTextfield* serve, QWidget* view, QWidget* field, double originY)
{
    if (!serve)
        return;
    const QRect inView(field->mapTo(view, QPoint(0, 0)), field->size());
    serve->setHeight(inView.bottom() + 1 + 10);
    serve->setOriginY(originY);
    serve->changeViewFrame();
}
} // namespace

// ---- step 1 ----

ForgetPasswordVerificateViewController::ForgetPasswordVerificateViewController(QObject* parent)
    : ViewController(parent)
{
}

ForgetPasswordVerificateViewController::~ForgetPasswordVerificateViewController() = default;

bool ForgetPasswordVerificateViewController::countdownRunning() const
{
    // False before viewDidLoad has made the timer.
    return m_timer && m_timer->isActive();
}

void ForgetPasswordVerificateViewController::viewDidLoad()
{
    setTitle(kCodeTitle);
    // A plain "<返回" in place of the stack's back button: it ends editing first.
    NavigationItem& item = navigationItem();
    item.leftText = QStringLiteral("<返回");
    item.leftAction = [this] { OnLeftButton(); };
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 254);
    // Click focus lets view()->setFocus() take focus from a field, which ends editing; the buttons
    // and the return keys rely on this.
    v->setFocusPolicy(Qt::ClickFocus);
    const int W = v->width();
    const int top = NavigationController::kBarHeight;

    auto* hint = new QLabel(QStringLiteral("请输入注册时使用的手机号码"), v);
    hint->setGeometry(24, top + 16, W - 48, 24);
    hint->setStyleSheet(QStringLiteral("font-size:13px;color:rgb(74,74,74)"));
    m_telTextfield = formField(v, QStringLiteral("请输入手机号码"), QRect(24, top + 48, W - 48, 48), QStringLiteral("telTextfield"));
    m_verificationTextfield = formField(v, QStringLiteral("请输入验证码"), QRect(24, top + 106, W - 48 - 118, 48),
                                        QStringLiteral("verificationTextfield"));
    // The code field and this button share the row with a 10-pixel gap. For example, with W 320
    // the field spans 24 to 178 and the button 188 to 296.
    m_verificationButton = blueButton(v, kCodeTitle, QRect(W - 24 - 108, top + 106, 108, 48), QStringLiteral("verificationButton"));
    m_nextButton = blueButton(v, QStringLiteral("下一步"), QRect(24, top + 186, W - 48, 48), QStringLiteral("nextButton"));

    // Digits only, at most eleven.
    m_telTextfield->setShouldChange([](const QString& current, TextRange range, const QString& replacement) {
        // Any character that is not a digit refuses the whole change, pasted text included.
        for (QChar c : replacement)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        // This is the length after the edit. For example, 10 digits with no selection plus a
        // 2-digit paste makes 12, which is refused.
        return current.size() - range.length + replacement.size() <= 11;
    });
    m_telTextfield->setOnReturn([this] { m_verificationTextfield->setFocus(); });
    m_verificationTextfield->setOnReturn([this] { view()->setFocus(); });
    // Each field, when it starts editing, asks the service to keep it clear of the keyboard.
    for (FilteredField* f : {m_telTextfield, m_verificationTextfield})
        f->setOnBeginEditing([this, f] { keepClear(m_serve, view(), f, 0); });
    connect(m_verificationButton, &QPushButton::clicked, this, [this] { verificationButtonAction(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAciton(); });

    // The countdown: a one-second timer on the app clock, paused until a code is asked for.
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(int(pos::Clock::instance().toRealMs(1.0)));
    connect(m_timer, &QTimer::timeout, this, [this] { timerAction(); });
    // The countdown length in ticks; timerAction resets it to this value when it ends.
    m_time = 60;
}

void ForgetPasswordVerificateViewController::viewWillAppear(bool)
{
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false);
    records::blueBar(this);
    // The service is the shared one, so it is pointed at this view again each time the screen
    // comes to the top.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
}

void ForgetPasswordVerificateViewController::viewDidDisappear(bool)
{
    // Gone from the stack (back, or the login screen again): the countdown ends with it.
    auto* nav = navigationController();
    // A screen still in the stack, such as one covered by step 2, keeps its countdown running.
    if (!nav || !nav->viewControllers().contains(this))
        pauseTimer();
}

void ForgetPasswordVerificateViewController::pauseTimer()
{
    if (m_timer)
        m_timer->stop();
}

// The phone must be non-empty and pass the "mobile" check; each failure shows its own box.
bool ForgetPasswordVerificateViewController::checkMobile()
{
    const QString tel = m_telTextfield->text();
    if (tel.isEmpty()) {
        records::box(this, QStringLiteral("请输入手机号码"));
        return false;
    }
    if (!ServeForVCOfTextfield::validateNumber(tel, QStringLiteral("mobile"))) {
        records::box(this, QStringLiteral("请输入正确手机号码"));
        return false;
    }
    return true;
}

void ForgetPasswordVerificateViewController::verificationButtonAction()
{
    view()->setFocus();
    if (!checkMobile())
        return;
    // The first tick comes at once, then one a second.
    m_timer->start();
    // With m_time at 60, this first tick shows "59秒" and disables the button.
    timerAction();
    // The request goes out after the countdown has started, and the countdown keeps running
    // whatever the reply.
    gainVerification();
}

void ForgetPasswordVerificateViewController::timerAction()
{
    // Ticks show 59 down to 1. The tick 59 seconds after the start reaches 0, stops the timer and
    // restores the button, ready for another 60.
    --m_time;
    if (m_time > 0) {
        m_verificationButton->setEnabled(false);
        m_verificationButton->setText(QStringLiteral("%1秒").arg(m_time));
        return;
    }
    m_time = 60;
    pauseTimer();
    m_verificationButton->setEnabled(true);
    m_verificationButton->setText(kCodeTitle);
}

void ForgetPasswordVerificateViewController::gainVerification()
{
    postForm(this, QStringLiteral("/small_agent/appForgetPwd.htm?method=telvalidate"),
             FormBody{{QStringLiteral("tel"), m_telTextfield->text()}},
             [this](const QByteArray& reply) { parseGainVerificationBackData(reply); });
}

void ForgetPasswordVerificateViewController::parseGainVerificationBackData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    if (r.empty) {
        records::box(this, kConnectionFailed);
        return;
    }
    // A sent code needs no message: the user simply waits for it.
    if (r.succeeded(QStringLiteral("returnCode")))
        return;
    // A refusal shows the back end's "msg", or the connection text when there is none.
    records::box(this, peertext::shown(records::text(r.object, QStringLiteral("msg")), kConnectionFailed));
}

void ForgetPasswordVerificateViewController::nextButtonAciton()
{
    view()->setFocus();
    if (!checkMobile())
        return;
    // The code must be typed before the server is asked to check it against the phone.
    if (m_verificationTextfield->text().isEmpty()) {
        records::box(this, QStringLiteral("请输入验证码"));
        return;
    }
    verifyVerificationCodeIsRight();
}

void ForgetPasswordVerificateViewController::verifyVerificationCodeIsRight()
{
    postForm(this, QStringLiteral("/small_agent/appForgetPwd.htm?method=validateSmsCode"),
             FormBody{{QStringLiteral("tel"), m_telTextfield->text()}, {QStringLiteral("smsCode"), m_verificationTextfield->text()}},
             [this](const QByteArray& reply) { parseVerifyVerificationCodeBackData(reply); });
}

void ForgetPasswordVerificateViewController::parseVerifyVerificationCodeBackData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    if (r.empty) {
        records::box(this, kConnectionFailed);
        return;
    }
    // A confirmed code opens step 2 with the phone number. If there is no stack, step 2 is
    // deleted.
    if (r.succeeded(QStringLiteral("returnCode"))) {
        auto* next = new GainNewPasswordViewController;
        next->setTel(m_telTextfield->text());
        if (auto* nav = navigationController())
            nav->pushViewController(next, true);
        else
            delete next;
        return;
    }
    records::box(this, peertext::shown(records::text(r.object, QStringLiteral("msg")), kConnectionFailed));
}

// Editing ends before the pop, so the keyboard is gone when the screen leaves.
void ForgetPasswordVerificateViewController::OnLeftButton()
{
    view()->setFocus();
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// ---- step 2 ----

GainNewPasswordViewController::GainNewPasswordViewController(QObject* parent)
    : ViewController(parent)
{
}

void GainNewPasswordViewController::viewDidLoad()
{
    setTitle(QStringLiteral("修改密码"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 254);
    v->setFocusPolicy(Qt::ClickFocus);
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    m_passwordTextfield = formField(v, QStringLiteral("请输入新密码(至少6位)"), QRect(24, top + 30, W - 48, 48),
                                    QStringLiteral("passwordTextfield"));
    m_againTextfield = formField(v, QStringLiteral("请再次输入新密码"), QRect(24, top + 88, W - 48, 48),
                                 QStringLiteral("againTextfield"));
    m_nextButton = blueButton(v, QStringLiteral("确定"), QRect(24, top + 168, W - 48, 48), QStringLiteral("nextButton"));
    // Both fields are masked and refuse blank characters. Each asks the service to keep it clear
    // of the keyboard.
    for (FilteredField* f : {m_passwordTextfield, m_againTextfield}) {
        f->setEchoMode(QLineEdit::Password);
        f->setShouldChange([](const QString&, TextRange range, const QString& replacement) {
            return !ServeForVCOfTextfield::forbidInputBlankOf(range, replacement, QVariant());
        });
        f->setOnBeginEditing([this, f] { keepClear(m_serve, view(), f, 0); });
    }
    m_passwordTextfield->setOnReturn([this] { m_againTextfield->setFocus(); });
    m_againTextfield->setOnReturn([this] { view()->setFocus(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });
}

void GainNewPasswordViewController::viewWillAppear(bool)
{
    records::blueBar(this);
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
}

// The checks run in order, and each stops at its box: empty, shorter than six (clearing the first
// field), then mismatch (clearing the second). For example, "abc12" is five long and is cleared.
void GainNewPasswordViewController::nextButtonAction()
{
    view()->setFocus();
    const QString pass = m_passwordTextfield->text();
    if (pass.isEmpty()) {
        records::box(this, QStringLiteral("请输入新密码"));
        return;
    }
    if (pass.size() < 6) {
        m_passwordTextfield->clear();
        records::box(this, QStringLiteral("密码至少六位,请重新输入密码"));
        return;
    }
    if (m_againTextfield->text() != pass) {
        m_againTextfield->clear();
        records::box(this, QStringLiteral("再次输入密码不正确"));
        return;
    }
    networking();
}

void GainNewPasswordViewController::networking()
{
    // The second field is sent; the checks have made it equal to the first.
    records::postNewPassword(this, m_tel, m_againTextfield->text(), [this](const QByteArray& reply) { parseData(reply); });
}

void GainNewPasswordViewController::parseData(const QByteArray& body)
{
    const json::Reply r = json::parseReply(body);
    if (r.empty) {
        records::box(this, kConnectionFailed);
        return;
    }
    // After the acknowledgment the whole stack pops back to its first screen, if this screen still
    // exists.
    if (r.succeeded(QStringLiteral("returnCode"))) {
        QPointer<GainNewPasswordViewController> self(this);
        records::box(this, QStringLiteral("密码修改成功"), [self] {
            if (self && self->navigationController())
                self->navigationController()->popToRootViewControllerAnimated(true);
        });
        return;
    }
    // A refusal shows the code and rspMsg, or the connection text, under the title "密码修改失败".
    records::box(this,
                 peer::codeAndMessage(records::text(r.object, QStringLiteral("returnCode")),
                                      records::text(r.object, QStringLiteral("rspMsg")), kConnectionFailed),
                 {}, QStringLiteral("密码修改失败"));
}
