/*
 * Builds the D0 withdrawal application screen: a scroll area with the summary block, an amount
 * band, and a settlement account table with a fee row and a submit button. Each appearance
 * requests the available amount, which becomes m_balance for the amount check, and the account
 * summary. Return on the amount asks for the commission and shows it in the fee row. Submit checks
 * the amount, sends the withdrawal with the button disabled until its reply, and pushes the
 * success screen when it succeeds. Every reply callback holds a QPointer, so replies that arrive
 * after the screen is destroyed are dropped.
 */
#include "ApplyFinancialWithdrawal.h"
#include "AmountTextField.h"
#include "ApplyFinancialSuccessViewController.h"
#include "DefaultMessage.h"
#include "Money.h"
#include "NavigationController.h"
#include "Settings.h"
#include "SettlementMessageCell.h"
#include "TableView.h"
#include "WithdrawAmountCheck.h"
#include "WithdrawalLook.h"
#include "WithdrawalRequests.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace withdrawal_look;
using Op = WithdrawalRequests::Operation;

ApplyFinancialWithdrawal::ApplyFinancialWithdrawal(QObject* parent)
    : ViewController(parent)
{
}

QString ApplyFinancialWithdrawal::maskedCardNumber(const QString& bankno)
{
    // Too short to hide anything and still show six and four: shown whole.
    if (bankno.size() < 10)
        return bankno;
    // The first six and last four characters are kept. "1234567890123" becomes "123456******0123",
    // and a 10-character number comes out longer than it went in.
    return bankno.left(6) + QStringLiteral("******") + bankno.right(4);
}

void ApplyFinancialWithdrawal::viewDidLoad()
{
    // A DefaultMessage set before loading is kept; otherwise the shared one is used.
    if (!m_defaulMessage)
        m_defaulMessage = DefaultMessage::shareDefaultMessage();
    setTitle(QStringLiteral("申请D0理财提现"));
    tintBar(this);
    fill(view(), kFormBackground);
    creatUI();
    creatMessageView();
    // makeRows must follow creatMessageView, because it reloads m_table, which that call creates.
    makeRows();
}

void ApplyFinancialWithdrawal::creatUI()
{
    const QSize screen = screenSize();
    const int W = screen.width();
    m_backScrollView = new QScrollArea(view());
    m_backScrollView->setObjectName(QStringLiteral("BackScrollView"));
    m_backScrollView->setFrameShape(QFrame::NoFrame);
    m_backScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_backScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_backScrollView->setGeometry(0, NavigationController::kBarHeight, W, screen.height() - NavigationController::kBarHeight);
    m_content = new QWidget;
    // 800 leaves room for the settlement block, which ends at 334 + 463 = 797.
    m_content->resize(W, 800);
    fill(m_content, kFormBackground);
    m_backScrollView->setWidget(m_content);
    m_summary.build(m_content, W, m_defaulMessage->name(),
                    pos::Settings::shared().value(QStringLiteral("mobile")).toString());
}

void ApplyFinancialWithdrawal::creatMessageView()
{
    const int W = screenSize().width();
    const QString bold16 = QStringLiteral("font-size:16px;font-weight:bold");

    auto* band = new QWidget(m_content);
    band->setObjectName(QStringLiteral("amountBand"));
    band->setGeometry(0, 242, W, 76);
    fill(band, Qt::white);
    auto* bandLine = new QWidget(band);
    bandLine->setGeometry(0, 75, W, 1);
    fill(bandLine, kLine);
    auto* prompt = new QLabel(QStringLiteral("输入D0理财提现金额："), band);
    prompt->setStyleSheet(bold16);
    prompt->setGeometry(16, 0, W / 2, 75);
    m_input = new AmountTextField(band);
    m_input->setObjectName(QStringLiteral("inputValueLabel"));
    m_input->setGeometry(W / 2, 18, W / 2 - 23, 40);
    m_input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_input->setPlaceholderText(QStringLiteral("请输入金额"));
    m_input->setFrame(false);
    m_input->setStyleSheet(QStringLiteral("QLineEdit{font-size:20px;color:red;background:white}"));
    m_input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_input->shouldChange = [this](TextRange r, const QString& s) { return textFieldShouldChange(r, s); };
    m_input->shouldReturn = [this] { return textFieldShouldReturn(); };
    m_input->didBeginEditing = [this] { textFieldDidBeginEditing(); };
    m_input->didEndEditing = [this] { textFieldDidEndEditing(); };

    auto* block = new QWidget(m_content);
    block->setObjectName(QStringLiteral("settlementBlock"));
    block->setGeometry(0, 334, W, 463);
    fill(block, Qt::white);
    auto* header = new QLabel(QStringLiteral("结算账户信息"), block);
    header->setStyleSheet(bold16);
    header->setGeometry(16, 0, W - 32, 48);
    auto* headerLine = new QWidget(block);
    headerLine->setGeometry(0, 48, W, 1);
    fill(headerLine, kInert);

    m_table = new TableView(block);
    m_table->setObjectName(QStringLiteral("messageTableView"));
    m_table->setGeometry(0, 49, W, 288);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->registerCell(QStringLiteral("cell"), [W] { return new SettlementMessageCell(W); });
    m_table->rowHeight = 44;
    // The row count and each cell read m_modelArray directly, so the table must be reloaded
    // whenever the array changes.
    m_table->numberOfRows = [this] { return int(m_modelArray.size()); };
    m_table->cellForRow = [this](int row) -> TableViewCell* {
        auto* cell = static_cast<SettlementMessageCell*>(m_table->dequeueReusableCell(QStringLiteral("cell")));
        cell->setApplyModel(m_modelArray[row]);
        return cell;
    };
    auto* footer = new QWidget;
    footer->resize(W, 1);
    fill(footer, kSecondaryText);
    m_table->setTableFooterView(footer);

    m_submit = new QPushButton(QStringLiteral("提交D0理财提现"), block);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setGeometry(16, 49 + 288 + 46, W - 32, 48);
    styleMainButton(m_submit, 4);
    connect(m_submit, &QPushButton::clicked, this, &ApplyFinancialWithdrawal::successClick);
}

void ApplyFinancialWithdrawal::makeRows()
{
    const DefaultMessage* dm = m_defaulMessage;
    // Order matters: setFee writes index 5, the fee row.
    m_modelArray = {
        {QStringLiteral("开户人姓名"), dm->name(), {}},
        {QStringLiteral("银行卡号"), maskedCardNumber(dm->bankno()), {}},
        {QStringLiteral("开户银行"), dm->bankname(), {}},
        {QStringLiteral("发卡地区"), dm->cardcity(), {}},
        {QStringLiteral("支行名称"), dm->branchBankName(), {}},
        {QStringLiteral("手续费"), QStringLiteral("¥0.00"), QColor(Qt::red)},
    };
    m_table->reloadData();
}

void ApplyFinancialWithdrawal::setFee(const QString& text)
{
    m_modelArray[5].rightLabelText = text;
    m_table->reloadData();
}

void ApplyFinancialWithdrawal::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The serve object is fetched on every appearance before it starts serving this view.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    networkingOfGainAvailableAmount();
    m_serve->startServeFor(view());
    m_acountModel = AcountModel();
    networking();
}

bool ApplyFinancialWithdrawal::textFieldShouldChange(TextRange range, const QString& replacement) const
{
    return !AmountTextField::amountEditRefused(m_input->text(), range, replacement);
}

bool ApplyFinancialWithdrawal::textFieldShouldReturn()
{
    const QString text = m_input->text();
    // "0.001" is not 0: only a text whose number is 0 (or none) skips the quote.
    if (!text.isEmpty() && !money::leadingNumber(text).zero)
        commissionNetwork(text);
    else
        setFee(QStringLiteral("¥0.00"));
    // Clearing focus triggers focusOutEvent, and so didEndEditing, which moves the view back.
    m_input->clearFocus();
    view()->setFocus();
    return true;
}

void ApplyFinancialWithdrawal::textFieldDidBeginEditing()
{
    if (!m_serve)
        m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    // This is the field's rectangle in the view's coordinates. bottom() + 1 is its lower edge,
    // plus a margin of 10. For example, a field at y 300 with height 40 gives 340 + 10 = 350.
    const QRect inView(m_input->mapTo(view(), QPoint(0, 0)), m_input->size());
    m_serve->setHeight(inView.bottom() + 1 + 10);
    m_serve->setOriginY(0);
    m_serve->changeViewFrame();
}

void ApplyFinancialWithdrawal::textFieldDidEndEditing()
{
    // The view returns to the origin, undoing any shift made by changeViewFrame.
    view()->move(0, 0);
}

void ApplyFinancialWithdrawal::successClick()
{
    // One withdrawal at a time: nothing is sent again before its reply.
    if (m_withdrawing)
        return;
    const QString amount = m_input->text();
    // The check is given the field and the last available amount received. A refusal sends
    // nothing.
    if (!withdrawAmountAccepted(this, m_input, m_balance))
        return;
    network(WithdrawalRequests::completeAmount(amount));
}

void ApplyFinancialWithdrawal::networking()
{
    QPointer<ApplyFinancialWithdrawal> self(this);
    WithdrawalRequests::sendAccountSummary(1, [self](const QByteArray& body) {
        if (self)
            self->parseData(body);
    });
}

void ApplyFinancialWithdrawal::networkingOfGainAvailableAmount()
{
    QPointer<ApplyFinancialWithdrawal> self(this);
    WithdrawalRequests::sendAvailableAmount([self](const QByteArray& body) {
        if (self)
            self->parseDataOfGainAvailableAmount(body);
    });
}

void ApplyFinancialWithdrawal::commissionNetwork(const QString& amount)
{
    QPointer<ApplyFinancialWithdrawal> self(this);
    WithdrawalRequests::sendCommission(amount, [self](const QByteArray& body) {
        if (self)
            self->commissionParseData(body);
    });
}

void ApplyFinancialWithdrawal::network(const QString& completedAmount)
{
    // The flag and the disabled button are cleared only when parseDataSuc runs.
    m_withdrawing = true;
    m_submit->setEnabled(false);
    QPointer<ApplyFinancialWithdrawal> self(this);
    WithdrawalRequests::sendWithdraw(completedAmount, [self](const QByteArray& body) {
        if (self)
            self->parseDataSuc(body);
    });
}

void ApplyFinancialWithdrawal::parseData(const QByteArray& body)
{
    const auto outcome = WithdrawalRequests::readReply(Op::AccountSummary, body);
    if (!outcome.success)
        return; // silent on this screen
    WithdrawalRequests::fillAccount(m_acountModel, outcome.reply);
    m_summary.show(m_acountModel);
}

void ApplyFinancialWithdrawal::parseDataOfGainAvailableAmount(const QByteArray& body)
{
    const auto outcome = WithdrawalRequests::readReply(Op::AvailableAmount, body);
    if (outcome.success) {
        // A failed reply keeps the previous balance.
        m_balance.clear();
        m_balance = json::unchangedText(outcome.reply.object, QStringLiteral("availableAmount"));
        return;
    }
    // An alert is shown only when readReply produced a title; untitled failures are silent.
    if (!outcome.title.isEmpty())
        ZUIAction::shareZUIAction()->showAlerWithTitle(outcome.title, outcome.message, QStringLiteral("确定"), QString(),
                                                      {}, {}, this, outcome.alertSeconds);
}

void ApplyFinancialWithdrawal::commissionParseData(const QByteArray& body)
{
    const auto outcome = WithdrawalRequests::readReply(Op::Commission, body);
    if (outcome.success) {
        // The fee row shows "¥" followed by the commission exactly as the reply wrote it.
        setFee(QStringLiteral("¥") + json::unchangedText(outcome.reply.object, QStringLiteral("commission")));
        return;
    }
    // Failures without a title are silent.
    if (outcome.title.isEmpty())
        return;
    // The missing-parameter answer matters only while an amount is still typed.
    if (json::unchangedText(outcome.reply.object, QStringLiteral("rspCode")) == QLatin1String("11110001")
        && m_input->text().isEmpty())
        return;
    showBox(this, outcome.title, outcome.message);
}

void ApplyFinancialWithdrawal::parseDataSuc(const QByteArray& body)
{
    // These are reset before the reply is read, so a failed withdrawal can be submitted again.
    m_withdrawing = false;
    m_submit->setEnabled(true);
    const auto outcome = WithdrawalRequests::readReply(Op::Withdraw, body);
    if (outcome.success) {
        // This screen stays beneath the success screen, which removes it by class name when its
        // button is pressed.
        navigationController()->pushViewController(new ApplyFinancialSuccessViewController, true);
        return;
    }
    showBox(this, outcome.title, outcome.message);
    // When the result is unknown, both the available amount and the summary are read again.
    if (outcome.unknown)
        refreshAfterUnknownOutcome();
}

void ApplyFinancialWithdrawal::refreshAfterUnknownOutcome()
{
    // What the back end holds now decides what the merchant can still withdraw.
    networkingOfGainAvailableAmount();
    // The model is reset here as it is in viewWillAppear, so the summary comes only from the new
    // reply.
    m_acountModel = AcountModel();
    networking();
}
