/*
 * Shows the change-password screen: a panel with the merchant name and login mobile, three
 * password fields and a confirm button. A tap runs its checks in order. An empty old password is
 * refused at once. Otherwise the old password is checked against the login password
 * asynchronously, the two new fields must then agree, and finally the new password is posted. The
 * reply goes to handlePasswordChangeReply with two endings: on success the swiper is disconnected
 * and the shared profile is cleared, otherwise the screen is only dismissed. m_checking blocks a
 * second tap while the asynchronous check runs, and a ServeForVCOfTextfield shifts the view so the
 * edited field stays above the keyboard.
 */
#include "ChangePasswordViewController.h"
#include "FilteredField.h"
#include "PasswordChange.h"
#include "RecordsSupport.h"

#include <DefaultMessage.h>
#include <JNSwiperService.h>
#include <NavigationController.h>
#include <ServeForVCOfTextfield.h>
#include <Settings.h>
#include <TabBarController.h>

#include <QLabel>
#include <QPushButton>

namespace {
QWidget* panel(QWidget* parent, const QRect& r)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("panel"));
    w->setAttribute(Qt::WA_StyledBackground);
    // The stylesheet is scoped to the object name so that the border does not spread to the labels
    // and fields inside the panel.
    w->setStyleSheet(QStringLiteral("#panel{background:white;border:1px solid lightgray;border-radius:2px}"));
    w->setGeometry(r);
    return w;
}
} // namespace

ChangePasswordViewController::ChangePasswordViewController(QObject* parent)
    : ViewController(parent)
{
}

void ChangePasswordViewController::viewDidLoad()
{
    // The whole UI is built when the view loads; the labels are filled later in viewWillAppear, so
    // they show current values each time the screen appears.
    createUI();
}

void ChangePasswordViewController::createUI()
{
    setTitle(QStringLiteral("修改密码"));
    records::blueBar(this);
    // Opened from the account tab: the screen takes the whole height.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(true);
    records::paint(view(), 237, 248, 254);
    const int SW = screenSize().width();
    const int top = NavigationController::kBarHeight;
    QWidget* one = panel(view(), QRect(10, top + 15, SW - 20, 80));
    auto* nameTitle = new QLabel(QStringLiteral("商户名称"), one);
    nameTitle->setGeometry(12, 4, 80, 36);
    m_nameLabel = new QLabel(one);
    m_nameLabel->setGeometry(95, 4, SW - 127, 36);
    auto* opTitle = new QLabel(QStringLiteral("登录账号"), one);
    opTitle->setGeometry(12, 40, 80, 36);
    m_operatorLabel = new QLabel(one);
    m_operatorLabel->setGeometry(95, 40, SW - 127, 36);
    // The border is removed per label so that labels inside a bordered panel do not draw frames of
    // their own.
    for (QLabel* l : {nameTitle, m_nameLabel, opTitle, m_operatorLabel})
        l->setStyleSheet(QStringLiteral("border:none;font-size:15px"));

    QWidget* two = panel(view(), QRect(10, top + 110, SW - 20, 150));
    auto field = [&](const QString& placeholder, int y) {
        auto* f = new FilteredField(two);
        f->setGeometry(12, y, SW - 44, 48);
        f->setPlaceholderText(placeholder);
        f->setEchoMode(QLineEdit::Password);
        f->setFrame(false);
        f->setStyleSheet(QStringLiteral("border:none;border-bottom:1px solid rgb(222,222,222);font-size:15px;background:white"));
        // Every field reports the start of editing, so the view can be moved for that particular
        // field.
        f->setOnBeginEditing([this, f] { beginEditing(f); });
        return f;
    };
    m_old = field(QStringLiteral("请输入旧密码"), 1);
    m_old->setObjectName(QStringLiteral("oldPasswordTextfield"));
    m_new = field(QStringLiteral("请输入新密码"), 50);
    m_new->setObjectName(QStringLiteral("getPasswordTextfield"));
    m_again = field(QStringLiteral("请再次输入新密码"), 99);
    m_again->setObjectName(QStringLiteral("againGetPasswordTextfield"));
    // The return key moves focus old → new → again and then to the view, which ends editing
    // without submitting.
    m_old->setOnReturn([this] { m_new->setFocus(); });
    m_new->setOnReturn([this] { m_again->setFocus(); });
    m_again->setOnReturn([this] { view()->setFocus(); });

    m_button = new QPushButton(QStringLiteral("确认修改"), view());
    m_button->setObjectName(QStringLiteral("changePasswordButton"));
    m_button->setGeometry(10, top + 285, SW - 20, 48);
    m_button->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:2px;"
                                           "font-size:17px}QPushButton:pressed{background:rgb(0,70,130)}"));
    connect(m_button, &QPushButton::clicked, this, &ChangePasswordViewController::changePasswordButtonAction);
}

void ChangePasswordViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The shared keyboard helper is taken and attached each time the screen appears; beginEditing
    // fetches it again if this has not happened yet.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
    m_nameLabel->setText(DefaultMessage::shareDefaultMessage()->scompany());
    m_operatorLabel->setText(pos::Settings::shared().string(QStringLiteral("mobile")));
}

void ChangePasswordViewController::beginEditing(FilteredField* field)
{
    if (!m_serve)
        m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    // The field's frame is mapped into view coordinates and the bottom + 1 is passed as the height
    // to keep visible. For example, a field at y 50 with height 48 in the panel at top + 110
    // covers view rows top+160 to top+207, so the height passed is top + 208.
    const QRect inView(field->mapTo(view(), QPoint(0, 0)), field->size());
    m_serve->setHeight(inView.bottom() + 1);
    m_serve->setOriginY(0);
    m_serve->changeViewFrame();
}

void ChangePasswordViewController::refuse(const QString& message, std::function<void()> after)
{
    records::box(this, message, std::move(after));
}

void ChangePasswordViewController::changePasswordButtonAction()
{
    // While the old password is being checked, further taps are ignored.
    if (m_checking)
        return;
    view()->setFocus();
    QPointer<ChangePasswordViewController> self(this);
    // After a refusal, both new fields are cleared and focus returns to the old password, so the
    // user starts over.
    auto focusOld = [self] {
        if (!self)
            return;
        self->m_new->clear();
        self->m_again->clear();
        self->m_old->setFocus();
    };
    if (m_old->text().isEmpty()) {
        refuse(QStringLiteral("请输入密码"), focusOld);
        return;
    }
    // The flag is cleared as the first step of the callback, before either outcome, so a refusal
    // still lets the next tap through.
    m_checking = true;
    // The old password is handed over as a getter, and the result only decides whether to refuse
    // or go on to the new fields.
    records::verifyLoginPassword(this, [self] { return self->m_old->text(); }, [self, focusOld](bool matches) {
        self->m_checking = false;
        if (!matches) {
            self->refuse(QStringLiteral("密码输入错误"), focusOld);
            return;
        }
        self->checkNewPassword();
    });
}

void ChangePasswordViewController::checkNewPassword()
{
    QPointer<ChangePasswordViewController> self(this);
    const QString pass = m_new->text(), again = m_again->text();
    // An empty new password clears only the repeat field and focuses the new one; the old password
    // is kept.
    if (pass.isEmpty()) {
        refuse(QStringLiteral("请输入新密码"), [self] {
            if (self) {
                self->m_again->clear();
                self->m_new->setFocus();
            }
        });
        return;
    }
    auto againOnly = [self] {
        if (self) {
            self->m_again->clear();
            self->m_again->setFocus();
        }
    };
    // An empty repeat and a mismatch get the same message. For example, "abc123" against "abc124"
    // clears the repeat field and focuses it, keeping the first new password.
    if (again.isEmpty() || pass != again) {
        refuse(QStringLiteral("请再次输入新密码"), againOnly);
        return;
    }
    // No length rule here: this screen sends whatever both new fields agree on.
    networking();
}

void ChangePasswordViewController::networking()
{
    // The repeat field's text is sent; at this point it equals the new field, because
    // checkNewPassword has just compared them.
    records::postNewPassword(this, pos::Settings::shared().string(QStringLiteral("mobile")), m_again->text(),
                             [this](const QByteArray& reply) { parseData(reply); });
}

void ChangePasswordViewController::parseData(const QByteArray& body)
{
    // Either way the tab shell goes; only a change ends the session.
    records::handlePasswordChangeReply(
        this, body,
        [this] {
            // On success the screen closes first; the swiper disconnect and the profile reset run
            // in the dismissal's completion.
            dismissViewControllerAnimated(true, [] {
                JNSwiperService::sharedInstance()->disConnectSwiper();
                ::resetValueOfDefaultMessage();
                // The whole fee profile goes: an empty one, so no reader of it meets nothing.
                DefaultMessage::shareDefaultMessage()->setShopperinform(std::make_unique<ShopperinformModel>());
            });
        },
        [this] { dismissViewControllerAnimated(true, {}); });
}

void ChangePasswordViewController::resetValueOfDefaultMessage()
{
    ::resetValueOfDefaultMessage();
    // This does the same reset as the success path, but does not dismiss the screen or disconnect
    // the swiper.
    DefaultMessage::shareDefaultMessage()->setShopperinform(std::make_unique<ShopperinformModel>());
}
