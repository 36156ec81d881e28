/*
 * Builds the same-day withdrawal form: a band with the withdrawable amount, an amount field and a
 * confirm button. Each appearance reads the withdrawable amount into m_balance and the red label.
 * The confirm button checks the typed amount against that balance, pads it to two decimals and
 * sends one withdrawal. m_withdrawing stays set and the button stays disabled until the reply
 * arrives. Replies come back through callbacks guarded by QPointer, so a screen destroyed in the
 * meantime ignores them. A success clears the field and reads the balance again, and so does an
 * answer whose outcome is unknown.
 */
#include "WithdrawStepTwoViewController.h"
#include "AmountTextField.h"
#include "Gestures.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "WithdrawAmountCheck.h"
#include "WithdrawalLook.h"
#include "WithdrawalRequests.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>

using namespace withdrawal_look;
using Op = WithdrawalRequests::Operation;

WithdrawStepTwoViewController::WithdrawStepTwoViewController(QObject* parent)
    : ViewController(parent)
{
}

void WithdrawStepTwoViewController::viewDidLoad()
{
    createUI();
}

void WithdrawStepTwoViewController::createUI()
{
    setTitle(QStringLiteral("提现"));
    tintBar(this);
    QWidget* v = view();
    fill(v, kFormBackground);
    // Widths follow the screen width. With W = 375 the title starts at 16 and is 187 wide, and the
    // value label starts at 187 and is 171 wide, ending 16 points short of the right edge.
    const int W = screenSize().width();
    const int top = NavigationController::kBarHeight;
    const QString bold16 = QStringLiteral("font-size:16px;font-weight:bold");

    // A tap outside the field puts the keyboard away.
    pos::onTap(v, [this, v] {
        if (m_amount)
            m_amount->clearFocus();
        // Focus goes to the view itself, so the field gives it up and no other widget takes it.
        v->setFocus();
    });

    auto* availableBand = new QWidget(v);
    availableBand->setObjectName(QStringLiteral("availableBand"));
    availableBand->setGeometry(0, top + 16, W, 56);
    fill(availableBand, Qt::white);
    auto* availableTitle = new QLabel(QStringLiteral("D0可提现金额："), availableBand);
    availableTitle->setStyleSheet(bold16);
    availableTitle->setGeometry(16, 0, W / 2, 55);
    m_withdrawNumber = new QLabel(availableBand);
    m_withdrawNumber->setObjectName(QStringLiteral("withdrawNumberLabel"));
    m_withdrawNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_withdrawNumber->setStyleSheet(QStringLiteral("font-size:20px;color:red"));
    m_withdrawNumber->setGeometry(W / 2, 0, W / 2 - 16, 55);
    auto* line1 = new QWidget(availableBand);
    line1->setGeometry(0, 55, W, 1);
    fill(line1, kLine);

    auto* amountBand = new QWidget(v);
    amountBand->setObjectName(QStringLiteral("amountBand"));
    // The amount band starts 12 points below the 56-high available band, which itself sits 16
    // points below the bar.
    amountBand->setGeometry(0, top + 16 + 56 + 12, W, 64);
    fill(amountBand, Qt::white);
    auto* amountTitle = new QLabel(QStringLiteral("提现金额(元)："), amountBand);
    amountTitle->setStyleSheet(bold16);
    amountTitle->setGeometry(16, 0, W / 2 - 16, 63);
    m_amount = new AmountTextField(amountBand);
    m_amount->setObjectName(QStringLiteral("amountOfInputTextfield"));
    // The field starts 20 points left of the middle and ends 16 points from the right edge, which
    // gives a width of W/2 + 20 − 16.
    m_amount->setGeometry(W / 2 - 20, 12, W / 2 + 20 - 16, 40);
    m_amount->setFrame(false);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setPlaceholderText(QStringLiteral("请输入提现金额"));
    m_amount->setStyleSheet(QStringLiteral("QLineEdit{font-size:20px;color:red;background:white}"));
    // Keystrokes, Return and the end of editing reach the controller through these three
    // callbacks.
    m_amount->shouldChange = [this](TextRange r, const QString& s) { return textFieldShouldChange(r, s); };
    m_amount->shouldReturn = [this] { return textFieldShouldReturn(); };
    m_amount->didEndEditing = [this] { textFieldDidEndEditing(); };
    auto* line2 = new QWidget(amountBand);
    line2->setGeometry(0, 63, W, 1);
    fill(line2, kLine);

    m_next = new QPushButton(QStringLiteral("确认提现"), v);
    m_next->setObjectName(QStringLiteral("nextButton"));
    // bottom() is the band's last pixel row, so adding 1 gives its end, and the button sits 40
    // points below that.
    m_next->setGeometry(16, amountBand->geometry().bottom() + 1 + 40, W - 32, 48);
    styleMainButton(m_next, 2);
    connect(m_next, &QPushButton::clicked, this, &WithdrawStepTwoViewController::nextButtonAction);
}

void WithdrawStepTwoViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    // The amount is read on every appearance, so it is fresh after returning from another screen.
    networkingOfGainAvailableAmount();
    // Opened from the withdrawal tab: the screen takes the whole height.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(true);
}

void WithdrawStepTwoViewController::networkingOfGainAvailableAmount()
{
    // The request can outlive the screen. The QPointer becomes null if the controller is
    // destroyed, and the reply is then dropped.
    QPointer<WithdrawStepTwoViewController> self(this);
    WithdrawalRequests::sendAvailableAmount([self](const QByteArray& body) {
        if (self)
            self->parseDataOfGainAvailableAmount(body);
    });
}

void WithdrawStepTwoViewController::parseDataOfGainAvailableAmount(const QByteArray& body)
{
    // On success the balance is kept as the exact text sent, because checkAmount later reads it as
    // written. The label only adds the yuan sign.
    const auto outcome = WithdrawalRequests::readReply(Op::AvailableAmount, body);
    if (outcome.success) {
        m_balance.clear();
        const QString available = json::unchangedText(outcome.reply.object, QStringLiteral("availableAmount"));
        m_balance = available;
        m_withdrawNumber->setText(QStringLiteral("%1元").arg(available));
        return;
    }
    // For this operation readReply sets a title only when there is no reply. A refusal therefore
    // shows nothing and keeps the previous balance. A missing reply shows a box for alertSeconds
    // (10).
    if (!outcome.title.isEmpty())
        ZUIAction::shareZUIAction()->showAlerWithTitle(outcome.title, outcome.message, QStringLiteral("确定"), QString(),
                                                      {}, {}, this, outcome.alertSeconds);
}

bool WithdrawStepTwoViewController::textFieldShouldChange(TextRange range, const QString& replacement) const
{
    // The edit is judged on the current text, the range being replaced and the replacement, before
    // it is applied. A refusal returns false.
    return !AmountTextField::amountEditRefused(m_amount->text(), range, replacement);
}

bool WithdrawStepTwoViewController::textFieldShouldReturn()
{
    m_amount->clearFocus();
    view()->setFocus();
    return true;
}

void WithdrawStepTwoViewController::textFieldDidEndEditing()
{
    const QString text = m_amount->text();
    // An empty field, or a number that passes the "rate" check, ends quietly. Anything else opens
    // a box asking for at most two decimals, and its OK button puts the focus back in the field.
    if (text.isEmpty() || ServeForVCOfTextfield::validateNumber(text, QStringLiteral("rate")))
        return;
    // The field is held by a QPointer because the box may be answered after the field is gone.
    QPointer<AmountTextField> field(m_amount);
    ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), kEndEditingMessage, QStringLiteral("确定"),
                                                  QString(),
                                                  [field] {
                                                      if (field)
                                                          field->setFocus();
                                                  },
                                                  {}, this);
}

void WithdrawStepTwoViewController::nextButtonAction()
{
    // One withdrawal at a time: nothing is sent again before its reply.
    if (m_withdrawing)
        return;
    // The focus is taken off first, so editing ends before the text is read.
    if (m_amount->hasFocus()) {
        m_amount->clearFocus();
        view()->setFocus();
    }
    const QString amount = m_amount->text();
    // When the amount is refused, nothing is sent. An accepted amount is padded before sending,
    // for example "5" becomes "5.00" and "5.5" becomes "5.50".
    if (!withdrawAmountAccepted(this, m_amount, m_balance))
        return;
    networking(WithdrawalRequests::completeAmount(amount));
}

void WithdrawStepTwoViewController::networking(const QString& completedAmount)
{
    // The flag and the disabled button are set before the request leaves, so a second tap before
    // the reply returns at once.
    m_withdrawing = true;
    m_next->setEnabled(false);
    QPointer<WithdrawStepTwoViewController> self(this);
    WithdrawalRequests::sendWithdraw(completedAmount, [self](const QByteArray& body) {
        if (self)
            self->parseData(body);
    });
}

void WithdrawStepTwoViewController::parseData(const QByteArray& body)
{
    // Both are cleared first on any reply, readable or not, so the form becomes usable again.
    m_withdrawing = false;
    m_next->setEnabled(true);
    const auto outcome = WithdrawalRequests::readReply(Op::Withdraw, body);
    if (outcome.success) {
        QPointer<WithdrawStepTwoViewController> self(this);
        // The field is cleared and the balance read again only once the success box is confirmed.
        // The QPointer covers the case where the screen is gone by then.
        showBox(this, WithdrawalRequests::kTitle, QStringLiteral("提现成功"), [self] {
            if (!self)
                return;
            self->m_amount->clear();
            self->networkingOfGainAvailableAmount();
        });
        return;
    }
    showBox(this, outcome.title, outcome.message);
    // An unknown outcome means the withdrawal may have been applied, so the balance is read again
    // to show its effect.
    if (outcome.unknown)
        networkingOfGainAvailableAmount();
}

WithdrawStepThreeViewController::WithdrawStepThreeViewController(QObject* parent)
    : ViewController(parent)
{
}

void WithdrawStepThreeViewController::viewDidLoad()
{
    // The step-three screen only sets its title and builds no view.
    setTitle(QStringLiteral("交易完成"));
}
