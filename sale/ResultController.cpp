/*
 * Builds the two result pages. ResultController lays out a TableView with one row per string pair
 * in m_dataList plus a fixed last row; its submit pushes ResultOfSwipingViewController with the
 * same amount and rows. That page picks the merchant and card values out of the rows and offers
 * ways back down the navigation stack. Amount, rows and success are read only when a view loads,
 * so they must be set before the page is shown.
 */
#include "ResultController.h"
#include "NavigationController.h"
#include "OldSaleLook.h"
#include "ZCalculatorController.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kResultCellId = QStringLiteral("ResultCell");

QLabel* label(QWidget* parent, const QString& name, const QString& css)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // A transparent background is appended to the caller's style, so any later setStyleSheet on
    // the label replaces both and must add it again.
    l->setStyleSheet(css + QStringLiteral(";background:transparent"));
    return l;
}

// Whites the view through its palette's window colour; auto-fill is what makes the palette get
// painted.
void whiteBackground(QWidget* v)
{
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::white);
    v->setPalette(p);
}
} // namespace

// ---- ResultCell ----------------------------------------------------------------

ResultCell::ResultCell(QWidget* parent)
    : TableViewCell(parent)
    , m_leftLabel(label(this, QStringLiteral("leftLabel"), QStringLiteral("color:rgb(74,74,74);font-size:14px")))
    , m_rightLabel(label(this, QStringLiteral("rightLabel"), QStringLiteral("color:black;font-size:14px")))
{
    // The left label spans x 15 to 115; the right one runs from 115 to 15 points short of the
    // screen's right edge, with its text right-aligned. Both are kHeight tall.
    const int W = ViewController::screenSize().width();
    m_leftLabel->setGeometry(15, 0, 100, kHeight);
    m_rightLabel->setGeometry(115, 0, W - 130, kHeight);
    m_rightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

ResultCell* ResultCell::getInstance()
{
    return new ResultCell;
}

void ResultCell::loadLeft(const QString& left, const QString& right)
{
    m_leftLabel->setText(QStringLiteral("%1:").arg(left));
    m_rightLabel->setText(right);
}

// ---- ResultController ------------------------------------------------------------

ResultController::ResultController(QObject* parent)
    : ViewController(parent)
{
}

void ResultController::viewDidLoad()
{
    // The title is chosen once, here, from m_success, so calling setSuccess after the view has
    // loaded leaves it unchanged.
    setTitle(m_success ? QStringLiteral("交易成功") : QStringLiteral("交易失败"));
    QWidget* v = view();
    whiteBackground(v);
    const QSize screen = ViewController::screenSize();
    const int W = screen.width();
    const int top = NavigationController::kBarHeight;

    // The last row: the amount and the submit button.
    m_lastCell = new TableViewCell(v);
    m_lastCell->hide();
    m_lastCell->setObjectName(QStringLiteral("lastCell"));
    auto* caption = label(m_lastCell, QStringLiteral("amountCaption"), QStringLiteral("color:black;font-size:16px"));
    caption->setText(QStringLiteral("交易金额:"));
    caption->setGeometry(15, 0, 80, kLastRowHeight);
    m_amountLabel = label(m_lastCell, QStringLiteral("amountLabel"), QStringLiteral("color:red;font-size:20px;font-weight:bold"));
    // The amount label stops 110 points before the right edge, leaving room for the 90-point
    // button set 15 from the edge. The button's y of 9 and height of 36 centre it in the 54-point
    // row.
    m_amountLabel->setGeometry(95, 0, W - 95 - 110, kLastRowHeight);
    // m_amount is copied in here, so a later setAmount changes what submit passes on but not this
    // label.
    m_amountLabel->setText(m_amount);
    m_submitButton = new QPushButton(QStringLiteral("提交"), m_lastCell);
    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    m_submitButton->setGeometry(W - 15 - 90, 9, 90, 36);
    m_submitButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;"
                                                 "border-radius:4px;font-size:16px}"
                                                 "QPushButton:pressed{background:rgb(0,72,130)}"));
    connect(m_submitButton, &QPushButton::clicked, this, &ResultController::submit);

    m_tableView = new TableView(v);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setGeometry(0, top, W, screen.height() - top);
    // The factory registered under kResultCellId makes only ResultCell, which is what lets
    // cellForRow cast a dequeued cell statically.
    m_tableView->registerCell(kResultCellId, [] { return ResultCell::getInstance(); });
    m_tableView->numberOfRows = [this] { return numberOfRows(); };
    m_tableView->heightForRow = [this](int row) { return double(heightForRow(row)); };
    // numberOfRows is the data count plus one, so with three data rows index 3 gets the amount
    // row. value() yields an empty string for a row with fewer than two entries.
    m_tableView->cellForRow = [this](int row) -> TableViewCell* {
        if (row >= m_dataList.size())
            return m_lastCell;
        auto* cell = static_cast<ResultCell*>(m_tableView->dequeueReusableCell(kResultCellId));
        const QStringList& r = m_dataList.at(row);
        cell->loadLeft(r.value(0), r.value(1));
        return cell;
    };
    m_tableView->reloadData();

    navigationItem().hidesBackButton = true;
    updateNavigationBar();
}

void ResultController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Shows the navigation bar on every appearance, with the same animation flag; outside a
    // navigation stack nothing happens.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void ResultController::submit()
{
    ResultOfSwipingViewController::pushFrom(this, m_amount, m_dataList);
}

// ---- ResultOfSwipingViewController ---------------------------------------------------

ResultOfSwipingViewController::ResultOfSwipingViewController(QObject* parent)
    : ViewController(parent)
{
}

void ResultOfSwipingViewController::pushFrom(ViewController* from, const QString& amount, const QList<QStringList>& rows)
{
    auto* nav = from->navigationController();
    if (!nav)
        return;
    // The page is created without a QObject parent, and its back button, amount and rows are all
    // set before it is pushed.
    auto* next = new ResultOfSwipingViewController;
    next->navigationItem().hidesBackButton = true;
    next->setAmount(amount);
    next->setDataArray(rows);
    nav->pushViewController(next, true);
}

void ResultOfSwipingViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(QStringLiteral("交易完成"));
    QWidget* v = view();
    whiteBackground(v);
    const QSize screen = ViewController::screenSize();
    const int W = screen.width();
    const int top = NavigationController::kBarHeight;

    auto* head = label(v, QStringLiteral("doneLabel"), QStringLiteral("color:rgb(0,140,70);font-size:24px;font-weight:bold"));
    head->setText(QStringLiteral("✔ 交易完成"));
    head->setAlignment(Qt::AlignCenter);
    head->setGeometry(0, top + 20, W, 40);

    m_oneBackView = new QWidget(v);
    m_oneBackView->setObjectName(QStringLiteral("oneBackView"));
    // Four 44-point rows start 5 points down, with 5 more below them: 4×44+10 = 186 points tall,
    // inset 15 on each side.
    m_oneBackView->setGeometry(15, top + 76, W - 30, 4 * 44 + 10);
    oldsale::frame(m_oneBackView, QStringLiteral("rgb(211,211,211)"), 1, 5);
    const QStringList captions = {QStringLiteral("商户名称"), QStringLiteral("交易卡号"), QStringLiteral("交易金额"),
                                  QStringLiteral("交易状态")};
    QList<QLabel*> values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* c = label(m_oneBackView, QStringLiteral("caption%1").arg(i), QStringLiteral("color:rgb(74,74,74);font-size:16px"));
        c->setText(captions[i] + QLatin1Char(':'));
        c->setGeometry(12, 5 + i * 44, 80, 44);
        auto* val = label(m_oneBackView, QString(), QStringLiteral("color:black;font-size:16px"));
        // Values start where captions end, at 92, and stop 12 short of the panel's right edge. On
        // a 375-point screen the panel is 345 wide and each value is 241.
        val->setGeometry(92, 5 + i * 44, W - 30 - 92 - 12, 44);
        val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values << val;
    }
    m_nameLabel = values[0];
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_cardNumberLabel = values[1];
    m_cardNumberLabel->setObjectName(QStringLiteral("cardNumberLabel"));
    m_amountOfMoneyLabel = values[2];
    m_amountOfMoneyLabel->setObjectName(QStringLiteral("amountOfMoneyLabel"));
    // This replaces the whole style set by label(), so the transparent background is written
    // again.
    m_amountOfMoneyLabel->setStyleSheet(QStringLiteral("color:red;font-size:18px;font-weight:bold;background:transparent"));
    m_statusLabel = values[3];
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));

    // QRect::bottom() is top+height-1, so adding 1 gives the first y below the panel. The advert
    // and the pair of half-width buttons are placed from it.
    const int panelBottom = m_oneBackView->geometry().bottom() + 1;
    m_advertiseImageView = label(v, QStringLiteral("advertiseImageView"), QStringLiteral("color:rgb(0,92,162);font-size:14px"));
    m_advertiseImageView->setGeometry(15, panelBottom + 16, W - 30, 60);
    m_advertiseImageView->setText(QStringLiteral("当日资金, 当日到账"));
    m_advertiseImageView->setAlignment(Qt::AlignCenter);
    auto makeButton = [v](const QString& title, const QString& name, const QString& bg, const QString& fg) {
        auto* b = new QPushButton(title, v);
        b->setObjectName(name);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid rgb(0,92,162);"
                                        "border-radius:5px;font-size:18px}")
                             .arg(bg, fg));
        return b;
    };
    m_immediatelyButton = makeButton(QStringLiteral("立即提现"), QStringLiteral("immediatelyButton"),
                                     QStringLiteral("rgb(0,92,162)"), QStringLiteral("white"));
    // Each half button is (W-45)/2 wide, with 15-point margins and gap. At W 375 both are 165
    // wide, at x 15 and 195.
    m_immediatelyButton->setGeometry(15, panelBottom + 84, (W - 45) / 2, 44);
    m_nextSayButton = makeButton(QStringLiteral("下次再说"), QStringLiteral("nextSayButton"), QStringLiteral("white"),
                                 QStringLiteral("rgb(0,92,162)"));
    m_nextSayButton->setGeometry(30 + (W - 45) / 2, panelBottom + 84, (W - 45) / 2, 44);
    connect(m_immediatelyButton, &QPushButton::clicked, this, &ResultOfSwipingViewController::immediateButtonAction);

    m_continueButton = makeButton(QStringLiteral("继续收款"), QStringLiteral("continueButton"),
                                  QStringLiteral("rgb(0,92,162)"), QStringLiteral("white"));
    // The two full-width buttons are placed from the screen's bottom: quit sits 20 above it and
    // continue sits 12 above quit.
    m_continueButton->setGeometry(15, screen.height() - 20 - 44 - 12 - 44, W - 30, 44);
    connect(m_continueButton, &QPushButton::clicked, this,
            &ResultOfSwipingViewController::continueCollectionButtonAction);
    m_quitButton = makeButton(QStringLiteral("返回首页"), QStringLiteral("quitButton"), QStringLiteral("white"),
                              QStringLiteral("rgb(0,92,162)"));
    m_quitButton->setGeometry(15, screen.height() - 20 - 44, W - 30, 44);
    connect(m_quitButton, &QPushButton::clicked, this, &ResultOfSwipingViewController::quitButtonAction);

    // The last matching row wins; other labels are skipped.
    for (const QStringList& row : std::as_const(m_dataArray)) {
        // Keys are compared whole, so a key with extra text or spacing is not matched and its
        // label stays empty.
        if (row.value(0) == QStringLiteral("商户名"))
            m_nameLabel->setText(row.value(1));
        else if (row.value(0) == QStringLiteral("卡号"))
            m_cardNumberLabel->setText(row.value(1));
    }
    m_amountOfMoneyLabel->setText(m_amount);
    m_statusLabel->setText(QStringLiteral("已完成"));
}

void ResultOfSwipingViewController::viewWillAppear(bool)
{
    // Only continue and quit are usable.
    for (QWidget* w : {static_cast<QWidget*>(m_immediatelyButton), static_cast<QWidget*>(m_nextSayButton),
                       static_cast<QWidget*>(m_advertiseImageView)}) {
        // Runs on every appearance and uses the widgets made in viewDidLoad without a null check,
        // so the view must have loaded first.
        w->setVisible(false);
        w->setEnabled(false);
    }
}

void ResultOfSwipingViewController::continueCollectionButtonAction()
{
    auto* nav = navigationController();
    if (!nav)
        return;
    // The keypad wherever it stands on the stack, so that the next sale starts
    // from no amount; without one the merchant lands on the home screen.
    for (ViewController* vc : nav->viewControllers()) {
        if (auto* keypad = qobject_cast<ZCalculatorController*>(vc)) {
            keypad->clearAmount();
            nav->popToViewController(keypad, true);
            return;
        }
    }
    nav->popToRootViewControllerAnimated(true);
}

void ResultOfSwipingViewController::quitButtonAction()
{
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}
