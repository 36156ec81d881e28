/*
 * Shows a balance result: a two-row table with the card number and the amount, and a confirm
 * button that returns to the root of the navigation stack. The back button is hidden.
 * `MoneyTableViewCell` lays out a bold title, a content label sized by `fitText` and a dotted
 * divider. The controller's `cellForRow` lambda reads `m_cardNo` and `m_amount` each time it
 * produces a cell, so a later change needs a `reloadData` to show.
 */
#include "BalanceViewController.h"
#include "NavigationController.h"
#include "OldSaleLook.h"
#include "ResultArtwork.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kCellId = QStringLiteral("cell");
}

MoneyTableViewCell::MoneyTableViewCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(new QLabel(this))
    , m_contentLabel(new QLabel(this))
    , m_photoView(new QLabel(this))
{
    const int W = ViewController::screenSize().width();
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(20, 0, 70, 48);
    m_titleLabel->setStyleSheet(QStringLiteral("color:black;font-weight:bold;font-size:%1px").arg(kFontPx));
    m_photoView->setObjectName(QStringLiteral("photoView"));
    // The dotted divider is 2 pixels high at y 48, directly under the 48-high title and content
    // labels.
    m_photoView->setGeometry(20, 48, W - 40, 2);
    m_photoView->setPixmap(ResultArtwork::image(QStringLiteral("xuxian"), m_photoView->size()));
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setGeometry(90, 0, W - 110, 48);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label starts empty but already carries its fitted style.
    setContent(QString(), Qt::red);
}

void MoneyTableViewCell::setContent(const QString& text, const QColor& color)
{
    // The text is fitted to the label through `fitText`, starting from `kFontPx`, and the colour
    // is passed as a stylesheet colour name.
    oldsale::fitText(m_contentLabel, text, kFontPx, 8, QStringLiteral("color:%1").arg(color.name()));
}

BalanceViewController::BalanceViewController(QObject* parent)
    : ZBaseViewController(parent)
{
}

void BalanceViewController::viewDidLoad()
{
    ZBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("余额查询"));
    buildView();
    // A blank left item: no way back but the button.
    navigationItem().hidesBackButton = true;
    updateNavigationBar();
}

void BalanceViewController::buildView()
{
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int top = NavigationController::kBarHeight;
    m_balanceTV = new TableView(v);
    m_balanceTV->setObjectName(QStringLiteral("balanceTV"));
    m_balanceTV->setGeometry(0, top, screen.width(), screen.height() - top);
    m_balanceTV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_balanceTV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_balanceTV->setFrameShape(QFrame::NoFrame);
    m_balanceTV->rowHeight = kRowHeight;
    m_balanceTV->registerCell(kCellId, [] { return new MoneyTableViewCell; });
    m_balanceTV->numberOfRows = [] { return 2; };
    m_balanceTV->cellForRow = [this](int row) -> TableViewCell* {
        auto* cell = static_cast<MoneyTableViewCell*>(m_balanceTV->dequeueReusableCell(kCellId));
        // Row 0 is the card number in black; every other row is the amount in red.
        if (row == 0) {
            cell->titleLabel()->setText(QStringLiteral("卡号 : "));
            cell->setContent(m_cardNo, Qt::black);
        } else {
            cell->titleLabel()->setText(QStringLiteral("金额 : "));
            cell->setContent(m_amount, Qt::red);
        }
        return cell;
    };
    m_balanceTV->reloadData();

    m_confirmButton = oldsale::imageButton(QStringLiteral("确  认"), 20, v);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    // The button sits 20 pixels above the bottom edge; a screen height of 667 puts its top at y
    // 597.
    m_confirmButton->setGeometry(20, screen.height() - 20 - 50, screen.width() - 40, 50);
    connect(m_confirmButton, &QPushButton::clicked, this, &BalanceViewController::confirmButtonAction);
}

MoneyTableViewCell* BalanceViewController::cellForRow(int row) const
{
    // This returns null before `buildView` has run; otherwise it returns whatever cell the table
    // holds for that row.
    return m_balanceTV ? static_cast<MoneyTableViewCell*>(m_balanceTV->cellForRowAt(row)) : nullptr;
}

void BalanceViewController::confirmButtonAction()
{
    // Without a navigation controller the button does nothing.
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void BalanceViewController::setColor()
{
    auto& item = navigationItem();
    item.barTintColor = Qt::black;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    // The item's colours take effect only through `updateNavigationBar`.
    updateNavigationBar();
}
