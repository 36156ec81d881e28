/*
 * Offers T+0 and T+1 settlement for the amount and starts the sale with the chosen one. When the
 * chosen type differs from the stored server type, a SignProcess first signs in at that host and
 * stores the type only once signed in. Otherwise a PurchaseProcess starts at once. m_busy and the
 * disabled buttons let only one tap run at a time. The controller holds the process objects, and a
 * new one replaces the last.
 */
#include "TradeSelectingViewController.h"
#include "NavigationController.h"
#include "OldSaleLook.h"
#include "SaleLog.h"

#include <LYTConfig.h>
#include <PurchaseProcess.h>
#include <SignProcess.h>

#include <QLabel>
#include <QPushButton>

TradeSelectingViewController::TradeSelectingViewController(QObject* parent)
    : ZBaseViewController(parent)
{
}

TradeSelectingViewController::~TradeSelectingViewController() = default;

void TradeSelectingViewController::createUI()
{
    setTitle(QStringLiteral("选择结算方式"));
    QWidget* v = view();
    const int W = ViewController::screenSize().width();
    const int top = NavigationController::kBarHeight;

    auto* caption = new QLabel(QStringLiteral("交易金额"), v);
    caption->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:16px;background:transparent"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, top + 30, W, 24);
    m_amountLabel = new QLabel(v);
    m_amountLabel->setObjectName(QStringLiteral("amountLabel"));
    m_amountLabel->setStyleSheet(QStringLiteral("color:red;font-size:34px;font-weight:bold;background:transparent"));
    m_amountLabel->setAlignment(Qt::AlignCenter);
    m_amountLabel->setGeometry(0, top + 58, W, 48);

    // Each choice is a two-line button, the title over the settlement note, with the greyed
    // disabled look that setBusy shows.
    auto makeChoice = [v, W](const QString& name, const QString& title, const QString& note, int y) {
        auto* b = new QPushButton(QStringLiteral("%1\n%2").arg(title, note), v);
        b->setObjectName(name);
        b->setGeometry(20, y, W - 40, 76);
        b->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:6px;"
                                        "font-size:20px}"
                                        "QPushButton:pressed{background:rgb(0,72,130)}"
                                        "QPushButton:disabled{background:rgb(170,186,200);color:rgb(235,235,235)}"));
        return b;
    };
    m_t0Button = makeChoice(QStringLiteral("t0Button"), QStringLiteral("T+0 消费"), QStringLiteral("当日结算到账"), top + 140);
    m_t1Button = makeChoice(QStringLiteral("t1Button"), QStringLiteral("T+1 消费"), QStringLiteral("次日结算到账"), top + 236);
    connect(m_t0Button, &QPushButton::clicked, this, &TradeSelectingViewController::tradeTypeT0Action);
    connect(m_t1Button, &QPushButton::clicked, this, &TradeSelectingViewController::tradeTypeT1Action);
}

void TradeSelectingViewController::loadData()
{
    // Integer cents from the 12-digit text, never through floating point.
    if (m_amountLabel)
        m_amountLabel->setText(QStringLiteral("￥") + oldsale::yuanText(m_amount));
}

void TradeSelectingViewController::tradeTypeT0Action()
{
    choose(kT0ServerType);
}

void TradeSelectingViewController::tradeTypeT1Action()
{
    choose(kT1ServerType);
}

void TradeSelectingViewController::setBusy(bool busy)
{
    m_busy = busy;
    // The buttons may not exist yet before createUI; the flag is set in any case.
    if (m_t0Button)
        m_t0Button->setEnabled(!busy);
    if (m_t1Button)
        m_t1Button->setEnabled(!busy);
}

void TradeSelectingViewController::choose(int serverType)
{
    if (m_busy)
        return; // a sign-in or sale of an earlier tap is running
    setBusy(true);
    // Choosing T+1 while the stored type is T+0's goes through the sign-in first; choosing the
    // stored type starts the purchase directly.
    if (LYTConfig::getServerType() != serverType) {
        qCInfo(lcSale) << "trade type" << serverType << ": signing in at its host first";
        m_signProcess = std::make_unique<SignProcess>();
        SignProcess* sign = m_signProcess.get();
        sign->setHostType(serverType);
        sign->setFromDirection(QStringLiteral("tradeSelect"));
        sign->setAmount(m_amount);
        // Stored only now: the terminal is signed in at the new host.
        sign->setSignedIn([serverType] { LYTConfig::setServerType(serverType); });
        QPointer<TradeSelectingViewController> self(this);
        // On failure the buttons come back for another try; any other outcome leaves them
        // disabled.
        sign->sendValue([self](const QString& outcome) {
            // The "tradeSelect" continuation reports only a failure.
            if (self && outcome == SignProcess::kFailure)
                self->setBusy(false);
        });
        sign->start();
        return;
    }
    // No step here clears m_busy on the purchase path, so both choices stay disabled once it
    // starts.
    m_purcaseProcess = std::make_unique<PurchaseProcess>();
    m_purcaseProcess->setAmount(m_amount);
    m_purcaseProcess->start();
}

PayViewController::PayViewController(QObject* parent)
    : ViewController(parent)
{
}

void PayViewController::viewDidLoad()
{
    // Only sets a white background on the base view.
    ViewController::viewDidLoad();
    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::white);
    v->setPalette(p);
}
