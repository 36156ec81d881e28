/*
 * Runs both entry modes on one working buffer. Each keyboard event edits m_text and m_length, and
 * reloadPwdHoldImageView redraws the hold marks, or in amount mode the amount field, from them.
 * btnOK checks the entry and sets m_over before handing the text to the delegate, so every later
 * OK, close or back returns early. forAmount and amount must be set before the view loads and
 * appears: viewDidLoad picks the title and key order from them, and viewWillAppear picks whether
 * the marks or the field shows.
 */
#include "JNPWDScreenViewController.h"
#include "AlertDelegate.h"
#include "NavigationController.h"
#include "OldSaleArtwork.h"

#include <Money.h>
#include <SecureBuffer.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
const QColor kBackground(225, 235, 238);

QLabel* label(QWidget* parent, const QString& name, const QString& css)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(css + QStringLiteral(";background:transparent"));
    return l;
}
} // namespace

JNPWDScreenViewController::JNPWDScreenViewController(QObject* parent)
    : ViewController(parent)
{
}

JNPWDScreenViewController::~JNPWDScreenViewController()
{
    wipe();
}

void JNPWDScreenViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int W = screen.width();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, kBackground);
    v->setPalette(pal);

    // The bar of the screen's own: back on the left, what is asked in the middle.
    auto* title = label(v, QStringLiteral("titleLabel"), QStringLiteral("color:black;font-size:18px;font-weight:bold"));
    title->setText(m_forAmount ? QStringLiteral("输入金额") : QStringLiteral("输入密码"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, W, 44);
    m_pwdBackButton = new QPushButton(QStringLiteral("返回"), v);
    m_pwdBackButton->setObjectName(QStringLiteral("pwdBackButton"));
    m_pwdBackButton->setGeometry(8, 24, 64, 36);
    m_pwdBackButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:rgb(0,92,162);"
                                                  "font-size:17px}"));
    connect(m_pwdBackButton, &QPushButton::clicked, this, &JNPWDScreenViewController::goBack);

    // The amount of a PIN entry: caption, amount, separator.
    m_amountLabel1 = label(v, QStringLiteral("amountLabel1"), QStringLiteral("color:rgb(74,74,74);font-size:17px"));
    m_amountLabel1->setText(QStringLiteral("交易金额"));
    m_amountLabel1->setGeometry(20, 76, 100, 40);
    m_amountLabel2 = label(v, QStringLiteral("amountLabel2"), QStringLiteral("color:red;font-size:24px;font-weight:bold"));
    m_amountLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountLabel2->setGeometry(120, 76, W - 140, 40);
    m_line = new QWidget(v);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setStyleSheet(QStringLiteral("background:rgb(180,190,196)"));
    m_line->setGeometry(20, 122, W - 40, 1);

    m_msgLabel = label(v, QStringLiteral("msgLabel"), QStringLiteral("color:black;font-size:17px"));
    m_msgLabel->setText(QStringLiteral("请输入银行卡密码"));
    m_msgLabel->setGeometry(20, 132, W - 40, 32);

    // Six hold marks: the only sign of how many digits were typed.
    const int holdSize = 44, gap = 8;
    // The six marks are centred as a row. With W 320 the row is 6 * 44 + 5 * 8 = 304 wide, so the
    // first mark starts at 8.
    const int holdsLeft = (W - (6 * holdSize + 5 * gap)) / 2;
    for (int n = 1; n <= kPinLength; ++n) {
        auto* hold = new QLabel(v);
        hold->setObjectName(QStringLiteral("hold%1").arg(n));
        hold->setProperty("tag", kHoldTagBase + n);
        hold->setGeometry(holdsLeft + (n - 1) * (holdSize + gap), 172, holdSize, holdSize);
        m_holds << hold;
    }
    // The typed characters are never drawn.
    m_pwdLabel = label(v, QStringLiteral("pwdLabel"), QString());
    m_pwdLabel->hide();

    m_amountView = new QWidget(v);
    m_amountView->setObjectName(QStringLiteral("amountView"));
    m_amountView->setStyleSheet(QStringLiteral("#amountView{background:white;border:1px solid rgb(180,190,196);"
                                               "border-radius:6px}"));
    m_amountView->setAttribute(Qt::WA_StyledBackground, true);
    m_amountView->setGeometry(20, 168, W - 40, 56);
    m_amountField = new QLineEdit(m_amountView);
    m_amountField->setObjectName(QStringLiteral("amountField"));
    m_amountField->setReadOnly(true);
    m_amountField->setFocusPolicy(Qt::NoFocus);
    m_amountField->setFrame(false);
    m_amountField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountField->setStyleSheet(QStringLiteral("QLineEdit{border:none;background:transparent;color:black;font-size:26px}"));
    m_amountField->setGeometry(10, 4, W - 60, 48);

    m_okButton = new QPushButton(QStringLiteral("确定"), v);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(20, 240, W - 40, 46);
    m_okButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:6px;"
                                             "font-size:19px}QPushButton:pressed{background:rgb(0,72,130)}"));
    connect(m_okButton, &QPushButton::clicked, this, &JNPWDScreenViewController::btnOK);

    // Type 0; PIN mode shuffles, amount mode keeps the keys in order.
    m_keyboard = VPOSNumberKeyBoardView::initKeyboardWithType(
        0, this,
        QRect((W - VPOSNumberKeyBoardView::kWidth) / 2, screen.height() - VPOSNumberKeyBoardView::kHeight,
              VPOSNumberKeyBoardView::kWidth, VPOSNumberKeyBoardView::kHeight),
        !m_forAmount, v);
    // Draws all six marks empty before the first key press, since m_length is still 0.
    reloadPwdHoldImageView();
}

void JNPWDScreenViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    // A non-empty amount shows the amount lines and hides the back button. A PIN screen with an
    // amount can then be left only through the keyboard's close key.
    showAmount(m_amount);
    if (m_forAmount)
        m_msgLabel->setText(QStringLiteral("请输入消费金额"));
    m_amountView->setVisible(m_forAmount);
    for (auto* hold : std::as_const(m_holds))
        hold->setVisible(!m_forAmount);
}

void JNPWDScreenViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (m_forAmount && AlertDelegate::exists())
        AlertDelegate::sharedInstance()->hideSwipe();
}

void JNPWDScreenViewController::showAmount(const QString& text)
{
    const bool shown = !text.isEmpty();
    m_line->setVisible(shown);
    m_amountLabel1->setVisible(shown);
    m_amountLabel2->setVisible(shown);
    if (shown)
        m_amountLabel2->setText(text);
    m_pwdBackButton->setVisible(!shown);
}

QLabel* JNPWDScreenViewController::holdImage(int n) const
{
    // Marks are numbered from 1, and an out-of-range number gives null instead of failing.
    return n >= 1 && n <= m_holds.size() ? m_holds[n - 1] : nullptr;
}

bool JNPWDScreenViewController::isHoldHighlighted(int n) const
{
    return n >= 1 && n <= m_length;
}

void JNPWDScreenViewController::reloadPwdHoldImageView()
{
    // Amount mode shows the typed digits as cents. Typing 1, 2, 3, 4 gives 1234 cents, which
    // formatCents renders followed by 元. The marks are still redrawn in this mode, only hidden.
    if (m_forAmount && m_amountField) {
        // Integer cents: the typed digits are at most 12, far inside qint64.
        qint64 cents = 0;
        for (int i = 0; i < m_length; ++i)
            cents = cents * 10 + (m_text[std::size_t(i)] - '0');
        m_amountField->setText(QStringLiteral("%1元").arg(money::formatCents(cents)));
    }
    for (int n = 1; n <= m_holds.size(); ++n)
        m_holds[n - 1]->setPixmap(OldSaleArtwork::image(
            isHoldHighlighted(n) ? QStringLiteral("pwd_hold_on") : QStringLiteral("pwd_hold"), QSize(44, 44)));
}

void JNPWDScreenViewController::inputView(QWidget*, const QString& key)
{
    // isDigit also accepts non-ASCII digits. Every one of those is above '9', so only 0 to 9 reach
    // the buffer.
    if (key.size() != 1 || !key.at(0).isDigit() || key.at(0).unicode() > '9')
        return; // only the digit keys can be pressed (type 0)
    // A PIN stops at six digits. Both modes stop at twelve, the buffer's size.
    if (!m_forAmount && m_length >= kPinLength)
        return;
    if (m_length >= kMaxLength)
        return;
    m_text[std::size_t(m_length++)] = std::uint8_t(key.at(0).unicode());
    reloadPwdHoldImageView();
}

void JNPWDScreenViewController::responseCancelButtonWithInputView(QWidget*)
{
    // Cancel clears the whole entry. Correct, below, removes only the last digit and zeroes its
    // byte.
    wipe();
    reloadPwdHoldImageView();
}

void JNPWDScreenViewController::responseCorrectButtonWithInputView(QWidget*)
{
    if (m_length > 0)
        m_text[std::size_t(--m_length)] = 0;
    reloadPwdHoldImageView();
}

void JNPWDScreenViewController::responseCloseButtonWithInputView(QWidget*)
{
    // After the hand-over the sale goes on with the text: no cancel for it.
    if (m_over)
        return;
    if (m_delegate)
        m_delegate->inputCancel();
}

void JNPWDScreenViewController::responseOKButtonWithInputView(QWidget*)
{
    // Routes the keyboard's OK through the on-screen button, so both take the same checks in
    // btnOK.
    if (m_okButton)
        m_okButton->click();
}

QString JNPWDScreenViewController::takeText()
{
    // Reads exactly m_length bytes, so the zeroed tail of the buffer is never included.
    QString text = QString::fromLatin1(reinterpret_cast<const char*>(m_text.data()), m_length);
    wipe();
    // The amount stays on show; a PIN leaves nothing behind.
    if (!m_forAmount)
        reloadPwdHoldImageView();
    return text;
}

void JNPWDScreenViewController::wipe()
{
    // Zeroes the whole buffer, not just the typed part, and resets the length. The destructor
    // relies on this too.
    pos::secureWipe(m_text.data(), m_text.size());
    m_length = 0;
}

void JNPWDScreenViewController::refuse(const QString& message)
{
    // The notice only closes: the entry stays open and the sale runs on.
    AlertDelegate::sharedInstance()->showNotice(message);
}

void JNPWDScreenViewController::btnOK()
{
    if (m_over)
        return;
    if (m_forAmount) {
        qint64 cents = 0;
        for (int i = 0; i < m_length; ++i)
            cents = cents * 10 + (m_text[std::size_t(i)] - '0');
        // Read as a 32-bit number, a larger one counting as the largest.
        cents = std::min<qint64>(cents, std::numeric_limits<qint32>::max());
        // Anything under 100 cents is refused: typing 9, 9 gives 99 and shows the notice.
        if (cents < kMinAmountCents) {
            refuse(QStringLiteral("交易金额不能小于1.00元"));
            return;
        }
    } else {
        // With no amount shown, an empty PIN passes these checks and is handed over as empty text.
        // With an amount shown, it is refused.
        if (!m_amount.isEmpty() && m_length == 0) {
            refuse(QStringLiteral("请输入银行卡密码"));
            return;
        }
        if (m_length >= 1 && m_length < kPinLength) {
            refuse(QStringLiteral("请输入6位银行卡密码"));
            return;
        }
    }
    // Set before the hand-over, so a second OK, close or back during or after the delegate's call
    // does nothing.
    m_over = true;
    QString text = takeText();
    if (m_delegate)
        m_delegate->inputOver(text);
    // Clears the local copy as soon as the delegate has returned.
    pos::secureWipe(text);
}

void JNPWDScreenViewController::goBack()
{
    // Amount mode goes straight to the root without telling the delegate.
    if (m_forAmount) {
        if (auto* nav = navigationController())
            nav->popToRootViewControllerAnimated(true);
        return;
    }
    if (m_over)
        return; // handed over: nothing left to give up
    wipe();
    if (m_delegate)
        m_delegate->inputCancel();
}
