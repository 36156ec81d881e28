/*
 * Runs a PIN entry screen. A scroll area shows the amount, card number, card type, merchant, six
 * PIN boxes and the location, over a 4x3 keypad fixed to the bottom of the view. viewDidLoad
 * builds the header, then the keypad, then labels the keys through shuffleDigits, so pressKeyboard
 * can turn a key's tag into a digit via m_keyboardValues. Digits go into m_pin, while m_pinLength
 * drives the boxes. OK with six digits calls handOver, which wipes the buffer and passes the
 * digits once to the callback; after that the keys and the back button do nothing.
 */
#include "PasswordInputViewController.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "Dispatch.h"
#include "JNSwiperUtil.h"
#include "LocationUtil.h"
#include "NavigationController.h"
#include "PopupAction.h"
#include "SaleArtwork.h"
#include "SecureBuffer.h"
#include "SecureShuffle.h"
#include "TitleBarView.h"
#include "ZUIAction.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
PasswordInputViewController::CardInfoLookup& cardInfoLookup()
{
    // A function-local static, so every instance shares one lookup. It stays empty, and no card
    // type is shown, until setCardInfoLookup is called.
    static PasswordInputViewController::CardInfoLookup lookup;
    return lookup;
}

const QColor kGrey159(159, 159, 159);

QWidget* separator(QWidget* parent, const QRect& r)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kGrey159);
    w->setPalette(p);
    w->setGeometry(r);
    return w;
}

QLabel* text(QWidget* parent, const QString& t, const QString& css, int px)
{
    auto* l = new QLabel(t, parent);
    l->setStyleSheet(QStringLiteral("%1;background:transparent;font-size:%2px").arg(css).arg(px));
    return l;
}
} // namespace

PasswordInputViewController::PasswordInputViewController(const QString& title, QObject* parent)
    : BaseViewController(title, TitleBarButtonLeft, parent)
{
    setTitle(title);
}

PasswordInputViewController::~PasswordInputViewController()
{
    // Wiping here keeps the digits from outliving the screen.
    wipeDigits();
}

void PasswordInputViewController::setCardInfoLookup(CardInfoLookup lookup)
{
    cardInfoLookup() = std::move(lookup);
}

void PasswordInputViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);
    buildHeader();
    buildKeypad();
    shuffleDigits();
    // The title bar is raised above the scroll area and keypad added after it, so it stays visible
    // and clickable.
    if (auto* bar = titleBarView())
        bar->raise();

    if (const auto& lookup = cardInfoLookup()) {
        QPointer<PasswordInputViewController> self(this);
        // The answer may come after the screen is gone, hence the QPointer. Any status other than
        // 0 leaves the card type empty.
        lookup(m_strCardNumber, [self](int status, const QString& issName, const QString& cardName) {
            if (self && status == 0)
                self->m_lblCardTypeName->setText(QStringLiteral("(%1 %2)").arg(issName, cardName));
        });
    }

    // Location starts once the view is built.
    QPointer<PasswordInputViewController> self(this);
    // dispatchMain with this as context defers the location start to a later turn of the main
    // loop. The self check covers a screen destroyed in between.
    pos::dispatchMain(
        [self] {
            if (!self)
                return;
            self->m_locUtil = new LocationUtil(self);
            // Location updates can keep arriving after the label is deleted, so the label is held
            // through a QPointer.
            QPointer<QLabel> line(self->m_locationLabel);
            self->m_locUtil->startUpdateLocationWithReturnBlock([line](double, double, const QString& address) {
                if (line)
                    line->setText(QStringLiteral("当前位置: %1").arg(address));
            });
        },
        this);
}

void PasswordInputViewController::buildHeader()
{
    const QSize screen = ViewController::screenSize(Orientation::Portrait);
    const int W = screen.width();
    // Sizes scale from a 320-wide layout. W=375 gives u≈1.17, a margin of 18, a font of 19 and
    // rows of 47.
    const double u = W / 320.0;
    const int top = TitleBarView::kHeight;
    const int margin = qRound(15 * u);
    const int font = qRound(16 * u);

    m_scrollView = new QScrollArea(view());
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setStyleSheet(QStringLiteral("QScrollArea{background:white}"));
    m_scrollView->setGeometry(0, top, W, screen.height() - top);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette cp = content->palette();
    cp.setColor(QPalette::Window, Qt::white);
    content->setPalette(cp);

    const int rowH = qRound(40 * u);
    int y = 0;
    auto* caption = text(content, QStringLiteral("交易金额"), QStringLiteral("color:red"), font);
    caption->setGeometry(margin, y, W / 2, rowH);
    m_amountLabel = text(content, JNSwiperUtil::formatMoney(m_strAmount, true), QStringLiteral("color:red"), font);
    m_amountLabel->setObjectName(QStringLiteral("amountLabel"));
    m_amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountLabel->setGeometry(W / 2, y, W / 2 - margin, rowH);
    y += rowH;
    separator(content, QRect(0, y, W, 1));
    y += 1;

    auto* cardCaption = text(content, QStringLiteral("支付卡号: "), QStringLiteral("color:black"), font);
    cardCaption->adjustSize();
    cardCaption->setGeometry(margin, y, cardCaption->width(), rowH);
    m_lblCard = text(content, formatCardNo(m_strCardNumber), QStringLiteral("color:black"), font);
    m_lblCard->setObjectName(QStringLiteral("lblCard"));
    // The card number takes all the width left after its caption.
    m_lblCard->setGeometry(margin + cardCaption->width(), y, W - 2 * margin - cardCaption->width(), rowH);
    // A long number gives up font size rather than digits.
    for (int px = font; px > 11; --px) {
        QFont f = m_lblCard->font();
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(m_lblCard->text()) <= m_lblCard->width()) {
            m_lblCard->setStyleSheet(QStringLiteral("color:black;background:transparent;font-size:%1px").arg(px));
            break;
        }
    }
    y += rowH;
    m_lblCardTypeName = text(content, QString(), QStringLiteral("color:rgb(159,159,159)"), font);
    m_lblCardTypeName->setObjectName(QStringLiteral("lblCardTypeName"));
    // The card-type line starts 8u above the end of the card row, so it sits just under the
    // number.
    m_lblCardTypeName->setGeometry(margin, y - qRound(8 * u), W - 2 * margin, qRound(26 * u));
    y += qRound(22 * u);
    separator(content, QRect(0, y, W, 1));
    y += 1;

    auto* nameCaption = text(content, QStringLiteral("商户名称: "), QStringLiteral("color:black"), font);
    nameCaption->adjustSize();
    nameCaption->setGeometry(margin, y, nameCaption->width(), rowH);
    m_lblCustomName = text(content, DefaultMessage::shareDefaultMessage()->scompany(), QStringLiteral("color:black"), font);
    m_lblCustomName->setObjectName(QStringLiteral("lblCustomName"));
    m_lblCustomName->setGeometry(margin + nameCaption->width(), y, W - 2 * margin - nameCaption->width(), rowH);
    y += rowH;
    separator(content, QRect(0, y, W, 1));
    y += 1;

    auto* prompt = text(content, QStringLiteral("请输入密码"), QStringLiteral("color:black"), font);
    prompt->setGeometry(margin, y, W - 2 * margin, qRound(34 * u));
    y += qRound(34 * u) + qRound(7 * u);

    // Six boxes sharing their borders: each box overlaps its neighbour by the border.
    const double border = 0.6;
    // Neighbouring boxes overlap by one border, so six boxes span 6*boxW - 5*border = W -
    // 2*margin. For W=320 and a margin of 15, boxW is 48.83 and the step is 48.23.
    const double boxW = (W - 2 * margin + 5 * border) / 6.0;
    for (int i = 0; i < kPinLength; ++i) {
        auto* box = new QLabel(content);
        box->setObjectName(QStringLiteral("pwdBox%1").arg(i));
        box->setAlignment(Qt::AlignCenter);
        box->setGeometry(QRectF(margin + i * (boxW - border), y, boxW, 48).toRect());
        m_pwdLabelsArr << box;
        showBox(i, false);
    }
    y += 48 + qRound(10 * u);
    m_locationLabel = text(content, QString(), QStringLiteral("color:rgb(159,159,159)"), qRound(14 * u));
    m_locationLabel->setObjectName(QStringLiteral("locationLabel"));
    m_locationLabel->setWordWrap(true);
    m_locationLabel->setGeometry(margin, y, W - 2 * margin, qRound(36 * u));
    y += qRound(36 * u);

    // A short screen scrolls; the content never ends under the keypad.
    const int keypadH = 4 * qRound(54 * u);
    // Screens shorter than 500 get content at least 568 high, so they scroll. Otherwise the
    // content ends a keypad's height below the last row, so the last row can scroll clear of the
    // keypad.
    content->resize(W, std::max(y + keypadH, screen.height() < 500 ? 568 : 0));
    m_scrollView->setWidget(content);
}

void PasswordInputViewController::buildKeypad()
{
    const QSize screen = ViewController::screenSize(Orientation::Portrait);
    const int W = screen.width();
    const double u = W / 320.0;
    const int keyH = qRound(54 * u);
    auto* pad = new QWidget(view());
    pad->setObjectName(QStringLiteral("keypad"));
    pad->setAutoFillBackground(true);
    QPalette p = pad->palette();
    p.setColor(QPalette::Window, QColor(155, 155, 155));
    pad->setPalette(p);
    // The keypad is pinned to the bottom four key rows of the screen.
    pad->setGeometry(0, screen.height() - 4 * keyH, W, 4 * keyH);
    for (int tag = 0; tag < 12; ++tag) {
        auto* key = new QPushButton(pad);
        key->setObjectName(QStringLiteral("pinKey%1").arg(tag));
        key->setProperty("tag", tag);
        const int col = tag % 3, row = tag / 3;
        // Column edges are computed as col*W/3, so the widths add up to W with no gap. W=320 gives
        // edges 0, 106, 213 and 320.
        const int x0 = col * W / 3, x1 = (col + 1) * W / 3;
        key->setGeometry(x0, row * keyH, x1 - x0, keyH);
        key->setStyleSheet(QStringLiteral("QPushButton{background:rgb(155,155,155);color:white;border:0.5px solid white;"
                                          "font-size:29px}QPushButton:pressed{background:rgb(125,125,125)}"));
        if (tag == kDeleteTag) {
            key->setIcon(QIcon(SaleArtwork::image(QStringLiteral("btn_del"), QSize(40, 28))));
            key->setIconSize(QSize(40, 28));
        } else if (tag == kOkTag) {
            key->setText(QStringLiteral("确定"));
        }
        // Each key captures its own tag, which pressKeyboard maps to delete, OK or a digit.
        connect(key, &QPushButton::clicked, this, [this, tag] { pressKeyboard(tag); });
        m_keyboardsArr << key;
    }
    // Raising the keypad puts it over the scroll area's lower part.
    pad->raise();
}

void PasswordInputViewController::shuffleDigits()
{
    // The digits 0-9 in the order of the PIN pads' one secure shuffle.
    m_keyboardValues = sale::securePermutation(10);
    for (int tag = 0; tag < m_keyboardsArr.size(); ++tag) {
        // Tags 0 to 8 show the first nine shuffled digits and kLastDigitTag shows the tenth. The
        // delete and OK keys keep their icon or text.
        if (tag <= 8)
            m_keyboardsArr[tag]->setText(QString::number(m_keyboardValues[tag]));
        else if (tag == kLastDigitTag)
            m_keyboardsArr[tag]->setText(QString::number(m_keyboardValues[9]));
    }
}

void PasswordInputViewController::showBox(int index, bool filled)
{
    // An index outside the six boxes is ignored.
    if (index < 0 || index >= m_pwdLabelsArr.size())
        return;
    QLabel* box = m_pwdLabelsArr[index];
    box->setText(filled ? QStringLiteral("*") : QString());
    box->setStyleSheet(QStringLiteral("QLabel{border:0.6px solid rgb(159,159,159);font-size:18px;color:black;"
                                      "background:%1}")
                           .arg(filled ? QStringLiteral("rgb(237,248,254)") : QStringLiteral("transparent")));
}

void PasswordInputViewController::pressKeyboard(int tag)
{
    // Once the digits have been handed over, every key is ignored.
    if (tag < 0 || tag > kOkTag || m_handedOver)
        return;
    if (tag == kDeleteTag) {
        if (m_pinLength == 0)
            return;
        // Deleting clears the last filled box and zeroes its byte in the buffer.
        showBox(m_pinLength - 1, false);
        m_pin[std::size_t(m_pinLength - 1)] = 0;
        --m_pinLength;
        return;
    }
    if (tag == kOkTag) {
        // A partly typed PIN and an empty one get different alerts, and neither reaches handOver.
        if (m_pinLength > 0 && m_pinLength < kPinLength) {
            ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请正确输入六位密码"),
                                          QStringLiteral("确定"), QString());
            return;
        }
        if (m_pinLength == 0) {
            ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请正确输入密码"), QStringLiteral("确定"),
                                          QString());
            return;
        }
        // While location access is denied, OK only offers to open the app's settings, and the
        // digits stay entered.
        if (pos::LocationSource::shared().authorization() == pos::LocationSource::Authorization::Denied) {
            PopupAction::popupWithTitle(
                QStringLiteral("温馨提示"), QStringLiteral("需要打开定位才能进行交易，是否打开?"), QStringLiteral("打开"),
                QStringLiteral("不打开"), [] { pos::SystemServices::openUrl(QStringLiteral("app-settings:")); }, {},
                this);
            return;
        }
        handOver();
        return;
    }
    // A digit key.
    if (m_pinLength >= kPinLength)
        return;
    // value() yields 0 if the shuffled list is shorter than the index.
    const int digit = tag == kLastDigitTag ? m_keyboardValues.value(9) : m_keyboardValues.value(tag);
    // Digits are kept as ASCII characters, so the buffer reads directly as text.
    m_pin[std::size_t(m_pinLength)] = char('0' + digit);
    ++m_pinLength;
    showBox(m_pinLength - 1, true);
}

void PasswordInputViewController::handOver()
{
    // Once only: the keys and OK are locked from here on.
    m_handedOver = true;
    // The digits are copied out before the wipe because the callback needs them. After it returns,
    // the copy is wiped as well.
    QString digits = QString::fromLatin1(m_pin.data(), kPinLength);
    wipeDigits();
    if (m_callbackValue)
        m_callbackValue(digits);
    pos::secureWipe(digits);
}

void PasswordInputViewController::wipeDigits()
{
    pos::secureWipe(m_pin.data(), m_pin.size());
    // After the hand-over the count stays at six, so the boxes stay filled.
    if (!m_handedOver)
        m_pinLength = 0;
}

void PasswordInputViewController::leftButtonTouchEvent()
{
    // Once the digits have gone out the sale goes on with them: a "cancel"
    // now would end a sale in flight, so there is nothing left to give up.
    if (m_handedOver)
        return;
    QPointer<PasswordInputViewController> self(this);
    ZUIAction::shareZUIAction()->showAlerWithTitle(
        QStringLiteral("提示"), QStringLiteral("您确定要取消交易?"), QStringLiteral("确定"), QStringLiteral("取消"),
        [self] {
            // The question may have stood while OK handed the digits over.
            if (!self || self->m_handedOver)
                return;
            self->wipeDigits();
            if (self->m_callbackValue)
                self->m_callbackValue(kCancel);
            // self is checked again because the callback may have destroyed the screen.
            if (self)
                if (auto* nav = self->navigationController())
                    nav->popToRootViewControllerAnimated(true);
        },
        {}, this);
}

QString PasswordInputViewController::formatCardNo(const QString& cardNo)
{
    // Splits the number into groups of four separated by spaces and leaves the remainder as it is.
    // "1234567890" becomes "1234 5678 90" and "12345678" becomes "1234 5678", with no trailing
    // space.
    QString out;
    int i = 0;
    while (cardNo.size() - i > 4) {
        out += cardNo.mid(i, 4) + QLatin1Char(' ');
        i += 4;
    }
    out += cardNo.mid(i);
    return out;
}
