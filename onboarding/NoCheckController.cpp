/*
 * Shows a rejected review. A white status bar reads "审核未通过". Below it a scrolling body holds one
 * row per rejection reason, the "重新提交认证" and "退出登录" buttons and the hotline footer. viewDidLoad
 * first builds the fixed widgets through contentView, then sets the three reasons and calls
 * layoutTable, which needs those widgets to exist already. The body is m_content inside the
 * QScrollArea m_backView, and layoutTable gives m_content its full height so the body can scroll.
 * Tapping the footer asks before dialling the hotline.
 */
#include "NoCheckController.h"
#include "Devices.h"
#include "Gestures.h"
#include "NavigationController.h"
#include "PopupAction.h"
#include "Settings.h"
#include "TelephoneView.h"
#include "ZUIAction.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
// Auto-fill is switched on so that the Window colour set in the palette is actually painted behind
// the widget.
void paint(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

QPushButton* wideButton(QWidget* parent, const QString& title, const QColor& background)
{
    auto* b = new QPushButton(title, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:3px;font-size:17px}")
                         .arg(background.name()));
    return b;
}
} // namespace

// After a 15-point margin the caption takes a sixth of the row width and the reason label the
// rest. For a 360-point row the caption spans x 15 to 74 and the reason spans x 75 to 359.
ReasonCell::ReasonCell(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const QString grey = QStringLiteral("font-size:15px;color:rgb(74,74,74)");
    m_label = new QLabel(this);
    m_label->setStyleSheet(grey);
    m_label->setGeometry(15, 0, frame.width() / 6, frame.height());
    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setStyleSheet(grey);
    m_reasonLabel->setWordWrap(true);
    const int x = m_label->geometry().right() + 1;
    m_reasonLabel->setGeometry(x, 0, frame.width() - x, frame.height());
    // Measured while the label is still empty.
    QFont f;
    f.setPixelSize(15);
    m_reasonSize = m_reasonLabel->text().isEmpty() ? QSize(0, 0)
                                                   : QFontMetrics(f).boundingRect(QRect(0, 0, m_reasonLabel->width(), 10000),
                                                                                  Qt::TextWordWrap, m_reasonLabel->text()).size();
}

NoCheckController::NoCheckController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("查看审核结果"));
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

void NoCheckController::viewDidLoad()
{
    contentView();
    paint(view(), QColor(237, 248, 254));
    m_reasonArray = {{QStringLiteral("1. 商户经营地址错误；")},
                     {QStringLiteral("2. 商户未提交正确的结算卡信息；")},
                     {QStringLiteral("3. 身份证正面照片模糊；")}};
    layoutTable();
}

// The status bar sits at y 84 and the dividing line at 134, so the scroll area starts at 135. For
// a 640-point view it is 640 - 134 - 3 = 503 points tall.
void NoCheckController::contentView()
{
    QWidget* v = view();
    const int W = v->width(), H = v->height();
    auto* bar = new QWidget(v);
    paint(bar, Qt::white);
    bar->setGeometry(0, 84, W, 50);
    auto* caption = new QLabel(QStringLiteral("审核状态:"), bar);
    caption->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(51,51,51)"));
    caption->setGeometry(15, 0, W / 2 - 15, 50);
    auto* state = new QLabel(QStringLiteral("审核未通过"), bar);
    state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    state->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(0,122,255)"));
    state->setGeometry(W / 2, 0, W / 2 - 15, 50);
    auto* line = new QWidget(v);
    paint(line, QColor(47, 47, 47));
    line->setGeometry(0, 134, W, 1);

    m_backView = new QScrollArea(v);
    m_backView->setFrameShape(QFrame::NoFrame);
    m_backView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_backView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_backView->setGeometry(0, 135, W, H - 134 - 3);
    // It is created without a parent because setWidget at the end hands it to the scroll area,
    // which then owns it. The height given here lasts only until layoutTable sizes it to the
    // content.
    m_content = new QWidget;
    paint(m_content, Qt::white);
    m_content->resize(W, m_backView->height());
    m_tableView = new QWidget(m_content);
    m_tableView->setObjectName(QStringLiteral("reasonTable"));
    m_againButton = wideButton(m_content, QStringLiteral("重新提交认证"), QColor(0, 92, 162));
    m_logoutButton = wideButton(m_content, QStringLiteral("退出登录"), QColor(109, 109, 110));
    m_telephoneView = new TelephoneView(QRect(0, 0, W, H / 10), m_content);
    m_telephoneView->questionLabel()->setText(QStringLiteral("使用中如有问题，请拨打客服热线"));
    m_telephoneView->telephoneLabel()->setText(pos::Settings::shared().hotlineDisplay());
    // Taps anywhere on the footer go to tapGestureAction.
    pos::onTap(m_telephoneView, [this] { tapGestureAction(); });
    m_backView->setWidget(m_content);
}

// The reasons table at the top of the body, 44 points a row, and the
// controls under it. One set of controls: laid out again, never added twice.
void NoCheckController::layoutTable()
{
    const int W = view()->width(), H = view()->height();
    const int bodyH = m_backView->height();
    // The cells of an earlier layout are deleted first, so m_cellHeightArray holds only the
    // current rows.
    qDeleteAll(m_cellHeightArray);
    m_cellHeightArray.clear();
    // Each row is 44 points tall, so three reasons make a 132-point table.
    m_tableView->setGeometry(0, 0, W, 44 * numberOfRowsInSection());
    auto* header = new QWidget(m_tableView);
    paint(header, QColor(47, 47, 47));
    header->setGeometry(0, 0, W, 1);
    for (int i = 0; i < m_reasonArray.size(); ++i) {
        auto* cell = new ReasonCell(QRect(0, 44 * i, W, 44), m_tableView);
        cell->reasonLabel()->setText(m_reasonArray.at(i).reason);
        if (i == 0)
            cell->label()->setText(QStringLiteral("原因:"));
        cell->show();
        m_cellHeightArray.append(cell);
    }
    m_tableViewFrame = m_tableView->geometry();
    // Spacing scales with the body height. With a 503-point body and a 132-point table, "重新提交认证"
    // goes at 132 + 62 = 194 and "退出登录" goes 48 + 15 points lower, at 257.
    const int againY = m_tableViewFrame.bottom() + 1 + bodyH / 8;
    m_againButton->setGeometry(15, againY, W - 30, 48);
    m_logoutButton->setGeometry(15, againY + 48 + 15, W - 30, 48);
    // The footer sits a fifth of the body below the logout button, here 305 + 100 = 405. The
    // content height then adds the footer (64 for a 640-point view) and a fiftieth of the body,
    // 479 in all, which is the height the scroll area scrolls over.
    const int footerY = m_logoutButton->geometry().bottom() + 1 + bodyH / 5;
    m_telephoneView->setGeometry(0, footerY, W, H / 10);
    m_content->resize(W, footerY + H / 10 + bodyH / 50);
}

void NoCheckController::tapGestureAction()
{
    const QString digits = pos::Settings::shared().hotlineDigits();
    ZUIAction::shareZUIAction()->showAlerWithTitle(
        QStringLiteral("提示"), QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay(), QStringLiteral("取消"),
        QStringLiteral("确定"), {}, [digits] { pos::SystemServices::openUrl(QStringLiteral("tel://") + digits); }, this);
}
