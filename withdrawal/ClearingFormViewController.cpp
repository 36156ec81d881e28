/*
 * Builds the settlement-method form and keeps its one piece of state, the chosen method, in
 * m_cardtype. The two radio buttons get their icons drawn here, and each stores its icon's name as
 * a dynamic property, so imageOf reads the state back from the button itself. The three text
 * fields share one return handler, which walks focus down the form. They also share one
 * begin-editing handler, which reports the field's position to the shared keyboard helper that
 * viewWillAppear starts for this view.
 */
#include "ClearingFormViewController.h"
#include "AmountTextField.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "WithdrawalLook.h"

#include <ServeForVCOfTextfield.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace withdrawal_look;

namespace {
// Names of the two radio states; setImage compares against kOn to choose which icon to draw.
const QString kOff = QStringLiteral("singleButton");
const QString kOn = QStringLiteral("singleButton_press");
const char* kImageProperty = "posRadioImage";

// Drawn at twice the size with a device pixel ratio of 2, so the coordinates are logical: a 22x22
// icon with an 18-pixel ring and, when on, a 10-pixel dot, both centred at 11,11.
QIcon radioIcon(bool on)
{
    QPixmap pm(44, 44);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBarBlue, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 18, 18));
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBarBlue);
        p.drawEllipse(QRectF(6, 6, 10, 10));
    }
    return QIcon(pm);
}

// A white rounded panel; the object-name selector keeps the border style off its child widgets.
QWidget* framed(QWidget* parent, const QRect& r)
{
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    w->setObjectName(QStringLiteral("framed"));
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#framed{background:white;border:1px solid lightgray;border-radius:5px}"));
    return w;
}

QPushButton* smallButton(const QString& title, QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:5px;"
                                    "font-size:14px}QPushButton:pressed{background:rgb(0,70,130)}"));
    return b;
}
} // namespace

ClearingFormViewController::ClearingFormViewController(QObject* parent)
    : ViewController(parent)
{
}

void ClearingFormViewController::viewDidLoad()
{
    createUI();
}

void ClearingFormViewController::createUI()
{
    setTitle(QStringLiteral("结算方式"));
    QWidget* v = view();
    fill(v, kFormBackground);
    const int SW = screenSize().width();
    // All content sits below the navigation bar: the choice panel at top+15, the binding panel at
    // top+130 and the next button at top+350.
    const int top = NavigationController::kBarHeight;

    m_oneBackView = framed(v, QRect(10, top + 15, SW - 20, 100));
    m_nameLabel = new QLabel(QStringLiteral("请选择结算方式"), m_oneBackView);
    m_nameLabel->setGeometry(12, 6, SW - 44, 30);
    m_nameLabel->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:14px;border:none"));
    m_bankCardButton = new QPushButton(QStringLiteral("  结算到银行卡"), m_oneBackView);
    m_bankCardButton->setObjectName(QStringLiteral("bankCardButton"));
    m_bankCardButton->setGeometry(12, 36, SW - 44, 28);
    m_QDMButton = new QPushButton(QStringLiteral("  结算到钱袋码账户"), m_oneBackView);
    m_QDMButton->setObjectName(QStringLiteral("QDMButton"));
    m_QDMButton->setGeometry(12, 66, SW - 44, 28);
    // Both radios start off, leaving m_cardtype at 0 until the first click.
    for (QPushButton* b : {m_bankCardButton, m_QDMButton}) {
        b->setStyleSheet(QStringLiteral("text-align:left;border:none;font-size:15px;color:#202020"));
        setImage(b, kOff);
    }
    connect(m_bankCardButton, &QPushButton::clicked, this, &ClearingFormViewController::bankCardButtonAction);
    connect(m_QDMButton, &QPushButton::clicked, this, &ClearingFormViewController::QDMButtonAction);

    m_twoBackView = framed(v, QRect(10, top + 130, SW - 20, 200));
    m_clearingFormLabel = new QLabel(QStringLiteral("钱袋码账户绑定"), m_twoBackView);
    m_clearingFormLabel->setGeometry(12, 6, SW - 44, 30);
    m_clearingFormLabel->setStyleSheet(QStringLiteral("color:rgb(0,92,162);font-size:15px;border:none"));
    const int fieldW = SW - 44;
    auto makeField = [&](const QString& placeholder, int y, int width) {
        auto* f = new AmountTextField(m_twoBackView);
        f->setGeometry(12, y, width, 36);
        f->setPlaceholderText(placeholder);
        f->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid rgb(189,189,189);border-radius:3px;padding-left:6px;"
                                        "background:white;font-size:14px}"));
        // Each field's callbacks capture the field, so the shared handlers know which one fired.
        f->shouldReturn = [this, f] { return textFieldShouldReturn(f); };
        f->didBeginEditing = [this, f] { textFieldDidBeginEditing(f); };
        return f;
    };
    m_QDMNameTextField = makeField(QStringLiteral("账户名"), 40, fieldW);
    m_QDMNameTextField->setObjectName(QStringLiteral("QDMNameTextField"));
    m_QDMPasswordTextfield = makeField(QStringLiteral("密码"), 82, fieldW);
    m_QDMPasswordTextfield->setObjectName(QStringLiteral("QDMPasswordTextfield"));
    m_QDMPasswordTextfield->setEchoMode(QLineEdit::Password);
    // The code field is 110 pixels narrower, so the 100-wide button at x 12+fieldW-100 leaves a
    // 10-pixel gap after it.
    m_verificationTextfield = makeField(QStringLiteral("验证码"), 124, fieldW - 110);
    m_verificationTextfield->setObjectName(QStringLiteral("verificationTextfield"));
    m_verificationButton = smallButton(QStringLiteral("获取验证码"), m_twoBackView);
    m_verificationButton->setGeometry(12 + fieldW - 100, 124, 100, 36);
    m_bindingQDMButton = smallButton(QStringLiteral("绑定账户"), m_twoBackView);
    m_bindingQDMButton->setGeometry(12, 164, fieldW, 30);
    connect(m_verificationButton, &QPushButton::clicked, this, &ClearingFormViewController::verificationButtonAction);
    connect(m_bindingQDMButton, &QPushButton::clicked, this, &ClearingFormViewController::bindingQDMButtonAction);

    m_nextButton = new QPushButton(QStringLiteral("下一步"), v);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setGeometry(10, top + 350, SW - 20, 46);
    styleMainButton(m_nextButton, 4);
    connect(m_nextButton, &QPushButton::clicked, this, &ClearingFormViewController::nextButtonAction);
}

void ClearingFormViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Inside a tab bar controller the form takes the whole height.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(true);
    // The helper is fetched again each time the view appears and is pointed at this view.
    m_serveOfTextfield = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serveOfTextfield->startServeFor(view());
}

void ClearingFormViewController::setImage(QPushButton* button, const QString& image)
{
    button->setProperty(kImageProperty, image);
    // The property and the icon are set together, so imageOf matches what is drawn.
    button->setIcon(radioIcon(image == kOn));
    button->setIconSize(QSize(22, 22));
}

QString ClearingFormViewController::imageOf(QPushButton* button) const
{
    return button->property(kImageProperty).toString();
}

void ClearingFormViewController::choose(unsigned value)
{
    // Clicking the selected radio again changes nothing. Value 1 turns the card radio on and the
    // other off; any other value does the reverse.
    if (m_cardtype == value)
        return;
    m_cardtype = value;
    setImage(value == 1 ? m_bankCardButton : m_QDMButton, kOn);
    setImage(value == 1 ? m_QDMButton : m_bankCardButton, kOff);
}

void ClearingFormViewController::bankCardButtonAction()
{
    choose(1);
}

void ClearingFormViewController::QDMButtonAction()
{
    choose(2);
}

bool ClearingFormViewController::textFieldShouldReturn(AmountTextField* field)
{
    // Return moves focus from name to password to code; on the code field, focus goes to the view,
    // which takes it off the fields.
    if (field == m_QDMNameTextField)
        m_QDMPasswordTextfield->setFocus();
    else if (field == m_QDMPasswordTextfield)
        m_verificationTextfield->setFocus();
    else
        view()->setFocus();
    return true;
}

void ClearingFormViewController::textFieldDidBeginEditing(AmountTextField* field)
{
    // m_serveOfTextfield is a QPointer, null if the helper was destroyed since viewWillAppear, so
    // it is fetched again.
    if (!m_serveOfTextfield)
        m_serveOfTextfield = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    // The field's rectangle in view coordinates; its bottom edge plus one becomes the height. For
    // example, the name field at y 40 in the panel at top+130 gives top+206.
    const QRect inView(field->mapTo(view(), QPoint(0, 0)), field->size());
    m_serveOfTextfield->setHeight(inView.bottom() + 1);
    m_serveOfTextfield->changeViewFrame();
}
