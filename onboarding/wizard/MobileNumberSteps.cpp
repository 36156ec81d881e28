/*
 * Two side screens of the wizard, built with the shared field-row helpers. The mobile screen
 * filters its field edit by edit. On next it starts a fresh RegisterModel holding only the number
 * and pushes the verification code step with that record. The code screen only lays out its field
 * and two buttons.
 */
#include "MobileNumberSteps.h"
#include "NavigationController.h"
#include "WizardViews.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>

ChangeMobileNumberViewController::ChangeMobileNumberViewController(QObject* parent)
    : ViewController(parent)
{
}

void ChangeMobileNumberViewController::viewDidLoad()
{
    createUI();
}

// Puts the blue bar back each time the screen shows, because each step sets its own bar.
void ChangeMobileNumberViewController::viewWillAppear(bool)
{
    wizard::blueBar(this);
}

void ChangeMobileNumberViewController::createUI()
{
    setTitle(QStringLiteral("填写手机号"));
    wizard::blueBar(this);
    QWidget* v = view();
    wizard::paint(v, QColor(240, 240, 240));
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    auto* hint = wizard::label(v, QStringLiteral("请输入商户的手机号码"), 14, QColor(110, 110, 110));
    hint->setGeometry(15, top + 10, W - 30, 30);
    m_backView = wizard::panel(v, QRect(10, top + 44, W - 20, wizard::kRowHeight));
    m_mobileTextField = wizard::fieldRow(m_backView, 0, QStringLiteral("手机号"), QStringLiteral("请输入11位手机号"), true);
    m_mobileTextField->setObjectName(QStringLiteral("mobileTextField"));
    m_mobileTextField->setShouldChange(&ChangeMobileNumberViewController::shouldChangeCharacters);
    // Return only ends editing; there is no second field to move to.
    m_mobileTextField->setOnReturn([this] { m_mobileTextField->endEditing(); });
    m_nextButton = wizard::primaryButton(v, QStringLiteral("下一步"), QRect(10, top + 44 + wizard::kRowHeight + 30, W - 20, 44));
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });
}

bool ChangeMobileNumberViewController::shouldChangeCharacters(const QString& current, TextRange range,
                                                             const QString& replacement)
{
    // A replacement containing any non-digit is refused whole, so a pasted "138-0013" changes
    // nothing.
    for (QChar c : replacement)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    if (replacement.isEmpty())
        return true;
    // The length after the edit must stay under 12. With 10 characters and nothing selected,
    // typing "1" gives 11 and passes, but pasting "12" gives 12 and is refused. Replacing a
    // selection subtracts its length first.
    return current.size() - range.length + replacement.size() < 12;
}

void ChangeMobileNumberViewController::nextButtonAction()
{
    const QString tel = m_mobileTextField->text();
    // The number must be longer than 10 characters. With the filter's cap at 11, typed input
    // passes only at exactly 11 digits; anything shorter gets the alert and the screen stays.
    if (tel.size() > 10) {
        auto record = std::make_shared<RegisterModel>();
        record->setTel(tel);
        wizard::pushStep(this, wizard::kVerificationCode, record);
        return;
    }
    ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("手机号码输入有误"), QStringLiteral("确定"), QString());
}

PersonalIdentificationNumberViewController::PersonalIdentificationNumberViewController(QObject* parent)
    : ViewController(parent)
{
}

void PersonalIdentificationNumberViewController::viewDidLoad()
{
    createUI();
}

void PersonalIdentificationNumberViewController::viewWillAppear(bool)
{
    wizard::blueBar(this);
}

void PersonalIdentificationNumberViewController::createUI()
{
    setTitle(QStringLiteral("输入验证码"));
    wizard::blueBar(this);
    QWidget* v = view();
    wizard::paint(v, QColor(240, 240, 240));
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    auto* hint = wizard::label(v, QStringLiteral("请输入短信验证码"), 14, QColor(110, 110, 110));
    hint->setGeometry(15, top + 10, W - 30, 30);
    m_backview = wizard::panel(v, QRect(10, top + 44, W - 20, wizard::kRowHeight));
    m_inputTextField = wizard::fieldRow(m_backview, 0, QStringLiteral("验证码"), QStringLiteral("请输入验证码"), true);
    m_inputTextField->setObjectName(QStringLiteral("inputTextField"));
    // The field is narrowed after fieldRow has placed it: 108 is left for the caption and 110 on
    // the right for the code button, which is 96 wide and sits 104 from the panel's right edge.
    m_inputTextField->setGeometry(108, 2, m_backview->width() - 108 - 110, wizard::kRowHeight - 4);
    m_codeButton = wizard::primaryButton(m_backview, QStringLiteral("获取验证码"),
                                         QRect(m_backview->width() - 104, 6, 96, wizard::kRowHeight - 12));
    m_codeButton->setObjectName(QStringLiteral("codeButton"));
    // Only the font size in the helper's style sheet changes. If that style lacks the exact text
    // "font-size:17px", replace leaves it as it was.
    m_codeButton->setStyleSheet(m_codeButton->styleSheet().replace(QStringLiteral("font-size:17px"), QStringLiteral("font-size:14px")));
    connect(m_codeButton, &QPushButton::clicked, this, [this] { personlIdentificationNumberButtonAction(); });
    m_overButton = wizard::primaryButton(v, QStringLiteral("完成"), QRect(10, top + 44 + wizard::kRowHeight + 30, W - 20, 44));
    m_overButton->setObjectName(QStringLiteral("overButton"));
    connect(m_overButton, &QPushButton::clicked, this, [this] { overButtonAction(); });
}
