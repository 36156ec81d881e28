/*
 * Builds the merchant login screen in absolute coordinates taken from the view's size. It refills
 * the saved mobile number and, when remembering is on, the password from the credential store. A
 * login runs as a chain of asynchronous steps: nextButtonAction checks the fields, checkForUpdates
 * either offers a newer version or calls networking, and networking posts the encoded credentials.
 * parseData then keeps the password, saves the remember flag and opens the agreement on a first
 * login, or the home screen otherwise. Each callback holds a QPointer and does nothing once the
 * controller is gone.
 */
#include "LoginController.h"
#include "AppArtwork.h"
#include "AppDelegate.h"
#include "CredentialStore.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "FirstSheetViewController.h"
#include "FormBody.h"
#include "Gestures.h"
#include "JsonText.h"
#include "Log.h"
#include "Networking.h"
#include "PeerText.h"
#include "PlaceholderViewController.h"
#include "PopupAction.h"
#include "ScreenRegistry.h"
#include "SecureBuffer.h"
#include "ServeForVCOfTextfield.h"
#include "Settings.h"
#include "SignNavController.h"
#include "TelephoneView.h"
#include "VersionCompare.h"
#include "ZUIAction.h"

#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <memory>

namespace {
const QString kMobileKey = QStringLiteral("mobile");
const QString kRememberKey = QStringLiteral("isRememberPassword");
const QString kLegacyPasswordKey = QStringLiteral("password");
// Shown for an empty version reply, an empty or non-JSON login reply, and a refusal that carries
// no text.
const QString kConnectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");

// The password of one attempt: wiped once the attempt is over.
struct AttemptSecret {
    QString password;
    // Runs on destruction, so whichever owner is released last wipes the text.
    ~AttemptSecret() { pos::secureWipe(password); }
};
} // namespace

LoginController::LoginController(QObject* parent)
    : ViewController(parent)
{
}

QString LoginController::loginUrl()
{
    // The login goes over plain http to the app host and the version file over https to the
    // web-site host; both hosts come from the settings.
    return QStringLiteral("http://%1/small_agent/appLogin.htm?method=merchantlogin")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::App));
}

QString LoginController::versionUrl()
{
    return QStringLiteral("https://%1/appdownload/zozedazevivar_ios_ver")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::WebSite));
}

void LoginController::viewDidLoad()
{
    // Remembering is switched on at every load, whatever the settings hold; the saved flag only
    // decides whether refill reads the password back.
    m_isRememberPassword = 1;
    QWidget* v = view();
    v->setAttribute(Qt::WA_StyledBackground);
    v->setObjectName(QStringLiteral("loginView"));
    v->setStyleSheet(QStringLiteral("#loginView{background: rgb(237,248,254);}"));
    v->setFocusPolicy(Qt::ClickFocus);
    // contentView sizes everything from the view's width and height, so the layout follows the
    // size the view has at this point.
    contentView();
}

void LoginController::contentView()
{
    QWidget* v = view();
    const int W = v->width(), H = v->height();

    auto* logo = new QLabel(v);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(AppArtwork::image(QStringLiteral("logo"), QSize(187, 79)));
    logo->setStyleSheet(QStringLiteral("background:transparent"));
    // Centred, since 93 is about half the 187-pixel width: on a 375-wide view the logo spans x 94
    // to 281 and starts one eighth of the way down.
    logo->setGeometry(W / 2 - 93, H / 8, 187, 79);

    auto makeField = [v](const QString& name, const QString& placeholder) {
        auto* f = new QLineEdit(v);
        f->setObjectName(name);
        f->setPlaceholderText(placeholder);
        f->setClearButtonEnabled(true);
        f->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:0.5px solid rgb(0,131,210);border-radius:5px;"
                                        "padding-left:8px;font-size:16px;color:rgb(0,91,159)}"));
        QPalette p = f->palette();
        p.setColor(QPalette::PlaceholderText, QColor(0, 122, 255));
        p.setColor(QPalette::Text, QColor(0, 91, 159));
        f->setPalette(p);
        return f;
    };
    m_userIdField = makeField(QStringLiteral("userIdField"), QStringLiteral("请输入用户名"));
    m_userIdField->setInputMethodHints(Qt::ImhPreferNumbers);
    const int logoBottom = H / 8 + 79;
    // Example on a 375×667 view: the logo bottom is 83+79 = 162, and adding 33 and 26 gives y 221;
    // the field is 327 wide.
    m_userIdField->setGeometry(24, logoBottom + H / 20 + H / 25, W - 48, 48);
    m_userPassField = makeField(QStringLiteral("userPassField"), QStringLiteral("请输入密码"));
    m_userPassField->setEchoMode(QLineEdit::Password);
    m_userPassField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // bottom() is the last row inside the field, so bottom()+1 is its lower edge, and the password
    // field starts 10 pixels below that.
    m_userPassField->setGeometry(24, m_userIdField->geometry().bottom() + 1 + 10, W - 48, 48);
    for (QLineEdit* f : {m_userIdField, m_userPassField}) {
        f->installEventFilter(this);
        connect(f, &QLineEdit::returnPressed, this, [this, f] { textFieldShouldReturn(f); });
    }
    const int passBottom = m_userPassField->geometry().bottom() + 1;

    m_selectedBtn = new QPushButton(QStringLiteral("  记住密码"), v);
    m_selectedBtn->setObjectName(QStringLiteral("selectedBtn"));
    m_selectedBtn->setIcon(QIcon(AppArtwork::image(QStringLiteral("登陆_选中"), QSize(18, 18))));
    m_selectedBtn->setIconSize(QSize(18, 18));
    m_selectedBtn->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:rgb(0,131,210);"
                                                "font-size:16px;text-align:left}"));
    m_selectedBtn->setGeometry(24, passBottom + 10, 100, 24);
    // The icon is the only visible sign of m_isRememberPassword; selectCheck swaps it on each
    // click.
    connect(m_selectedBtn, &QPushButton::clicked, this, &LoginController::selectCheck);

    auto* forget = new QPushButton(QStringLiteral("忘记密码？"), v);
    forget->setObjectName(QStringLiteral("forgetPasswordButton"));
    forget->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:rgb(151,151,151);font-size:16px}"));
    // Right-aligned with the password field: its right edge minus the 100-pixel button width.
    forget->setGeometry(m_userPassField->geometry().right() + 1 - 100, passBottom + 10, 100, 24);
    connect(forget, &QPushButton::clicked, this, &LoginController::forgetPasswordButtonAction);

    m_loginButton = new QPushButton(QStringLiteral("商户登录"), v);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,131,210);color:white;border:none;border-radius:3px;"
                                                "font-size:18px}QPushButton:pressed{background:rgb(0,105,170)}"));
    m_loginButton->setGeometry(24, passBottom + 10 + 24 + H / 15, W - 48, 48);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginController::nextButtonAction);

    // The telephone strip fills the bottom tenth of the view; tapping it offers to call the
    // hotline.
    m_telephoneView = new TelephoneView(QRect(0, H * 9 / 10, W, H / 10), v);
    m_telephoneView->questionLabel()->setText(QStringLiteral("使用中如有问题，请拨打客服热线"));
    m_telephoneView->telephoneLabel()->setText(pos::Settings::shared().hotlineDisplay());
    pos::onTap(m_telephoneView, [this] { tapGestureAction(); });
}

void LoginController::viewWillAppear(bool)
{
    // Runs on each appearance rather than once at load, so the fields show the settings as they
    // stand when the screen appears.
    refill();
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    // The keyboard service covers the whole view; textFieldDidBeginEditing later tells it which
    // height to keep visible.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
}

void LoginController::refill()
{
    auto& settings = pos::Settings::shared();
    m_userIdField->setText(settings.string(kMobileKey));
    const bool remembered = settings.boolValue(kRememberKey);
    // Cleared first because the store answers asynchronously: the field stays empty until a stored
    // password arrives, and stays empty if none does.
    m_userPassField->clear();
    QPointer<LoginController> self(this);
    auto fillPassword = [self, remembered] {
        if (!self || !remembered)
            return;
        pos::CredentialStore::shared().read(kPasswordItem, [self](QString value, bool ok) {
            // A password the merchant began to type meanwhile is left alone.
            if (self && ok && self->m_userPassField->text().isEmpty())
                self->m_userPassField->setText(value);
            // Wiped whether or not the value was used, and also when the controller is gone.
            pos::secureWipe(value);
        });
    };
    // A password an earlier installation left in the settings file moves into
    // the credential store, and leaves the file only once it is safely there.
    if (settings.contains(kLegacyPasswordKey)) {
        QString legacy = settings.string(kLegacyPasswordKey);
        // The fill waits for the write to finish, so it reads the store after the moved password
        // is in it. On a failed write the fill still runs, and the setting is kept for the next
        // attempt.
        pos::CredentialStore::shared().write(kPasswordItem, legacy, [fillPassword](bool ok) {
            if (ok)
                pos::Settings::shared().remove(kLegacyPasswordKey);
            else
                qCWarning(lcApp) << "the stored password could not be moved into the credential store";
            fillPassword();
        });
        pos::secureWipe(legacy);
    } else {
        fillPassword();
    }
}

bool LoginController::eventFilter(QObject* watched, QEvent* event)
{
    // The field is told apart by its address, never by casting `watched`: a
    // field being destroyed still sends focus events, from ~QWidget, when it is
    // no longer a QLineEdit.
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        QLineEdit* field = watched == m_userIdField ? m_userIdField : watched == m_userPassField ? m_userPassField : nullptr;
        if (field && type == QEvent::FocusIn)
            textFieldDidBeginEditing(field);
        else if (field)
            textFieldDidEndEditing(field);
    }
    // The event is always passed on; this filter only watches and never consumes.
    return ViewController::eventFilter(watched, event);
}

void LoginController::textFieldDidBeginEditing(QLineEdit* field)
{
    if (!m_serve)
        return;
    // Keep the field's bottom edge above the keyboard.
    const QRect inView(field->mapTo(view(), QPoint(0, 0)), field->size());
    // setHeight receives the field's lower edge in view coordinates: a field at y 221 that is 48
    // high gives 269.
    m_serve->setHeight(inView.bottom() + 1);
    m_serve->setOriginY(0);
    m_serve->changeViewFrame();
}

bool LoginController::textFieldShouldReturn(QLineEdit* field)
{
    if (field == m_userIdField)
        m_userPassField->setFocus();
    else
        view()->setFocus();
    return true;
}

void LoginController::textFieldDidEndEditing(QLineEdit*)
{
    view()->move(0, 0);
}

void LoginController::showBox(const QString& message, std::function<void()> okAction)
{
    PopupAction::popupWithTitle(QStringLiteral("提示"), message, QStringLiteral("确定"), QString(), std::move(okAction), {}, this);
}

void LoginController::nextButtonAction()
{
    const QString mobile = m_userIdField->text();
    // Only whether a password exists is read here; networking reads the text again when it sends.
    const bool hasPassword = !m_userPassField->text().isEmpty();
    view()->setFocus(); // ends editing
    // Eleven characters, whatever they are: the back end judges the number.
    if (mobile.toUcs4().size() != 11) {
        showBox(QStringLiteral("请输入正确手机号码"));
        return;
    }
    if (!hasPassword) {
        showBox(QStringLiteral("请输入密码"));
        return;
    }
    // The number is saved before the attempt, so it is refilled next time even if the login fails.
    pos::Settings::shared().setValue(kMobileKey, mobile);
    checkForUpdates();
}

void LoginController::checkForUpdates()
{
    ZUIAction::showDarkHUD();
    QPointer<LoginController> self(this);
    Networking::networkingWithHttpOfGetTo(versionUrl(), [self](const QByteArray& body) {
        // Dismissed before the controller check, so the HUD goes away even when the screen is
        // gone.
        ZUIAction::dismissHUD();
        if (!self)
            return;
        if (body.isEmpty()) {
            self->showBox(kConnectionFailed);
            return;
        }
        QString verName, url;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (doc.isObject()) {
            const QJsonObject o = doc.object();
            // verName is read only when the key is present; a missing key leaves it empty, and the
            // update prompt is skipped.
            if (o.contains(QStringLiteral("verName")))
                verName = json::textForm(o, QStringLiteral("verName"));
            // The address must be a JSON string; any other type gives an empty address.
            url = o.value(QStringLiteral("url")).toString();
        }
        // Compared part by part: "2.1.10" is older than "2.2.0".
        if (!verName.isEmpty() && version::compareDotted(verName, version::bundleShortVersion()) > 0) {
            // A newer version stops the attempt: the button only opens the address, and the
            // merchant must press login again.
            self->showBox(QStringLiteral("检测到新版本,请进行更新"), [url] {
                // Only a web address over TLS is opened; any other scheme the
                // version file names (a dialler, a file, a script) is not.
                const QUrl link(url, QUrl::StrictMode);
                if (link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty())
                    pos::SystemServices::openUrl(url);
                else if (!url.isEmpty())
                    qCWarning(lcApp) << "the update address is not an https address; not opened";
            });
            return;
        }
        // The version is the same or older, or the version file is not a JSON object: the login
        // goes ahead.
        self->networking();
    });
}

void LoginController::networking()
{
    // Shared with the request callback, so the password outlives this call for parseData and is
    // wiped when the callback is released.
    auto secret = std::make_shared<AttemptSecret>();
    secret->password = m_userPassField->text();
    // Every value is percent-encoded: the number and the password reach the
    // back end as typed, whatever characters they hold.
    QString body = FormBody{{QStringLiteral("tel"), m_userIdField->text()}, {QStringLiteral("password"), secret->password}}.encoded();
    ZUIAction::showDarkHUD();
    QPointer<LoginController> self(this);
    Networking::networkingWithHTTPOfPostTo(loginUrl(), body, [self, secret](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply, secret->password);
    });
    // The local encoded body is wiped right after the post is started.
    pos::secureWipe(body);
}

void LoginController::parseData(const QByteArray& body, const QString& password)
{
    if (body.isEmpty()) {
        showBox(kConnectionFailed);
        return;
    }
    const json::Reply reply = json::parseReply(body);
    if (!reply.ok) {
        // Not a JSON object: no answer of the back end, not a refusal with a text.
        showBox(kConnectionFailed);
        return;
    }
    if (!reply.succeeded()) {
        // A refusal without a text shows the screen's failure text, never "(null)".
        showBox(peertext::shown(reply.text(QStringLiteral("rspMsg")), kConnectionFailed));
        return;
    }
    // Written on every successful login, whatever the remember flag says; refill reads it back
    // only when the flag was saved as true.
    pos::CredentialStore::shared().write(kPasswordItem, password, [](bool ok) {
        if (!ok)
            qCWarning(lcApp) << "the login password could not be kept in the credential store";
    });
    auto& settings = pos::Settings::shared();
    // The int flag is saved as a bool: 1 becomes true and 0 becomes false.
    settings.setValue(kRememberKey, m_isRememberPassword == 1);
    settings.synchronize();

    DefaultMessage* message = DefaultMessage::shareDefaultMessage();
    message->fillFromLoginReply(reply.object);
    // firstLogin is compared as text, so only exactly "true" opens the agreement.
    if (message->firstLogin() == QLatin1String("true"))
        showAgreement();
    else
        presentHome(false);
}

void LoginController::showAgreement()
{
    ViewController* vc = kAgreement.create();
    // A created screen that is not an AgreementScreen is replaced by a placeholder that stands in
    // for it, named after the class.
    auto* agreement = dynamic_cast<AgreementScreen*>(vc);
    if (!agreement) {
        auto* standIn = new PlaceholderViewController(QStringLiteral("商户协议"), kAgreement.name());
        vc = standIn;
        agreement = standIn;
    }
    QPointer<LoginController> self(this);
    // done makes the agreement's back action open the home screen at most once, however often it
    // fires.
    auto done = std::make_shared<bool>(false);
    agreement->back([self, done] {
        if (!self || *done)
            return;
        *done = true;
        self->presentHome(true);
    });
    // The navigation back button is hidden, so the agreement is left through its own back action.
    vc->setHidesBackButton(true);
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
}

void LoginController::presentHome(bool afterAgreement)
{
    auto* home = new FirstSheetViewController;
    auto* nav = new SignNavController(home);
    // The new navigation stack is registered with the app delegate before it is presented.
    AppDelegate::shared()->setZNaviController(nav);
    std::function<void()> completion;
    if (afterAgreement) {
        // The agreement goes, so that logout shows the login screen again.
        QPointer<LoginController> self(this);
        completion = [self] {
            if (self && self->navigationController())
                self->navigationController()->popToRootViewControllerAnimated(false);
        };
    }
    // completion is empty unless afterAgreement is set, so a direct login leaves this stack as it
    // is.
    presentViewController(nav, true, completion);
}

void LoginController::selectCheck()
{
    // Flips between 1 and 0; any value other than 1 becomes 1.
    m_isRememberPassword = m_isRememberPassword == 1 ? 0 : 1;
    const QString image = m_isRememberPassword == 1 ? QStringLiteral("登陆_选中") : QStringLiteral("登陆_空");
    m_selectedBtn->setIcon(QIcon(AppArtwork::image(image, QSize(18, 18))));
}

void LoginController::forgetPasswordButtonAction()
{
    ViewController* vc = kForgottenPassword.createOrStandIn(QStringLiteral("忘记密码"));
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
}

void LoginController::tapGestureAction()
{
    // The digits form the tel: address, while the prompt shows the display text.
    const QString digits = pos::Settings::shared().hotlineDigits();
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"),
                                QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay(),
                                QStringLiteral("取消"), QStringLiteral("确定"), {},
                                [digits] { pos::SystemServices::openUrl(QStringLiteral("tel://") + digits); }, this);
}
