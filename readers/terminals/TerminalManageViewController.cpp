/*
 * Builds and drives the reader selection screen. createUI lays out a scrolling column of rows and
 * a hotline footer. updateData fetches the merchant's bound terminals and then starts a Bluetooth
 * search; each device list the search delivers goes through merageDeviceList, which rebuilds the
 * merged rows and may start autoConnect. reloadData redraws the rows from that list, and a tap on
 * a row reaches didSelectRow, then connectDevice and startConnect. Both connect paths end in
 * connectFinished, which marks the row Connected, stores the lists in the process-wide cache and
 * calls the handler. m_connecting and m_connectFailed decide when an automatic connection may
 * start, and the "hudShown" property of the one m_searchCheck timer records whether the busy
 * indicator still needs dismissing.
 */
#include "TerminalManageViewController.h"
#include "TerminalDeviceManager.h"
#include "TerminalInfoCell.h"
#include "TerminalMgr.h"

#include "JNSwiperService.h"
#include "QDMSwiper.h"
#include "ReadersLog.h"

#include <PopupAction.h>
#include <ZAlertView.h>
#include <ZUIAction.h>

#include <Clock.h>
#include <Devices.h>
#include <Gestures.h>
#include <Settings.h>
#include <Window.h>

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Seconds after the search starts before checkSearchResult hides the indicator and, if no list
// came, asks about Bluetooth.
constexpr double kSearchCheckSeconds = 30.0;
// Seconds between dropping the connected reader and starting the next connection in connectDevice.
constexpr double kReconnectPause = 1.6;
// Characters compared from the end of the terminal number and the reader name in searchDevice.
constexpr int kMatchLength = 6;
// Settings key whose string is sent to the back end as the phone number for the terminal list.
const QString kMobileKey = QStringLiteral("mobile");

// What every screen of the process shares: the three lists of the screen that
// connected last, and the row it connected.
struct Cache {
    QList<DeviceModel> server;
    QList<pos::ble::Peripheral> searched;
    QList<TerminalManageViewController::Row> rows;
    TerminalManageViewController::Row lastConnected;
};
// A function-local static gives one Cache per process, built on first use and shared by every
// instance of the screen.
Cache& cache()
{
    static Cache c;
    return c;
}

// An on/off switch in the platform's look: a rounded track and a white knob.
class SwitchButton : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // The knob's diameter is the track height minus 4, inset 2 px. For example, a 31 px widget has
    // a 29 px track with radius 14.5 and a 25 px knob, drawn at left+2 when off and at right-2-25
    // when on.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double r = track.height() / 2;
        p.setPen(isChecked() ? Qt::NoPen : QPen(QColor(229, 229, 234), 1.5));
        p.setBrush(isChecked() ? QColor(76, 217, 100) : QColor(255, 255, 255));
        p.drawRoundedRect(track, r, r);
        const double d = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    }
    // The whole widget is the hit area, so a tap anywhere on the track toggles it.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A set-up step that failed (the parameter download that cannot reach its
// host) tells the merchant in an alert of its own: a box of this screen
// behind it would only be covered, its text hidden.
bool alertOnScreen()
{
    Window* window = Window::current();
    if (!window)
        return false;
    // Only direct children of the current window count, and only those whose isVisibleAlert is
    // true.
    const QList<ZAlertView*> alerts = window->findChildren<ZAlertView*>(Qt::FindDirectChildrenOnly);
    return std::any_of(alerts.begin(), alerts.end(), [](const ZAlertView* a) { return a->isVisibleAlert(); });
}

// The scale factor is taken against a 320-wide screen. For example, a width of 375 gives about
// 1.17, so a 46 row becomes qRound(53.9) = 54 px.
double screenScale()
{
    return ViewController::screenSize().width() / 320.0;
}
} // namespace

// The device manager is parented to the screen, so Qt deletes it along with the screen. The switch
// has no parent until makeDisconnectCell places it in a cell.
TerminalManageViewController::TerminalManageViewController(const QString& title)
    : BaseViewController(title)
    , m_tmlDevMgr(new TerminalDeviceManager(this))
{
    // The switch of the disconnect row, set to off; switching it on asks first.
    m_switchBtn = new SwitchButton;
    m_switchBtn->setObjectName(QStringLiteral("switchBtn"));
    m_switchBtn->setChecked(false);
    // toggled fires on every change, including off. onSwitchValueChanged ignores off, and the code
    // that resets the switch blocks signals first.
    connect(m_switchBtn, &QCheckBox::toggled, this, [this](bool on) { onSwitchValueChanged(on); });
}

TerminalManageViewController::~TerminalManageViewController()
{
    // The search's busy indicator is still counted when the screen goes before it ended.
    if (m_searchCheck) {
        m_searchCheck->stop();
        if (m_searchCheck->property("hudShown").toBool())
            ZUIAction::dismissHUD();
        delete m_searchCheck.data();
    }
    // The switch is deleted here only while it has no parent. While it sits in a cell, deleting
    // that cell takes it too.
    if (m_switchBtn && !m_switchBtn->parent())
        delete m_switchBtn.data();
}

// Sets the title in each place the screen shows it; the title bar label is set only when a bar
// exists.
void TerminalManageViewController::initWithTitle(const QString& title)
{
    setTitleString(title);
    setTitle(title);
    if (auto* bar = titleBarView())
        bar->titleLable()->setText(title);
}

void TerminalManageViewController::setDidFinishConnectHandler(std::function<void()> handler)
{
    // The handler is called last in connectFinished, after the rows have been redrawn.
    m_didFinishConnectHandler = std::move(handler);
}

// ---- Cache ---------------------------------------------------------------------------

void TerminalManageViewController::cacheData()
{
    // The rows are shared_ptrs, so the cache and the screen share the same row objects, and a
    // later status change on a row shows in both.
    auto& c = cache();
    c.server = m_serverTerminalArr;
    c.searched = m_searchedTerminalArr;
    c.rows = m_mergedTerminalArr;
}

// Clears the lists but keeps lastConnected. It also clears m_bSearcDeviceSuccess, so the next
// timeout can report that nothing was found.
void TerminalManageViewController::releaseCacheData()
{
    auto& c = cache();
    c.server.clear();
    c.searched.clear();
    c.rows.clear();
    m_bSearcDeviceSuccess = false;
}

void TerminalManageViewController::resetCacheForTests()
{
    // Replaces the whole Cache, lastConnected included, unlike releaseCacheData.
    cache() = Cache();
}

TerminalManageViewController::Row TerminalManageViewController::lastConnectedRow()
{
    return cache().lastConnected;
}

bool TerminalManageViewController::readerConnected() const
{
    // A missing current reader counts as not connected.
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    return reader && reader->isConnected();
}

// ---- Screen ----------------------------------------------------------------------------

void TerminalManageViewController::viewDidLoad()
{
    // createUI must run first, because reloadData needs m_tableContent. With a reader connected,
    // the cached lists are shown without a new search; otherwise the cache is cleared and a full
    // fetch and search starts.
    BaseViewController::viewDidLoad();
    createUI();
    if (readerConnected()) {
        const auto& c = cache();
        m_serverTerminalArr = c.server;
        m_searchedTerminalArr = c.searched;
        m_mergedTerminalArr = QList<Row>(c.rows);
        reloadData();
    } else {
        releaseCacheData();
        updateData();
    }
}

void TerminalManageViewController::createUI()
{
    QWidget* v = view();
    v->setAttribute(Qt::WA_StyledBackground);
    v->setObjectName(QStringLiteral("terminalManageView"));
    v->setStyleSheet(QStringLiteral("#terminalManageView{background:white}"));
    const double s = screenScale();
    // The geometry is taken from the view's size at this moment, and every widget is placed with
    // setGeometry rather than a layout. The table starts below the title bar.
    const int W = v->width(), H = v->height();
    const int top = TitleBarView::kHeight;

    m_tableView = new QScrollArea(v);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setWidgetResizable(true);
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea{background:rgb(245,245,245)}"));
    m_tableView->setGeometry(0, top, W, H - top);
    m_tableContent = new QWidget;
    m_tableContent->setObjectName(QStringLiteral("tableContent"));
    m_tableContent->setAttribute(Qt::WA_StyledBackground);
    m_tableContent->setStyleSheet(QStringLiteral("#tableContent{background:rgb(245,245,245)}"));
    auto* column = new QVBoxLayout(m_tableContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch stays last: reloadData inserts cells at indexes 0 to n-1 in front of it, which
    // keeps the rows packed at the top.
    column->addStretch(1);
    m_tableView->setWidget(m_tableContent);

    QFont hintFont = v->font();
    hintFont.setPixelSize(qRound(14 * s));
    m_hintLabel = new QLabel(QStringLiteral("使用中如有问题，请拨打客服热线"), v);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setFont(hintFont);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setStyleSheet(QStringLiteral("color:rgb(0,122,255);background:transparent"));
    // The hint and the button sit 62 and 40 scaled px above the bottom, over the lower part of the
    // scroll area, since they are created after it.
    m_hintLabel->setGeometry(0, H - qRound(62 * s), W, qRound(24 * s));

    QFont numberFont = v->font();
    numberFont.setPixelSize(qRound(20 * s));
    numberFont.setWeight(QFont::Medium);
    // The button shows the display form of the hotline, while pressContactButton dials a separate
    // digits value.
    m_contactButton = new QPushButton(pos::Settings::shared().hotlineDisplay(), v);
    m_contactButton->setObjectName(QStringLiteral("contactButton"));
    m_contactButton->setFont(numberFont);
    m_contactButton->setFlat(true);
    m_contactButton->setStyleSheet(QStringLiteral("QPushButton{color:rgb(0,122,255);background:transparent;border:none}"));
    m_contactButton->setGeometry(0, H - qRound(40 * s), W, qRound(30 * s));
    connect(m_contactButton, &QPushButton::clicked, this, [this] { pressContactButton(); });
}

// ---- Search ------------------------------------------------------------------------------

void TerminalManageViewController::updateData()
{
    // Both callbacks are guarded by this QPointer, because either may run after the screen is
    // gone.
    QPointer<TerminalManageViewController> self(this);
    // Each list the driver delivers replaces m_searchedTerminalArr whole, marks the search
    // successful, and rebuilds and redraws the rows.
    QDMSwiper::sharedInstance()->setDeviceUpdatedBlock([self](const QList<pos::ble::Peripheral>& list) {
        if (!self)
            return;
        // The property makes dismissHUD run only once for each showDarkHUD: the first list or the
        // timeout clears it, whichever comes first.
        if (self->m_searchCheck && self->m_searchCheck->property("hudShown").toBool()) {
            self->m_searchCheck->setProperty("hudShown", false);
            ZUIAction::dismissHUD();
        }
        self->m_bSearcDeviceSuccess = true;
        self->m_searchedTerminalArr = list;
        self->merageDeviceList();
        self->reloadData();
    });

    // The manager is held in a member so it stays alive until its completion has run.
    m_terminalMgr = std::make_shared<TerminalMgr>();
    m_terminalMgr->getTerminalListForTel(pos::Settings::shared().string(kMobileKey),
                                         [self](int status, const QList<DeviceModel>& list) {
        if (!self || status != 0)
            return; // a failure has been shown; no search starts
        // The server list is stored before searchBlueTooth, so the first merge already knows the
        // bound terminals.
        self->m_serverTerminalArr = list;
        ZUIAction::showDarkHUD(QStringLiteral("正在搜索设备"));
        // One check per search: the indicator it hides is this search's.
        if (self->m_searchCheck) {
            if (self->m_searchCheck->property("hudShown").toBool())
                ZUIAction::dismissHUD();
            delete self->m_searchCheck.data();
        }
        // The timer is kept so that a later search or the destructor can cancel it. hudShown is
        // set only when afterSeconds returned a timer.
        self->m_searchCheck = pos::afterSeconds(kSearchCheckSeconds, self, [self] {
            if (self)
                self->checkSearchResult();
        });
        if (self->m_searchCheck)
            self->m_searchCheck->setProperty("hudShown", true);
        self->m_tmlDevMgr->searchBlueTooth();
    });
}

void TerminalManageViewController::checkSearchResult()
{
    // Hides the indicator if no list has hidden it yet. The popup appears only while
    // m_bSearcDeviceSuccess is still false, that is, when no list arrived since it was last
    // cleared.
    if (m_searchCheck && m_searchCheck->property("hudShown").toBool()) {
        m_searchCheck->setProperty("hudShown", false);
        ZUIAction::dismissHUD();
    }
    if (m_bSearcDeviceSuccess)
        return;
    // The first button opens the settings URL through pos::SystemServices; the second has no
    // action.
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("未找到蓝牙设备，蓝牙是否已打开?"),
                                QStringLiteral("看看蓝牙设置"), QStringLiteral("知道了"),
                                [] { pos::SystemServices::openUrl(QStringLiteral("prefs:root=Bluetooth")); }, {}, this);
}

// Terminal numbers shorter than six characters never match, and readers with shorter names are
// skipped. If two readers share a tail, the first wins. For example, "ABC123456" matches a reader
// named "XY-123456" on "123456".
int TerminalManageViewController::searchDevice(const DeviceModel& terminal, const QList<pos::ble::Peripheral>& searched)
{
    const QString termNo = terminal.TERMNO();
    if (termNo.size() < kMatchLength)
        return -1;
    const QString tail = termNo.right(kMatchLength);
    for (int i = 0; i < searched.size(); ++i) {
        const QString& name = searched.at(i).name;
        if (name.size() >= kMatchLength && name.right(kMatchLength) == tail)
            return i;
    }
    return -1;
}

void TerminalManageViewController::merageDeviceList()
{
    // The list is rebuilt from scratch with new row objects, so the cached lastConnected still
    // points at an old row until it is re-pointed below.
    m_mergedTerminalArr.clear();
    auto& c = cache();
    JNSwiper* current = JNSwiperService::sharedInstance()->currentSwiper();
    const bool connected = readerConnected();
    // Pass one turns every named reader into a Bindable row carrying its index in the searched
    // list. Unnamed readers get no row, so merged positions need not equal searched indexes.
    for (int i = 0; i < m_searchedTerminalArr.size(); ++i) {
        const QString name = m_searchedTerminalArr.at(i).name;
        if (name.isEmpty())
            continue;
        auto row = std::make_shared<DeviceInfoDescription>();
        row->setDevName(name);
        row->setDevStatus(DeviceInfoDescription::Bindable);
        row->setNIdxInSvrArr(-1);
        row->setNIdxInSearchedArr(i);
        m_mergedTerminalArr << row;
    }
    Row autoRow;
    // Pass two either upgrades the matched reader's row to Connectable with the terminal's server
    // index, or, when the terminal is not nearby, appends a Bound row after the readers. For
    // example, readers [A, B] and terminals [T1 matching B, T2] give rows A Bindable, B
    // Connectable (server index 0) and T2 Bound (server index 1).
    for (int j = 0; j < m_serverTerminalArr.size(); ++j) {
        const DeviceModel& terminal = m_serverTerminalArr.at(j);
        const int found = searchDevice(terminal, m_searchedTerminalArr);
        if (found < 0) {
            auto row = std::make_shared<DeviceInfoDescription>();
            row->setDevName(terminal.NAME());
            row->setDevTermNo(terminal.TERMNO());
            row->setDevStatus(DeviceInfoDescription::Bound);
            row->setNIdxInSvrArr(j);
            row->setNIdxInSearchedArr(-1);
            m_mergedTerminalArr << row;
            continue;
        }
        for (const Row& row : std::as_const(m_mergedTerminalArr)) {
            if (row->nIdxInSearchedArr() != found)
                continue;
            row->setDevStatus(DeviceInfoDescription::Connectable);
            row->setNIdxInSvrArr(j);
            // A row becomes the auto-connect candidate only when the merchant has exactly one
            // bound terminal and has not disconnected through this screen's switch.
            if (m_serverTerminalArr.size() == 1 && !m_bIsOffedManual)
                autoRow = row;
            break;
        }
    }
    // A list that arrives while the reader chosen here is connected keeps its row connected.
    if (connected && c.lastConnected && current) {
        for (const Row& row : std::as_const(m_mergedTerminalArr)) {
            // Rows are matched by name, and only reader rows count. The matched row becomes
            // lastConnected, so the cache points at a row in the current list.
            if (row->devName() == c.lastConnected->devName() && row->nIdxInSearchedArr() >= 0) {
                row->setDevStatus(DeviceInfoDescription::Connected);
                c.lastConnected = row;
                break;
            }
        }
    }
    // Connected already, or a connection of this screen under way: nothing to
    // start. After a failed connection the screen waits for the merchant: the
    // link's drop lists the reader anew, and taking each new list for a cue
    // would run the whole set-up again every other search tick, without end.
    if (autoRow && !connected && !m_connecting && !m_connectFailed)
        autoConnect(autoRow);
}

// ---- Table ---------------------------------------------------------------------------------

int TerminalManageViewController::numberOfRows() const
{
    // One extra row at the top, the disconnect row, while a reader is connected.
    return int(m_mergedTerminalArr.size()) + (readerConnected() ? 1 : 0);
}

double TerminalManageViewController::heightForRow() const
{
    return 46 * screenScale();
}

// Moves the long-lived switch into the new cell and resets it to off without firing toggled. It is
// placed at a fixed 51x31, 15 scaled px from the right and centred in a 46 scaled row; at s = 1, y
// = (46 - 31) / 2 = 7.
QWidget* TerminalManageViewController::makeDisconnectCell(double s)
{
    auto* cell = new TerminalInfoCell(s);
    cell->setObjectName(QStringLiteral("disconnectCell"));
    cell->descriptionLabel()->setText(QStringLiteral("设备断开"));
    cell->statusLabel()->clear();
    if (m_switchBtn) {
        m_switchBtn->setParent(cell);
        m_switchBtn->blockSignals(true);
        m_switchBtn->setChecked(false);
        m_switchBtn->blockSignals(false);
        const QSize size(51, 31);
        m_switchBtn->setGeometry(view()->width() - qRound(15 * s) - size.width(), (qRound(46 * s) - size.height()) / 2,
                                 size.width(), size.height());
        m_switchBtn->show();
    }
    return cell;
}

void TerminalManageViewController::reloadData()
{
    // Nothing is drawn before createUI has run.
    if (!m_tableContent)
        return;
    auto* column = static_cast<QVBoxLayout*>(m_tableContent->layout());
    // The switch outlives the rows it sits on.
    if (m_switchBtn && m_switchBtn->parent() != nullptr) {
        m_switchBtn->hide();
        // The switch is unparented before the cells are deleted; otherwise deleting the disconnect
        // cell would delete it too, and m_switchBtn would become null.
        m_switchBtn->setParent(nullptr);
    }
    for (QWidget* cell : std::as_const(m_cells))
        delete cell;
    m_cells.clear();
    const double s = screenScale();
    const int rowHeight = qRound(heightForRow());
    const bool connected = readerConnected();
    const int rows = numberOfRows();
    for (int n = 0; n < rows; ++n) {
        QWidget* cell = nullptr;
        if (connected && n == 0) {
            cell = makeDisconnectCell(s);
        } else {
            // With the disconnect row at position 0, the list index is one less than the drawn
            // position.
            const Row& row = m_mergedTerminalArr.at(connected ? n - 1 : n);
            auto* info = new TerminalInfoCell(s);
            info->showTerminal(row->devTermNo(), row->devName(), row->devStatus());
            cell = info;
        }
        cell->setFixedHeight(rowHeight);
        column->insertWidget(n, cell);
        cell->show();
        // The tap passes the drawn position; didSelectRow maps it back with readerConnected as it
        // stands at tap time.
        pos::onTap(cell, [this, n] { didSelectRow(n); });
        m_cells << cell;
    }
}

void TerminalManageViewController::didSelectRow(int n)
{
    // Bound rows (reader not nearby) and Connected rows do nothing. Bindable rows ask first;
    // Connectable rows connect at once.
    const bool connected = readerConnected();
    if (connected && n == 0)
        return; // the disconnect row
    const int index = connected ? n - 1 : n;
    if (index < 0 || index >= m_mergedTerminalArr.size())
        return;
    // A copy of the shared_ptr, so the popup's action keeps the row alive even if the rows are
    // rebuilt meanwhile.
    const Row row = m_mergedTerminalArr.at(index);
    if (row->devStatus() == DeviceInfoDescription::Bindable) {
        QPointer<TerminalManageViewController> self(this);
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("是否要绑定ZMPOS蓝牙设备%1?").arg(row->devName()),
                                    QStringLiteral("绑定"), QStringLiteral("取消"),
                                    [self, row] {
                                        if (self)
                                            self->connectDevice(row);
                                    },
                                    {}, this);
    } else if (row->devStatus() == DeviceInfoDescription::Connectable) {
        connectDevice(row);
    }
}

// ---- Connecting ----------------------------------------------------------------------------

void TerminalManageViewController::connectDevice(const Row& row)
{
    // Rows with no searched reader (Bound rows, index -1) cannot be connected, and the index must
    // also lie within the current searched list.
    if (!row || row->nIdxInSearchedArr() < 0 || row->nIdxInSearchedArr() >= m_searchedTerminalArr.size())
        return;
    if (m_connecting)
        return; // one connection at a time: the driver would refuse a second
    m_connecting = true;
    if (readerConnected()) {
        // Dropping the old reader first; the driver needs a moment before the next link.
        JNSwiperService::sharedInstance()->reloadSwiper(1);
        // The previous row goes back to Connectable if it has a server index, otherwise to
        // Bindable, and the cache forgets it. m_connecting stays true through the pause, so taps
        // in between are refused.
        auto& c = cache();
        if (c.lastConnected) {
            c.lastConnected->setDevStatus(c.lastConnected->nIdxInSvrArr() < 0 ? DeviceInfoDescription::Bindable
                                                                               : DeviceInfoDescription::Connectable);
            c.lastConnected.reset();
        }
        QPointer<TerminalManageViewController> self(this);
        pos::afterSeconds(kReconnectPause, this, [self, row] {
            if (self)
                self->startConnect(row);
        });
        return;
    }
    startConnect(row);
}

void TerminalManageViewController::startConnect(const Row& row)
{
    ZUIAction::showDarkHUD(QStringLiteral("正在连接%1").arg(row->devName()));
    // value() returns a default Peripheral when the index is out of range.
    const pos::ble::Peripheral reader = m_searchedTerminalArr.value(row->nIdxInSearchedArr());
    QPointer<TerminalManageViewController> self(this);
    QDMSwiper::sharedInstance()->connectDevice(reader, [self, row](bool ok) {
        // The indicator is dismissed even when the screen is gone, since it was shown for this
        // connection.
        ZUIAction::dismissHUD();
        if (!self)
            return;
        self->m_connecting = false;
        if (!ok) {
            // m_connectFailed stops merageDeviceList from connecting by itself. The redraw still
            // shows the rows as they are.
            self->m_connectFailed = true;
            if (!alertOnScreen())
                ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("连接%1失败").arg(row->devName()), 0);
            self->reloadData();
            return;
        }
        self->connectFinished(row);
    });
}

// Unlike startConnect, this shows no busy indicator and checks neither m_connecting nor the index,
// since merageDeviceList checked before calling. A failure shows a one-button popup owned by the
// screen.
void TerminalManageViewController::autoConnect(const Row& row)
{
    m_connecting = true;
    const pos::ble::Peripheral reader = m_searchedTerminalArr.value(row->nIdxInSearchedArr());
    QPointer<TerminalManageViewController> self(this);
    QDMSwiper::sharedInstance()->connectDevice(reader, [self, row](bool ok) {
        if (!self)
            return;
        self->m_connecting = false;
        if (!ok) {
            self->m_connectFailed = true;
            if (!alertOnScreen())
                PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("连接%1失败").arg(row->devName()),
                                            QStringLiteral("确定"), QString(), {}, {}, self);
            self->reloadData();
            return;
        }
        self->connectFinished(row);
    });
}

void TerminalManageViewController::connectFinished(const Row& row)
{
    // A search tick during the connection rebuilds the rows: the one to mark is
    // the reader's row as listed now, not the one that was tapped.
    Row shown = row;
    for (const Row& r : std::as_const(m_mergedTerminalArr)) {
        if (r->devName() == row->devName() && r->nIdxInSearchedArr() >= 0) {
            shown = r;
            break;
        }
    }
    // The row is also stored as lastConnected and the lists are cached, so reopening the screen
    // with this reader connected shows these rows.
    shown->setDevStatus(DeviceInfoDescription::Connected);
    cache().lastConnected = shown;
    cacheData();
    reloadData();
    if (m_didFinishConnectHandler) {
        // The handler is copied before the call, so the function object stays alive even if the
        // call replaces m_didFinishConnectHandler.
        auto handler = m_didFinishConnectHandler;
        handler();
    }
}

// ---- Disconnect switch and hotline --------------------------------------------------------------

void TerminalManageViewController::onSwitchValueChanged(bool on)
{
    // Only switching on asks; the off events the code causes itself are ignored.
    if (!on)
        return;
    QPointer<TerminalManageViewController> self(this);
    PopupAction::popupWithTitle(
        QStringLiteral("温馨提示"), QStringLiteral("是否确定断开连接?"), QStringLiteral("确定"), QStringLiteral("取消"),
        [self] {
            if (!self)
                return;
            if (self->m_switchBtn) {
                // Confirming detaches the switch and sets m_bIsOffedManual, which stops automatic
                // connection. It then clears the cache and starts a new fetch and search.
                self->m_switchBtn->hide();
                self->m_switchBtn->setParent(nullptr);
            }
            self->m_bIsOffedManual = true;
            self->releaseCacheData();
            self->updateData();
        },
        [self] {
            if (self && self->m_switchBtn) {
                // Cancelling returns the switch to off with signals blocked, so toggled does not
                // ask again.
                self->m_switchBtn->blockSignals(true);
                self->m_switchBtn->setChecked(false);
                self->m_switchBtn->blockSignals(false);
            }
        },
        this);
}

void TerminalManageViewController::pressContactButton()
{
    // Spaces are stripped so the tel URL carries only the digits.
    const QString digits = pos::Settings::shared().hotlineDigits().remove(QLatin1Char(' '));
    // Cancel is the first button and dial the second; only dial has an action.
    ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("拨打客服电话吗？"),
                                                   QStringLiteral("取消"), QStringLiteral("拨打"), {},
                                                   [digits] { pos::SystemServices::openUrl(QStringLiteral("tel:%1").arg(digits)); },
                                                   this);
}
