/*
 * Shows the account summary again after a withdrawal was accepted, with a notice and a button to
 * the record query. viewDidLoad builds the widgets once. Each viewWillAppear resets the model and
 * requests the summary, and parseData fills the reply into the model and the summary block. The
 * button rebuilds the navigation stack as its root plus the query, so going back from the query
 * skips the withdrawal screens.
 */
#include "ApplyFinancialSuccessViewController.h"
#include "DefaultMessage.h"
#include "NavigationController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "WithdrawalLook.h"
#include "WithdrawalRequests.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

using namespace withdrawal_look;

ApplyFinancialSuccessViewController::ApplyFinancialSuccessViewController(QObject* parent)
    : ViewController(parent)
{
}

void ApplyFinancialSuccessViewController::viewDidLoad()
{
    setTitle(QStringLiteral("D0理财提现提交成功"));
    tintBar(this);
    fill(view(), kFormBackground);
    creatUI();
    createSuccessView();
}

void ApplyFinancialSuccessViewController::creatUI()
{
    const QSize screen = screenSize();
    const int W = screen.width();
    auto* scroll = new QScrollArea(view());
    scroll->setObjectName(QStringLiteral("BackScrollView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setGeometry(0, NavigationController::kBarHeight, W, screen.height() - NavigationController::kBarHeight);
    m_content = new QWidget;
    // 618 is 242 plus 376, the notice block's top plus its height, so the content ends at the
    // block's bottom.
    m_content->resize(W, 618);
    fill(m_content, kFormBackground);
    scroll->setWidget(m_content);
    // The summary block fills the content above 242, where the notice block begins.
    m_summary.build(m_content, W, DefaultMessage::shareDefaultMessage()->name(),
                    pos::Settings::shared().value(QStringLiteral("mobile")).toString());
}

void ApplyFinancialSuccessViewController::createSuccessView()
{
    const int W = screenSize().width();
    auto* block = new QWidget(m_content);
    block->setObjectName(QStringLiteral("noticeBlock"));
    block->setGeometry(0, 242, W, 376);
    fill(block, Qt::white);
    auto* header = new QLabel(QStringLiteral("D0理财提现提交成功"), block);
    header->setObjectName(QStringLiteral("noticeTitle"));
    header->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:red"));
    header->setGeometry(16, 0, W - 32, 48);
    auto* line = new QWidget(block);
    line->setGeometry(0, 48, W, 1);
    fill(line, kInert);
    auto* text = new QLabel(block);
    text->setObjectName(QStringLiteral("noticeText"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral("<div style=\"line-height:150%;\">D0理财提现提交成功，您可以点击下方按钮查看到账情况。</div>"));
    text->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(74,74,74)"));
    text->setFixedWidth(W - 32);
    // With the width fixed, adjustSize lets the wrapped text take its own height. That height
    // places the button below it.
    text->adjustSize();
    text->move(16, 48 + 12);
    m_button = new QPushButton(QStringLiteral("D0理财提现查询"), block);
    m_button->setObjectName(QStringLiteral("submitBtn"));
    // geometry().bottom() is top plus height minus 1, so adding 1 gives the first row below the
    // text. For example, text at y 60 with height 48 has bottom 107, which puts the button at 108
    // + 68 = 176.
    m_button->setGeometry(16, text->geometry().bottom() + 1 + 68, W - 32, 48);
    styleMainButton(m_button, 4);
    connect(m_button, &QPushButton::clicked, this, &ApplyFinancialSuccessViewController::submitBtnAction);
}

void ApplyFinancialSuccessViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The model is reset on every appearance, so its values come only from the newest reply.
    m_acountModel = AcountModel();
    networking();
}

void ApplyFinancialSuccessViewController::networking()
{
    QPointer<ApplyFinancialSuccessViewController> self(this);
    // The callback holds a QPointer, so a reply arriving after the screen is destroyed is dropped.
    WithdrawalRequests::sendAccountSummary(1, [self](const QByteArray& body) {
        if (self)
            self->parseData(body);
    });
}

void ApplyFinancialSuccessViewController::parseData(const QByteArray& body)
{
    const auto outcome = WithdrawalRequests::readReply(WithdrawalRequests::Operation::AccountSummary, body);
    // A failed reply leaves the block showing what it showed before.
    if (!outcome.success)
        return; // silent here
    WithdrawalRequests::fillAccount(m_acountModel, outcome.reply);
    m_summary.show(m_acountModel);
}

void ApplyFinancialSuccessViewController::submitBtnAction()
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    ViewController* query = kRecordQueries.createOrStandIn(QStringLiteral("D0理财提现查询"));
    dynamic_cast<InquiryScreen*>(query)->setDependency(2);
    QList<ViewController*> stack = nav->viewControllers();
    static const QStringList withdrawalScreens = {QStringLiteral("ApplyFinancialSuccessViewController"),
                                                  QStringLiteral("ApplyFinancialWithdrawal"),
                                                  QStringLiteral("Withdraw_ST_ViewController")};
    // The loop walks backwards so that removeAt does not shift entries it has yet to visit.
    for (int i = stack.size() - 1; i >= 0; --i)
        if (withdrawalScreens.contains(QString::fromLatin1(stack[i]->metaObject()->className())))
            stack.removeAt(i);
    QList<ViewController*> next;
    // Only the first remaining controller is kept. If every controller was a withdrawal screen,
    // the query becomes the whole stack.
    if (!stack.isEmpty())
        next << stack.first();
    next << query;
    nav->setViewControllers(next, true);
}
