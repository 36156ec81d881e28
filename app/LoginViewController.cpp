/*
 * A second merchant login screen, shown with its navigation bar: a boxed mobile and password form,
 * links to a forgotten-password screen and the hotline, and a version check before each request.
 * Blanks are trimmed from both fields with ServeForVCOfTextfield::deleteBlankSpace before they are
 * checked and sent. parseData routes on returnCode. 0000 fills the shopper model and credit fields
 * of DefaultMessage, then acts on the registration status. 1111 keeps the password and the
 * merchant values and presents the tab bar. Anything else shows the reply's msg.
 */
#include "LoginViewController.h"
#include "AppDelegate.h"
#include "CredentialStore.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "FormBody.h"
#include "JsonText.h"
#include "Log.h"
#include "NavigationController.h"
#include "Networking.h"
#include "PeerText.h"
#include "PlaceholderViewController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "SecureBuffer.h"
#include "ServeForVCOfTextfield.h"
#include "Settings.h"
#include "TabBarViewController.h"
#include "VersionCompare.h"
#include "ZUIAction.h"

#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <memory>

using json::unchangedText;

namespace {
const QString kMobileKey = QStringLiteral("mobile");

// The password of one attempt: wiped once the attempt is over.
struct AttemptSecret {
    QString password;
    ~AttemptSecret() { pos::secureWipe(password); }
};

// Builds a style-sheet colour: rgb(230, 230, 230) gives "rgb(230,230,230)".
QString rgb(int r, int g, int b) { return QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b); }
} // namespace

LoginViewController::LoginViewController(QObject* parent)
    : ViewController(parent)
{
}

QString LoginViewController::loginUrl()
{
    // The login goes over plain http to the app host and the version file over https to the
    // web-site host; both hosts come from the settings.
    return QStringLiteral("http://%1/small_agent/appLogin.htm?method=merchantlogin")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::App));
}

QString LoginViewController::versionUrl()
{
    return QStringLiteral("https://%1/appdownload/zozedazevivar_ios_ver")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::WebSite));
}

void LoginViewController::viewDidLoad()
{
    QWidget* v = view();
    v->setAttribute(Qt::WA_StyledBackground);
    v->setObjectName(QStringLiteral("secondLoginView"));
    v->setStyleSheet(QStringLiteral("#secondLoginView{background:%1}").arg(rgb(230, 230, 230)));
    v->setFocusPolicy(Qt::ClickFocus);
    // The view itself is filtered too, so a press on its background can take focus away from the
    // fields.
    v->installEventFilter(this);
    NavigationItem& item = navigationItem();
    item.barTintColor = Qt::black;
    item.titleColor = Qt::white;
    item.tintColor = Qt::white;
    setTitle(QStringLiteral("商户登录"));
    // setUI lays out from the view's current size, so the layout follows whatever size the view
    // has at this point.
    setUI();
}

void LoginViewController::viewWillAppear(bool)
{
    // Only the number is refilled; this screen never reads a stored password back.
    m_mobileTextField->setText(pos::Settings::shared().string(kMobileKey));
    // Shown on each appearance, with the black bar and white title set in viewDidLoad.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false);
}

void LoginViewController::setUI()
{
    QWidget* v = view();
    const int W = v->width(), H = v->height();

    m_loginBackgroundView = new QWidget(v);
    m_loginBackgroundView->setObjectName(QStringLiteral("loginBackgroundView"));
    m_loginBackgroundView->setAttribute(Qt::WA_StyledBackground);
    m_loginBackgroundView->setStyleSheet(
        QStringLiteral("#loginBackgroundView{background:white;border:1px solid %1}").arg(rgb(212, 214, 214)));
    // The box is 100 high and split into two 50-pixel rows; on a 375-wide view it is 355 wide, at
    // x 10 and y 84.
    const int boxW = W - 20, boxH = 100, half = boxH / 2;
    m_loginBackgroundView->setGeometry(10, 84, boxW, boxH);

    // The labels are children of the box, so their coordinates are relative to it.
    auto makeLabel = [this](const QString& text, int y, int h) {
        auto* l = new QLabel(text, m_loginBackgroundView);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color:%1;background:%2;font-size:15px").arg(rgb(109, 109, 110), rgb(249, 249, 250)));
        // Labels sit one pixel inside the box border and are 79 wide, so the fields start after
        // them at x 90.
        l->setGeometry(1, y, 79, h);
        return l;
    };
    m_mobileLabel = makeLabel(QStringLiteral("手机号"), 1, half - 1);
    m_passwordLabel = makeLabel(QStringLiteral("密   码"), half, half - 1);

    auto makeField = [this, boxW, half](const QString& name, const QString& placeholder, int y) {
        auto* f = new QLineEdit(m_loginBackgroundView);
        f->setObjectName(name);
        f->setPlaceholderText(placeholder);
        f->setClearButtonEnabled(true);
        f->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        f->setFrame(false);
        f->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;font-size:15px}"));
        // Each field is boxW-100 wide, so starting at x 90 it ends 10 pixels short of the box's
        // right edge.
        f->setGeometry(90, y, boxW - 100, half);
        f->installEventFilter(this);
        connect(f, &QLineEdit::returnPressed, this, [this, f] { textFieldShouldReturn(f); });
        return f;
    };
    m_mobileTextField = makeField(QStringLiteral("mobileTextField"), QStringLiteral("请输入您的手机号码"), 0);
    m_mobileTextField->setInputMethodHints(Qt::ImhPreferNumbers);
    m_passwordTextField = makeField(QStringLiteral("passwordTextField"), QStringLiteral("请输入您的密码"), half);
    m_passwordTextField->setEchoMode(QLineEdit::Password);
    m_passwordTextField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    m_lineView = new QWidget(m_loginBackgroundView);
    m_lineView->setObjectName(QStringLiteral("lineView"));
    m_lineView->setAttribute(Qt::WA_StyledBackground);
    m_lineView->setStyleSheet(QStringLiteral("background:%1").arg(rgb(151, 151, 151)));
    // Created after the fields, so it is drawn on top of them where they meet at y half.
    m_lineView->setGeometry(0, half, boxW, 1);

    const int boxBottom = 84 + boxH;
    const QString linkStyle = QStringLiteral("QPushButton{border:none;background:transparent;color:%1;font-size:14px}")
                                  .arg(rgb(0, 122, 255));
    m_forgetButton = new QPushButton(QStringLiteral("忘记密码?"), v);
    m_forgetButton->setObjectName(QStringLiteral("forgetPasswordButton"));
    m_forgetButton->setStyleSheet(linkStyle + QStringLiteral("QPushButton{text-align:right}"));
    // Right-aligned 20 pixels from the view's edge and 5 below the box; on a 375-wide view x is
    // 265.
    m_forgetButton->setGeometry(W - 20 - 90, boxBottom + 5, 90, 20);
    connect(m_forgetButton, &QPushButton::clicked, this, &LoginViewController::forgetPasswordButtonAction);

    m_loginButton = new QPushButton(QStringLiteral("登录"), v);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;font-size:18px}"
                                                "QPushButton:pressed{background:%2}")
                                     .arg(rgb(0, 92, 162), rgb(0, 72, 132)));
    m_loginButton->setGeometry(10, boxBottom + 30, W - 20, 48);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginViewController::loginButtonAction);

    m_serviceButton = new QPushButton(QStringLiteral("如有疑问请联系客服"), v);
    m_serviceButton->setObjectName(QStringLiteral("serviceButton"));
    m_serviceButton->setStyleSheet(linkStyle);
    // 20 pixels above the bottom edge: on a 667-high view y is 627.
    m_serviceButton->setGeometry(20, H - 20 - 20, W - 40, 20);
    connect(m_serviceButton, &QPushButton::clicked, this, &LoginViewController::serviceButtonAction);

    // Used here only to trim blanks; its keyboard avoidance is not started.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
}

bool LoginViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The field is told apart by its address: a field being destroyed still
    // sends focus events when it is no longer a QLineEdit.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_mobileTextField)
            textFieldDidBeginEditing(m_mobileTextField);
        else if (watched == m_passwordTextField)
            textFieldDidBeginEditing(m_passwordTextField);
    } else if (event->type() == QEvent::MouseButtonPress && watched == view()) {
        view()->setFocus(); // touches on the screen end editing
    }
    // Events are always passed on to the base filter and never consumed here.
    return ViewController::eventFilter(watched, event);
}

bool LoginViewController::textFieldShouldReturn(QLineEdit* field)
{
    if (field == m_mobileTextField)
        m_passwordTextField->setFocus();
    else if (field == m_passwordTextField)
        loginButtonAction();
    return true;
}

void LoginViewController::hostedAlert(const QString& message, std::function<void()> ok)
{
    // One button, in the cancel position; its callback (if any) runs after the alert closed.
    ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), message, QStringLiteral("确定"), QString(),
                                                   std::move(ok), {}, this);
}

void LoginViewController::loginButtonAction()
{
    // The trimmed number is what is checked and saved; networking trims again from the field
    // rather than reusing this value.
    const QString mobile = ServeForVCOfTextfield::deleteBlankSpace(m_mobileTextField->text());
    // A password made only of blanks counts as missing.
    const bool hasPassword = !ServeForVCOfTextfield::deleteBlankSpace(m_passwordTextField->text()).isEmpty();
    view()->setFocus(); // ends editing
    // Eleven characters, whatever they are: the back end judges the number.
    if (mobile.toUcs4().size() != 11) {
        hostedAlert(QStringLiteral("请输入正确手机号码"));
        return;
    }
    if (!hasPassword) {
        hostedAlert(QStringLiteral("请输入密码"));
        return;
    }
    // Saved before the version check and the request, so it is refilled next time even if the
    // login fails.
    pos::Settings::shared().setValue(kMobileKey, mobile);
    checkForUpdates();
}

void LoginViewController::checkForUpdates()
{
    ZUIAction::showDarkHUD();
    QPointer<LoginViewController> self(this);
    Networking::networkingWithHttpOfGetTo(versionUrl(), [self](const QByteArray& body) {
        // Dismissed before the controller check, so the HUD goes away even when the screen is
        // gone.
        ZUIAction::dismissHUD();
        if (!self)
            return;
        if (body.isEmpty()) {
            // An empty version reply shows kVersionFailed, and no login is attempted.
            self->hostedAlert(kVersionFailed);
            return;
        }
        QString verName, url;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (doc.isObject()) {
            const QJsonObject o = doc.object();
            // A missing or empty verName skips the update prompt, and the login goes ahead.
            verName = unchangedText(o, QStringLiteral("verName"));
            url = unchangedText(o, QStringLiteral("url"));
        }
        // Compared number by number: "2.1.10" is older than "2.2.0", which
        // the digits with their dots removed (2110 against 220) would not say.
        if (!verName.isEmpty() && version::compareDotted(verName, version::bundleShortVersion()) > 0) {
            // A newer version ends the attempt here; the merchant must log in again after the
            // prompt.
            self->hostedAlert(QStringLiteral("检测到新版本,请进行更新"), [url] {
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
        // The version is the same or older, or the version file is not a JSON object: log in.
        self->networking();
    });
}

void LoginViewController::networking()
{
    const QString mobile = ServeForVCOfTextfield::deleteBlankSpace(m_mobileTextField->text());
    auto secret = std::make_shared<AttemptSecret>();
    // The trimmed password is the one sent and, on success, the one stored.
    secret->password = ServeForVCOfTextfield::deleteBlankSpace(m_passwordTextField->text());
    // Values are percent-encoded: "&", "=" or "+" in a password reach the back
    // end as typed and cannot add a parameter.
    QString body = FormBody{{QStringLiteral("tel"), mobile}, {QStringLiteral("password"), secret->password}}.encoded();
    ZUIAction::showDarkHUD();
    QPointer<LoginViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(loginUrl(), body, [self, secret](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply, secret->password);
    });
    // The local encoded body is wiped right after the post is started.
    pos::secureWipe(body);
}

void LoginViewController::parseData(const QByteArray& body, const QString& sentPassword)
{
    if (body.isEmpty()) {
        // An empty login reply shows kLoginFailed rather than a refusal text.
        hostedAlert(kLoginFailed);
        return;
    }
    const json::Reply reply = json::parseReply(body);
    // A reply that is not a JSON object gets an empty code and falls through to the failure branch
    // at the end.
    const QString code = reply.ok ? reply.text(QStringLiteral("returnCode")) : QString();
    DefaultMessage* message = DefaultMessage::shareDefaultMessage();
    // 0000 does not log in: it stores the shopper data and then acts on the registration status.
    if (code == QLatin1String("0000")) {
        const QJsonObject& r = reply.object;
        // The new model is handed to DefaultMessage, which takes ownership. feelist is set only
        // when it is an array, so any other type leaves the model's own value.
        auto model = std::make_unique<ShopperinformModel>();
        const QJsonObject p = r.value(QStringLiteral("shopperinform")).toObject();
        if (p.value(QStringLiteral("feelist")).isArray())
            model->setFeelist(p.value(QStringLiteral("feelist")).toArray());
        model->setT0Fee(unchangedText(p, QStringLiteral("t0Fee")));
        model->setShopperLimit(unchangedText(p, QStringLiteral("shopperLimit")));
        model->setScompany(unchangedText(p, QStringLiteral("scompany")));
        // The key is "openT+0", with a plus sign, unlike the setter's name.
        model->setOpenT0(unchangedText(p, QStringLiteral("openT+0")));
        model->setAgentid(unchangedText(p, QStringLiteral("agentid")));
        model->setT0Type(unchangedText(p, QStringLiteral("t0Type")));
        model->setT1Type(unchangedText(p, QStringLiteral("t1Type")));
        model->setT0additionfee(unchangedText(p, QStringLiteral("t0additionfee")));
        model->setT0topamount(unchangedText(p, QStringLiteral("t0topamount")));
        model->setT0maxamount(unchangedText(p, QStringLiteral("t0maxamount")));
        model->setT0minamount(unchangedText(p, QStringLiteral("t0minamount")));
        model->setT0fixedamount(unchangedText(p, QStringLiteral("t0fixedamount")));
        model->setT1fee(unchangedText(p, QStringLiteral("t1fee")));
        model->setT1topamount(unchangedText(p, QStringLiteral("t1topamount")));
        model->setCardType(unchangedText(p, QStringLiteral("cardType")));
        message->setShopperinform(std::move(model));
        // These four credit values come from the reply's top level, beside shopperinform.
        message->setShopper_credit(unchangedText(r, QStringLiteral("shopper_credit")));
        message->setShopper_month(unchangedText(r, QStringLiteral("shopper_month")));
        message->setPersonal_credit(unchangedText(r, QStringLiteral("personal_credit")));
        message->setPersonal_month(unchangedText(r, QStringLiteral("personal_month")));

        const QString status = unchangedText(r, QStringLiteral("status"));
        // These alerts use the static ZUIAction call without this controller as host, unlike
        // hostedAlert.
        auto alert = [](const QString& text) {
            ZUIAction::showAlertWithTitle(QStringLiteral("提示"), text, QStringLiteral("确定"), QString());
        };
        // Status 1 opens the registration wizard for the trimmed number; 2, 3 and 4 show fixed
        // texts.
        if (status == QLatin1String("1"))
            openRegistrationWizard(ServeForVCOfTextfield::deleteBlankSpace(m_mobileTextField->text()));
        else if (status == QLatin1String("2"))
            alert(QStringLiteral("注册已提交"));
        else if (status == QLatin1String("3"))
            alert(QStringLiteral("邀请已被撤销,请联系代理商"));
        else if (status == QLatin1String("4"))
            alert(QStringLiteral("本账户无权限进行注册, 请联系代理商"));
        else
            alert(peertext::shown(status, kRefusedWithoutText)); // an unknown state as received
        return;
    }
    // 1111 is the only code that logs in.
    if (code == QLatin1String("1111")) {
        // The password that went to the back end, not the field's text: the
        // field may hold blanks the request did not carry.
        pos::CredentialStore::shared().write(kPasswordItem, sentPassword, [](bool ok) {
            if (!ok)
                qCWarning(lcApp) << "the login password could not be kept in the credential store";
        });
        const QJsonObject& r = reply.object;
        // Read from the reply's top level, not from shopperinform.
        message->setScompany(unchangedText(r, QStringLiteral("scompany")));
        message->setShopperid(unchangedText(r, QStringLiteral("shopperid")));
        message->setMerchantKey(unchangedText(r, QStringLiteral("merchantKey")));
        auto* tabs = new TabBarViewController;
        AppDelegate::shared()->setZTabBarController(tabs);
        // The tab bar is registered with the app delegate before it is presented over this screen.
        presentViewController(tabs, true);
        return;
    }
    // A refusal, or a reply that is not the back end's object: its "msg", or
    // a plain failure text when it has none (never "(null)").
    hostedAlert(peertext::shown(reply.ok ? reply.text(QStringLiteral("msg")) : QString(), kRefusedWithoutText));
}

void LoginViewController::openRegistrationWizard(const QString& tel)
{
    ViewController* vc = kRegistrationWizard.create();
    // A created screen gets the number before it is pushed; when none is created, a placeholder
    // named after the class stands in.
    if (vc)
        dynamic_cast<RegistrationWizardScreen*>(vc)->setRegisterTel(tel);
    else
        vc = new PlaceholderViewController(QStringLiteral("商户面签"), kRegistrationWizard.name());
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}

void LoginViewController::forgetPasswordButtonAction()
{
    ViewController* vc = kForgottenPassword.createOrStandIn(QStringLiteral("忘记密码"));
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}

void LoginViewController::serviceButtonAction()
{
    auto& s = pos::Settings::shared();
    const QString digits = s.hotlineDigits();
    // Cancel comes first and confirm second; only confirm opens the tel: address built from the
    // digits, while the prompt shows the display text.
    ZUIAction::shareZUIAction()->showAlerWithTitle(
        QStringLiteral("提示"), QStringLiteral("是否拨打客服电话") + s.hotlineDisplay(), QStringLiteral("取消"),
        QStringLiteral("确定"), {}, [digits] { pos::SystemServices::openUrl(QStringLiteral("tel://") + digits); }, this);
}

void LoginViewController::rightBarItemAction()
{
    // createOrStandIn gives a screen in either case, so vc is pushed, or deleted when there is no
    // stack.
    ViewController* vc = kMobileNumberStep.createOrStandIn(QStringLiteral("商户注册"));
    if (auto* nav = navigationController())
        nav->pushViewController(vc, true);
    else
        delete vc;
}
