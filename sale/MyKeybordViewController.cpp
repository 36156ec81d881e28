/*
 * A PIN page with its own on-screen keys. setButtonTitle reshuffles the digit labels, so a key's
 * meaning is read from its text, not its name. Digits go into m_password and are shown only as
 * dots. OK hands exactly six of them once to m_callbackValue and blocks touches around the call.
 * Cancel, after a confirmation, sends kCancel instead and pops to the root. m_handedOver, set on
 * the first hand-over, makes every later key, cancel and pending confirmation do nothing. The
 * buffer is wiped after hand-over, on cancel and when the screen goes.
 */
#include "MyKeybordViewController.h"
#include "DefaultMessage.h"
#include "InteractionEvents.h"
#include "NavigationController.h"
#include "OldSaleArtwork.h"
#include "OldSaleLook.h"
#include "SecureShuffle.h"
#include "ServeForVCOfTextfield.h"
#include "ZUIAction.h"

#include <SecureBuffer.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {
QLabel* line(QWidget* parent, const QString& name, int y, int w)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:black;font-size:16px;background:transparent"));
    l->setGeometry(12, y, w - 24, 36);
    return l;
}
} // namespace

MyKeybordViewController::MyKeybordViewController(QObject* parent)
    : ViewController(parent)
{
}

MyKeybordViewController::~MyKeybordViewController()
{
    wipe();
    // Lifts the touch block if the screen goes while it still holds one.
    endTouchBlock();
}

QString MyKeybordViewController::amountText(const QString& cents)
{
    // Integer cents, digit by digit: "000016777217" is 167772.17, exactly.
    return QStringLiteral("￥") + oldsale::yuanText(cents);
}

void MyKeybordViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    createUI();
}

void MyKeybordViewController::createUI()
{
    setTitle(QStringLiteral("密码输入"));
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, QColor(242, 242, 242));
    v->setPalette(pal);
    const QSize screen = ViewController::screenSize();
    const int W = screen.width();
    const int top = NavigationController::kBarHeight;

    m_scrollView = new QScrollArea(v);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(0, top, W, screen.height() - top);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setStyleSheet(QStringLiteral("#content{background:rgb(242,242,242)}"));

    m_oneBackView = new QWidget(content);
    m_oneBackView->setObjectName(QStringLiteral("oneBackView"));
    m_oneBackView->setGeometry(12, 14, W - 24, 3 * 36 + 12);
    m_oneBackView->setStyleSheet(QStringLiteral("#oneBackView{background:white}"));
    // The white box holds three 36-point lines, with 6 points of padding above and below, hence
    // the height of 3 * 36 + 12.
    oldsale::frame(m_oneBackView, QStringLiteral("rgb(211,211,211)"), 1, 0);
    m_amountLabel = line(m_oneBackView, QStringLiteral("amountLabel"), 6, W - 24);
    m_amountLabel->setStyleSheet(QStringLiteral("color:red;font-size:22px;font-weight:bold;background:transparent"));
    m_merchantNameLabel = line(m_oneBackView, QStringLiteral("merchantNameLabel"), 42, W - 24);
    m_cardNumberLabel = line(m_oneBackView, QStringLiteral("cardNumberLabel"), 78, W - 24);

    m_passwordTextfield = new QLineEdit(content);
    m_passwordTextfield->setObjectName(QStringLiteral("passwordTextfield"));
    m_passwordTextfield->setReadOnly(true);
    // Takes no touches: the system keyboard never shows.
    m_passwordTextfield->setFocusPolicy(Qt::NoFocus);
    m_passwordTextfield->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_passwordTextfield->setAlignment(Qt::AlignCenter);
    m_passwordTextfield->setPlaceholderText(QStringLiteral("请输入六位交易密码"));
    m_passwordTextfield->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid rgb(189,189,189);"
                                                      "font-size:24px;color:black}"));
    m_passwordTextfield->setGeometry(12, 148, W - 24, 48);

    // The keys: three columns of digits, the last row 0 between delete and OK.
    const int keyTop = 214, gap = 8;
    // With W 320 each key is (320 - 24 - 16) / 3 = 93 wide. The four rows then end at 214 + 4 * 60
    // = 454, and the content is 466 tall.
    const int keyW = (W - 24 - 2 * gap) / 3, keyH = 52;
    auto makeKey = [content](const QString& name) {
        auto* b = new QPushButton(content);
        b->setObjectName(name);
        return b;
    };
    // The list index matches the button's name, and index 0 is the zero button. Which digit each
    // button shows is decided later by setButtonTitle.
    const char* names[] = {"zeroButton", "oneButton", "twoButton", "threeButton", "fourButton",
                           "fiveButton", "sixButton", "sevenButton", "eightButton", "nineButton"};
    for (const char* n : names)
        m_digitButtons << makeKey(QString::fromLatin1(n));
    m_deleteButton = makeKey(QStringLiteral("deleteButton"));
    m_deleteButton->setText(QStringLiteral("删除"));
    m_okButton = makeKey(QStringLiteral("okButton"));
    m_okButton->setText(QStringLiteral("确定"));
    // Positions 1-9 hold buttons one to nine, position 10 zero.
    for (int i = 1; i <= 9; ++i)
        m_digitButtons[i]->setGeometry(12 + ((i - 1) % 3) * (keyW + gap), keyTop + ((i - 1) / 3) * (keyH + gap), keyW, keyH);
    m_deleteButton->setGeometry(12, keyTop + 3 * (keyH + gap), keyW, keyH);
    m_digitButtons[0]->setGeometry(12 + keyW + gap, keyTop + 3 * (keyH + gap), keyW, keyH);
    m_okButton->setGeometry(12 + 2 * (keyW + gap), keyTop + 3 * (keyH + gap), keyW, keyH);
    for (auto* b : std::as_const(m_digitButtons))
        connect(b, &QPushButton::clicked, this, [this, b] { numberButtonAction(b); });
    connect(m_deleteButton, &QPushButton::clicked, this, &MyKeybordViewController::deleteButtonAction);
    connect(m_okButton, &QPushButton::clicked, this, &MyKeybordViewController::okButtonAction);
    content->resize(W, keyTop + 4 * (keyH + gap) + 12);
    m_scrollView->setWidget(content);

    setButtonLayer();
    // Starts from an empty buffer before the first key, so the field shows its placeholder.
    wipe();
    setButtonTitle();
    m_amountLabel->setText(amountText(m_amount));
    m_merchantNameLabel->setText(QStringLiteral("商户名称: %1").arg(DefaultMessage::shareDefaultMessage()->scompany()));
    m_cardNumberLabel->setText(QStringLiteral("交易卡号: %1").arg(m_cardNumber));

    auto& item = navigationItem();
    item.leftImage = OldSaleArtwork::image(QStringLiteral("backArrow"), QSize(24, 24));
    item.leftAction = [this] { cancelButtonAction(); };
    updateNavigationBar();
}

void MyKeybordViewController::setButtonLayer()
{
    const QString style = QStringLiteral("QPushButton{background:white;color:black;border:1px solid rgb(160,160,160);"
                                         "font-size:26px}QPushButton:pressed{background:rgb(220,220,220)}");
    for (auto* b : std::as_const(m_digitButtons))
        b->setStyleSheet(style);
    // The delete key copies the digit style with the smaller text size.
    m_deleteButton->setStyleSheet(QString(style).replace(QStringLiteral("26px"), QStringLiteral("19px")));
    m_okButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;"
                                             "border:1px solid rgb(160,160,160);font-size:19px}"
                                             "QPushButton:pressed{background:rgb(0,72,130)}"));
}

void MyKeybordViewController::setButtonTitle()
{
    m_titleArray.clear();
    // Label i comes from position i of the permutation, so the layout of the digits differs on
    // each call.
    for (int i : sale::securePermutation(10))
        m_titleArray << QString::number(i);
    for (int i = 0; i < m_digitButtons.size(); ++i)
        m_digitButtons[i]->setText(m_titleArray.value(i));
}

void MyKeybordViewController::showMasked()
{
    // One ● per typed digit. Zero digits leave the field empty, so the placeholder shows again.
    m_passwordTextfield->setText(QString(m_length, QChar(0x25CF)));
}

void MyKeybordViewController::numberButtonAction(QPushButton* button)
{
    if (m_handedOver || !button)
        return;
    const QString t = button->text();
    // Digits are taken from the label, not the button's name.
    if (t.size() != 1 || !t.at(0).isDigit())
        return;
    // No length check here; OK refuses anything but six.
    if (m_length >= kMaxTyped)
        return;
    // kMaxTyped, not six, bounds the buffer index here.
    m_password[std::size_t(m_length++)] = std::uint8_t(t.at(0).unicode());
    showMasked();
}

void MyKeybordViewController::deleteButtonAction()
{
    if (m_handedOver || m_length == 0)
        return;
    // Zeroes the removed byte, so no digit lingers past the length.
    m_password[std::size_t(--m_length)] = 0;
    showMasked();
}

void MyKeybordViewController::okButtonAction()
{
    if (m_handedOver)
        return;
    if (m_length == 0) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请正确输入密码"), QStringLiteral("确定"),
                                      QString());
        return;
    }
    if (m_length != kPinLength) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请正确输入六位密码"), QStringLiteral("确定"),
                                      QString());
        return;
    }
    m_handedOver = true;
    // Copies exactly six bytes, then wipes the buffer and blanks the field before the callback can
    // run.
    QString digits = QString::fromLatin1(reinterpret_cast<const char*>(m_password.data()), kPinLength);
    wipe();
    showMasked();
    // No touch reaches the application while the owner takes the PIN over; the
    // block ends when the callback has returned, whether or not the owner
    // removed this screen.
    QPointer<MyKeybordViewController> self(this);
    pos::beginIgnoringInteractionEvents();
    m_blockingTouches = true;
    if (m_callbackValue) {
        // The callback is copied to a local, so it stays alive even if it removes this screen
        // while running.
        auto callback = m_callbackValue;
        callback(digits);
    }
    // Clears the copy once the callback has returned.
    pos::secureWipe(digits);
    if (self)
        endTouchBlock();
    else
        pos::endIgnoringInteractionEvents();
}

void MyKeybordViewController::cancelButtonAction()
{
    // Once the PIN has gone out the sale goes on with it: there is nothing
    // left to cancel here, and a "cancel" now would end a sale in flight.
    if (m_handedOver)
        return;
    QPointer<MyKeybordViewController> self(this);
    // The screen is passed as the dialog's owner, and the callback checks a guarded pointer,
    // because the screen may be gone when the answer comes.
    ZUIAction::shareZUIAction()->showAlerWithTitle(
        QStringLiteral("提示"), QStringLiteral("您确定要取消交易???"), QStringLiteral("确定"), QStringLiteral("取消"),
        [self] {
            // The question may have stood while OK handed the PIN over.
            if (!self || self->m_handedOver)
                return;
            self->wipe();
            self->showMasked();
            // The callback and the navigation controller are fetched before the call, because the
            // callback may delete this screen.
            auto callback = self->m_callbackValue;
            QPointer<NavigationController> nav(self->navigationController());
            if (callback)
                callback(kCancel);
            if (nav)
                nav->popToRootViewControllerAnimated(true);
        },
        {}, this);
}

void MyKeybordViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
}

void MyKeybordViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Leaving the screen lifts any block it began, even if the callback left it standing.
    endTouchBlock();
}

void MyKeybordViewController::endTouchBlock()
{
    // Only the block this screen began: another's suspension is not ours to lift.
    if (!m_blockingTouches)
        return;
    m_blockingTouches = false;
    pos::endIgnoringInteractionEvents();
}

void MyKeybordViewController::wipe()
{
    // Zeroes the whole buffer, not just the typed digits, and resets the count that showMasked and
    // OK read.
    pos::secureWipe(m_password.data(), m_password.size());
    m_length = 0;
}
