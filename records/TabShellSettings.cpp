/*
 * Builds the settings screens of the tab shell: three fixed-layout table cells, a settings
 * controller whose table shows the merchant, the app version and a hotline row above a logout
 * button, and an about grid whose one tile opens the version screen. The cells come from a
 * `TableView` factory keyed by cell id; `cellForRow` fills only the first row's data on each
 * dequeue, while the other two rows get their text or image in their constructors. Selecting the
 * hotline row offers a call, and logout dismisses the shell before it disconnects the reader and
 * resets the merchant data.
 */
#include "TabShellSettings.h"
#include "RecordsSupport.h"
#include "VersionController.h"

#include <DefaultMessage.h>
#include <Devices.h>
#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <NavigationController.h>
#include <Settings.h>
#include <VersionCompare.h>
#include <ZUIAction.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {
// Right-aligned title in a column from x 5 to 125, so every row's titles end at the same edge and
// the value labels can start at x 130.
QLabel* makeTitle(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(5, 5, 120, 40);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("font-size:15px;color:#202020"));
    return l;
}
// The caller chooses the horizontal alignment; vertical centring is always added.
QLabel* greyLabel(QWidget* parent, const QRect& r, Qt::Alignment a)
{
    auto* l = new QLabel(parent);
    l->setGeometry(r);
    l->setAlignment(a | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("font-size:14px;color:gray"));
    return l;
}
// A 1-pixel divider at y 49 is the last line of a 50-pixel row, which matches the `rowHeight` set
// in `setUI`; its width of 1000 makes it reach past the right edge of the row.
void whiteRow(QWidget* w)
{
    records::paint(w, 255, 255, 255);
    auto* line = new QWidget(w);
    line->setGeometry(0, 49, 1000, 1);
    records::paint(line, 222, 222, 222);
}
// 60×60 pixels at a device pixel ratio of 2 give a 30×30 logical image, the size of the label it
// is placed in; the three points draw a grey right-pointing chevron.
QPixmap arrow()
{
    QPixmap pm(60, 60);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 160, 160), 2));
    p.drawPolyline(QPolygonF({QPointF(11, 8), QPointF(19, 15), QPointF(11, 22)}));
    return pm;
}
} // namespace

SettingsS0R0TableViewCell::SettingsS0R0TableViewCell(QWidget* parent)
    : TableViewCell(parent)
{
    whiteRow(this);
    m_titleLabel = makeTitle(QStringLiteral("商户信息"), this);
    // The name column is 60 wide (x 130–190), and the contact label starts just after it at x 195.
    m_nameLabel = greyLabel(this, QRect(130, 5, 60, 40), Qt::AlignLeft);
    // A longer name wraps inside its narrow column instead of being cut.
    m_nameLabel->setWordWrap(true);
    m_nameLabel->setStyleSheet(QStringLiteral("font-size:12px;color:gray"));
    m_contactLabel = greyLabel(this, QRect(195, 5, 120, 40), Qt::AlignHCenter);
}

SettingsS0R1TableViewCell::SettingsS0R1TableViewCell(QWidget* parent)
    : TableViewCell(parent)
{
    whiteRow(this);
    m_titleLabel = makeTitle(QStringLiteral("版本信息"), this);
    m_nameLabel = greyLabel(this, QRect(130, 5, 120, 40), Qt::AlignLeft);
    // The version text is fixed when the cell is built, so every dequeue of "cell2" shows the same
    // text.
    m_nameLabel->setText(QStringLiteral("当前版本V%1").arg(version::bundleShortVersion()));
}

SettingsS0R2TableViewCell::SettingsS0R2TableViewCell(QWidget* parent)
    : TableViewCell(parent)
{
    whiteRow(this);
    m_titleLabel = makeTitle(QStringLiteral("联系我们"), this);
    m_rightImageView = new QLabel(this);
    m_rightImageView->setGeometry(130, 10, 30, 30);
    m_rightImageView->setPixmap(arrow());
}

SettingsViewController::SettingsViewController(QObject* parent)
    : ViewController(parent)
{
}

void SettingsViewController::viewDidLoad()
{
    setTitle(QStringLiteral("设置"));
    records::blueBar(this);
    setUI();
}

void SettingsViewController::setUI()
{
    // The table sits under the navigation bar and fills the rest of the screen height.
    const QSize screen = screenSize();
    const int top = NavigationController::kBarHeight;
    records::paint(view(), 222, 222, 222);
    m_settingsTableView = new TableView(view());
    m_settingsTableView->setObjectName(QStringLiteral("settingsTableView"));
    m_settingsTableView->setGeometry(0, top, screen.width(), screen.height() - top);
    m_settingsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* header = new QWidget;
    header->resize(screen.width(), 20);
    m_settingsTableView->setTableHeaderView(header);
    auto* footer = new QWidget;
    footer->resize(screen.width(), 60);
    // The logout button lives in the table footer, so it scrolls with the rows under the last
    // cell.
    m_logoutButton = new QPushButton(QStringLiteral("退出登录"), footer);
    m_logoutButton->setObjectName(QStringLiteral("logoutButton"));
    m_logoutButton->setGeometry(10, 20, screen.width() - 20, 48);
    m_logoutButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;font-size:17px}"
                                                 "QPushButton:pressed{background:rgb(0,70,130)}"));
    connect(m_logoutButton, &QPushButton::clicked, this, &SettingsViewController::buttonAction);
    m_settingsTableView->setTableFooterView(footer);
    m_settingsTableView->rowHeight = 50;
    m_settingsTableView->registerCell(QStringLiteral("cell1"), [] { return new SettingsS0R0TableViewCell; });
    m_settingsTableView->registerCell(QStringLiteral("cell2"), [] { return new SettingsS0R1TableViewCell; });
    m_settingsTableView->registerCell(QStringLiteral("cell3"), [] { return new SettingsS0R2TableViewCell; });
    m_settingsTableView->numberOfRows = [] { return 3; };
    // Row 0 is refilled on every dequeue from the shared merchant message and the stored "mobile"
    // setting; rows 1 and 2 need no data, and any row other than 0 or 1 gets the "cell3" hotline
    // cell.
    m_settingsTableView->cellForRow = [this](int row) -> TableViewCell* {
        if (row == 0) {
            auto* c = static_cast<SettingsS0R0TableViewCell*>(m_settingsTableView->dequeueReusableCell(QStringLiteral("cell1")));
            c->nameLabel()->setText(DefaultMessage::shareDefaultMessage()->scompany());
            c->contactLabel()->setText(pos::Settings::shared().value(QStringLiteral("mobile")).toString());
            return c;
        }
        return m_settingsTableView->dequeueReusableCell(row == 1 ? QStringLiteral("cell2") : QStringLiteral("cell3"));
    };
    m_settingsTableView->didSelectRow = [this](int row) { didSelectRow(row); };
    m_settingsTableView->reloadData();
}

void SettingsViewController::didSelectRow(int row)
{
    // Only the hotline row reacts to a tap; the merchant and version rows do nothing.
    if (row != 2)
        return;
    auto& s = pos::Settings::shared();
    ZUIAction::shareZUIAction()->showAlerWithTitle(
        QStringLiteral("提示"), QStringLiteral("是否拨打客服电话") + s.hotlineDisplay(), QStringLiteral("取消"),
        QStringLiteral("确定"), {},
        [] { pos::SystemServices::openUrl(QStringLiteral("tel://") + pos::Settings::shared().hotlineDigits()); }, this);
}

void SettingsViewController::buttonAction()
{
    // The shell goes; the merchant's session ends with it, as at the live logout.
    dismissViewControllerAnimated(true, [] {
        JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
        if (reader && reader->deviceAvailable()) {
            JNSwiperService::sharedInstance()->disConnectSwiper();
            ZUIAction::dismissHUDWithSucess(QStringLiteral("关闭成功"));
        }
        resetValueOfDefaultMessage();
    });
}

AboutOurViewController::AboutOurViewController(QObject* parent)
    : ViewController(parent)
{
}

void AboutOurViewController::viewDidLoad()
{
    setTitle(QStringLiteral("关于我们"));
    records::blueBar(this);
    records::paint(view(), 255, 255, 255);
    creatUI();
}

void AboutOurViewController::creatUI()
{
    // The tiles are a third of the screen wide. For example, SW 375 gives T 125 and a grid 500
    // high.
    const int SW = screenSize().width();
    const int top = NavigationController::kBarHeight;
    const int T = SW / 3;
    auto* grid = new QWidget(view());
    grid->setGeometry(0, top, SW, T * 4);
    m_versionButton = new QPushButton(QStringLiteral("版本信息"), grid);
    m_versionButton->setObjectName(QStringLiteral("versionButton"));
    // The tile starts at y 1 and is T−1 square, which leaves room for the top line and the line to
    // its right; with T 125 it covers 0..124 × 1..124.
    m_versionButton->setGeometry(0, 1, T - 1, T - 1);
    m_versionButton->setStyleSheet(QStringLiteral("QPushButton{border:none;font-size:14px;color:#202020;padding-top:40px}"
                                                  "QPushButton:pressed{background:#EEEEEE}"));
    connect(m_versionButton, &QPushButton::clicked, this, &AboutOurViewController::versionBtnAction);
    // The grid lines: across at the top, under the tile a third wide, and beside it.
    auto line = [grid](const QRect& r) {
        auto* l = new QWidget(grid);
        l->setGeometry(r);
        l->setStyleSheet(QStringLiteral("background:rgba(0,0,0,64)"));
    };
    line(QRect(0, 0, SW, 1));
    line(QRect(0, T, SW / 3, 1));
    // With SW 375 this line is at x (375−2)/3 = 124, the column just right of the 124-wide tile,
    // and it runs for 125 pixels.
    line(QRect((SW - 2) / 3, 0, 1, T));
}

void AboutOurViewController::versionBtnAction()
{
    // A new `VersionController` is made for each tap and pushed onto this controller's navigation
    // stack.
    navigationController()->pushViewController(new VersionController, true);
}
