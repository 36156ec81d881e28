/*
 * Builds the password-change screen: a header with the merchant name and stored mobile, three
 * password fields and a confirm button, all placed by absolute geometry under the navigation bar.
 * Typing in the two new-password fields is filtered through allowedCharacters and capped by a
 * position check, and return moves focus down the fields only when the current one holds text.
 * Pressing the button runs the checks in a fixed order: old password present, old password matched
 * asynchronously against the stored login password, then the new pair (non-empty, equal, long
 * enough), and only then posts the change, whose reply either logs out or dismisses the screen.
 */
#include "ModifyPasswordController.h"
#include "DefaultMessage.h"
#include "FilteredField.h"
#include "NavigationController.h"
#include "PXBoardShowupAdapter.h"
#include "PasswordChange.h"
#include "RecordsSupport.h"
#include "ServeForVCOfTextfield.h"
#include "Settings.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>

namespace {
// A code point passes when it falls in any listed range or is a carriage return or line feed; for
// example 'A' (0x41) lies in the first range and is kept, while a tab (0x09) lies in none and is
// dropped.
bool allowed(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0x9F) || (c >= 0xA0 && c <= 0xBE)
        || (c >= 0x2000 && c <= 0x201F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || c == '\r' || c == '\n';
}
} // namespace

ModifyPasswordController::ModifyPasswordController(QObject* parent)
    : ViewController(parent)
{
}

void ModifyPasswordController::viewDidLoad()
{
    setTitle(QStringLiteral("密码修改"));
    records::blueBar(this);
    QWidget* v = view();
    records::paint(v, 237, 248, 254);
    v->setFocusPolicy(Qt::ClickFocus);
    // Every child below is positioned from this width and the bar height, so the layout relies on
    // the view already having its final size when viewDidLoad runs.
    const int W = v->width();
    const int top = NavigationController::kBarHeight;

    // 1. Header band: the merchant's name and the stored mobile.
    auto* header = new QWidget(v);
    header->setObjectName(QStringLiteral("header"));
    records::paint(header, 255, 255, 255);
    header->setGeometry(0, top, W, 52);
    auto* line = new QWidget(header);
    records::paint(line, 222, 222, 222); // (189,189,189) at half opacity over white
    line->setGeometry(0, 51, W, 1);
    m_nameLabel = new QLabel(QStringLiteral("商户名称：%1").arg(DefaultMessage::shareDefaultMessage()->scompany()), header);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setGeometry(16, 0, W / 2 - 16, 51);
    m_nameLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(51,51,51)"));
    m_mobileLabel = new QLabel(pos::Settings::shared().string(QStringLiteral("mobile")), header);
    m_mobileLabel->setObjectName(QStringLiteral("mobileLabel"));
    m_mobileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_mobileLabel->setGeometry(W / 2, 0, W / 2 - 14, 51);
    m_mobileLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(51,51,51)"));

    // 2. The three fields.
    auto makeField = [&](const QString& placeholder, int y, const QString& name) {
        auto* f = new FilteredField(v);
        f->setObjectName(name);
        f->setPlaceholderText(placeholder);
        f->setEchoMode(QLineEdit::Password);
        f->setGeometry(24, y, W - 48, 48);
        f->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid rgb(0,131,210);border-radius:2px;"
                                        "padding-left:8px;font-size:15px}"));
        f->setOnBeginEditing([this, f] { beginEditing(f); });
        return f;
    };
    // Rows start 20 below the 52-high header and are 58 apart (48 field plus 10 gap); with top =
    // 64, for example, the fields sit at 136, 194 and 252.
    const int y0 = top + 52 + 20;
    m_oldPassField = makeField(QStringLiteral("请输入旧密码"), y0, QStringLiteral("oldPassField"));
    m_newPassField = makeField(QStringLiteral("请输入新密码"), y0 + 58, QStringLiteral("newPassField"));
    m_newPassAgainField = makeField(QStringLiteral("请再次输入新密码"), y0 + 116, QStringLiteral("newPassAgainField"));
    // The new password stops at 20 characters.
    auto limit = [](const QString&, TextRange range, const QString&) { return range.location < records::kPasswordMaxLength; };
    m_newPassField->setShouldChange(limit);
    m_newPassAgainField->setShouldChange(limit);
    for (FilteredField* f : {m_newPassField, m_newPassAgainField})
        connect(f, &QLineEdit::textChanged, this, [this, f] { textFieldDidChange(f); });
    // Return advances only past a filled field; an empty field instead sends focus to the view,
    // taking it off the fields.
    m_oldPassField->setOnReturn([this] {
        if (!m_oldPassField->text().isEmpty())
            m_newPassField->setFocus();
        else
            view()->setFocus();
    });
    m_newPassField->setOnReturn([this] {
        if (!m_newPassField->text().isEmpty())
            m_newPassAgainField->setFocus();
        else
            view()->setFocus();
    });
    m_newPassAgainField->setOnReturn([this] { view()->setFocus(); });

    // 3. The button.
    m_nextButton = new QPushButton(QStringLiteral("确定"), v);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    // The button sits 47 below the bottom of the third field, whose bottom is y0 + 116 + 48.
    m_nextButton->setGeometry(24, y0 + 116 + 48 + 47, W - 48, 48);
    m_nextButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;"
                                               "font-size:17px}QPushButton:pressed{color:rgb(180,180,180)}"));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });
}

void ModifyPasswordController::viewWillAppear(bool)
{
    records::blueBar(this);
    // The helper is fetched and started on every appearance; until this has run m_serve is null
    // and beginEditing returns without moving anything.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
}

void ModifyPasswordController::beginEditing(FilteredField* field)
{
    if (!m_serve)
        return;
    // The field's rectangle in view coordinates gives its bottom edge; a field at y 194 with
    // height 48 has bottom() 241, so the helper receives height 242, the first row below the
    // field.
    const QRect inView(field->mapTo(view(), QPoint(0, 0)), field->size());
    m_serve->setHeight(inView.bottom() + 1);
    m_serve->setOriginY(0);
    m_serve->changeViewFrame();
}

QString ModifyPasswordController::allowedCharacters(const QString& text)
{
    QString out;
    // Works on UCS-4 code points, so a character outside the 16-bit range is judged once and kept
    // or dropped whole rather than as two halves.
    for (char32_t c : text.toUcs4())
        if (allowed(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

void ModifyPasswordController::textFieldDidChange(FilteredField* field)
{
    const QString kept = allowedCharacters(field->text());
    QString t = kept;
    // Each pass removes one space, and setText triggers this handler again, so "a b c" becomes "ab
    // c" and then "abc" before the texts match and the loop stops.
    const int space = t.indexOf(QLatin1Char(' '));
    if (space >= 0)
        t.remove(space, 1);
    if (t != field->text())
        field->setText(t); // re-enters once; nothing more changes then
}

void ModifyPasswordController::refuse(const QString& message, std::function<void()> after)
{
    records::box(this, message, std::move(after));
}

void ModifyPasswordController::nextButtonAction()
{
    // m_checking blocks a second press while the asynchronous old-password check is outstanding;
    // its callback clears the flag.
    if (m_checking)
        return;
    view()->setFocus();
    // The QPointer lets the deferred callbacks see that the screen was destroyed before a message
    // box closed.
    QPointer<ModifyPasswordController> self(this);
    // After a missing or wrong old password both new fields are cleared, so the user re-enters
    // everything starting from the old field.
    auto focusOld = [self] {
        if (!self)
            return;
        self->m_newPassField->clear();
        self->m_newPassAgainField->clear();
        self->m_oldPassField->setFocus();
    };
    if (m_oldPassField->text().isEmpty()) {
        refuse(QStringLiteral("请输入密码"), focusOld);
        return;
    }
    // The stored login password is in the credential store; read it, compare, wipe.
    m_checking = true;
    // The first lambda supplies the typed text when asked rather than a copy taken now; the second
    // receives the comparison result and goes on to the new-password checks only on a match.
    records::verifyLoginPassword(this, [self] { return self->m_oldPassField->text(); }, [self, focusOld](bool matches) {
        self->m_checking = false;
        if (!matches) {
            self->refuse(QStringLiteral("旧密码输入错误"), focusOld);
            return;
        }
        self->checkNewPassword();
    });
}

void ModifyPasswordController::checkNewPassword()
{
    QPointer<ModifyPasswordController> self(this);
    const QString pass = m_newPassField->text(), again = m_newPassAgainField->text();
    if (pass.isEmpty()) {
        refuse(QStringLiteral("请输入新密码"), [self] {
            if (self) {
                self->m_newPassAgainField->clear();
                self->m_newPassField->setFocus();
            }
        });
        return;
    }
    // For a missing or mismatched confirmation only the confirmation field is cleared; the first
    // new password is kept.
    auto againOnly = [self] {
        if (self) {
            self->m_newPassAgainField->clear();
            self->m_newPassAgainField->setFocus();
        }
    };
    if (again.isEmpty()) {
        refuse(QStringLiteral("请再次输入新密码"), againOnly);
        return;
    }
    if (pass != again) {
        refuse(QStringLiteral("两次输入新密码不一致"), againOnly);
        return;
    }
    // Typing stops at the longest; only the shortest is checked here.
    if (pass.size() < records::kPasswordMinLength) {
        // No callback is given, so both new fields keep their contents after the message.
        refuse(QStringLiteral("请输入正确的6到20位密码"), {});
        return;
    }
    networking();
}

void ModifyPasswordController::networking()
{
    // The confirmation field's text is sent; having passed the equality check it matches the
    // new-password field.
    records::postNewPassword(this, pos::Settings::shared().string(QStringLiteral("mobile")), m_newPassAgainField->text(),
                             [this](const QByteArray& reply) { parseData(reply); });
}

void ModifyPasswordController::parseData(const QByteArray& body)
{
    // A refused change goes back to the login screen too, but the merchant's
    // data stays and the reader stays connected.
    records::handlePasswordChangeReply(
        this, body, [this] { records::logOut(this); }, [this] { dismissViewControllerAnimated(true, {}); });
}

void ModifyPasswordController::resetValueOfDefaultMessage()
{
    ::resetValueOfDefaultMessage();
}

void ModifyPasswordController::resumeView()
{
    QWidget* v = view();
    // Animates the view to origin 0,0 at its current width and height.
    PXBoardShowupAdapter::animateGeometry(v, QRect(0, 0, v->width(), v->height()), kResumeSeconds,
                                          QStringLiteral("ResizeForKeyboard"));
}
