/*
 * Drives the device screen. The search row builds a Bluetooth central and waits for it to report
 * PoweredOn, then shows the search indicator, starts the reader service and connects the first
 * reader the driver lists. connected() then either offers binding ("add") or downloads parameters
 * with XiajiProcess ("home"). m_searchHud records whether this screen showed the shared indicator,
 * so that it dismisses it only once. m_connectStarted limits each search to one connectDevice
 * call. Every asynchronous callback holds a QPointer, so the work stops once the screen is gone.
 */
#include "ZDeviceManagerController.h"
#include "TerminalWeb.h"

#include "JNSwiperService.h"
#include "QDMSwiper.h"
#include "SaleScreenHooks.h"

#include <FormBody.h>
#include <JsonText.h>
#include <Networking.h>
#include <XiajiProcess.h>
#include <ZAlertView.h>
#include <ZUIAction.h>

#include <BleCentral.h>
#include <Clock.h>
#include <Settings.h>

#include <QLabel>

namespace {
const QString kHome = QStringLiteral("home");
const QString kAdd = QStringLiteral("add");
const QString kNotConnected = QStringLiteral("设备未连接");
// The number of seconds after which the search indicator is hidden even if no reader has appeared.
constexpr double kSearchLimit = 30.0;

// True only when there is a current swiper and that swiper reports its device available.
bool readerAvailable()
{
    JNSwiper* r = JNSwiperService::sharedInstance()->currentSwiper();
    return r && r->deviceAvailable();
}
} // namespace

ZDeviceManagerController::ZDeviceManagerController(QObject* parent)
    : ViewController(parent)
{
}

ZDeviceManagerController::~ZDeviceManagerController()
{
    // The indicator is global, so it must be closed here if this screen opened it. Otherwise it
    // would outlive the screen.
    hideSearchHud();
    if (m_centralManager)
        delete m_centralManager.data();
}

void ZDeviceManagerController::viewDidLoad()
{
    // Any direction other than "home", "add" included, gets the adding title.
    setTitle(m_fromDirection == kHome ? QStringLiteral("设备管理") : QStringLiteral("增加终端"));
    createUI();
}

void ZDeviceManagerController::createUI()
{
    QWidget* v = view();
    const int W = v->width(), H = v->height();
    m_backView = new QWidget(v);
    m_backView->setAttribute(Qt::WA_StyledBackground);
    m_backView->setStyleSheet(QStringLiteral("background:white"));
    m_backView->setGeometry(0, 0, W, H + 48);

    m_headView = new ZDeviceManagerHeaderView(m_backView);
    m_headView->setGeometry(20, 20, W - 40, 60);

    m_connectDeviceView = new ZManagerCellView(m_backView);
    m_connectDeviceView->setObjectName(QStringLiteral("connectDeviceView"));
    m_connectDeviceView->setTitle(QStringLiteral("搜索设备"));
    m_connectDeviceView->setGeometry(20, 20 + 60 + 15, W - 40, 50);
    m_connectDeviceView->setCallbackBlock([this] { searchRequest(); });

    m_closeDeviceView = new ZManagerCellView(m_backView);
    m_closeDeviceView->setObjectName(QStringLiteral("closeDeviceView"));
    m_closeDeviceView->setTitle(QStringLiteral("关闭设备"));
    // The vertical layout is: header 20–80, search row 95–145, close row 160–210.
    m_closeDeviceView->setGeometry(20, 20 + 60 + 15 + 50 + 15, W - 40, 50);
    m_closeDeviceView->setCallbackBlock([this] { closeRequest(); });
}

void ZDeviceManagerController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    loadData();
}

void ZDeviceManagerController::loadData()
{
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    // reader->name() is only evaluated when readerAvailable() is true, so reader is non-null
    // there.
    m_headView->setName(readerAvailable() ? QStringLiteral("设备名称: %1").arg(reader->name()) : kNotConnected);
    // Adding starts without a reader: the one to add is searched for here.
    if (m_fromDirection != kHome && readerAvailable())
        dropReader();
}

void ZDeviceManagerController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (m_fromDirection != kHome && readerAvailable())
        dropReader();
}

void ZDeviceManagerController::dropReader()
{
    JNSwiperService::sharedInstance()->disConnectSwiper();
    if (m_headView)
        m_headView->setName(kNotConnected);
}

void ZDeviceManagerController::hideSearchHud()
{
    // dismissHUD closes whatever indicator is showing, so it is only called when this screen
    // showed one.
    if (m_searchHud) {
        m_searchHud = false;
        ZUIAction::dismissHUD();
    }
}

// ---- Search and connection ------------------------------------------------------------------

void ZDeviceManagerController::searchRequest()
{
    // A reader that is already connected is never searched for again. The user gets a 5 s alert
    // instead.
    if (readerAvailable()) {
        hideSearchHud();
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("蓝牙已处于连接状态, 请断开后再操作"), 5);
        return;
    }
    configBlueTooth();
}

void ZDeviceManagerController::configBlueTooth()
{
    // Each search starts from a new central. Deleting the old one also drops its stateUpdated
    // connection, so it cannot call back later.
    if (m_centralManager)
        delete m_centralManager.data();
    m_centralManager = pos::ble::Central::create(this);
    QObject::connect(m_centralManager, &pos::ble::Central::stateUpdated, this,
                     &ZDeviceManagerController::centralManagerDidUpdateState);
    // A central that knows its state already tells it at once.
    const auto state = m_centralManager->state();
    // For Unknown the code waits for stateUpdated instead.
    if (state != pos::ble::ManagerState::Unknown)
        centralManagerDidUpdateState(state);
}

void ZDeviceManagerController::centralManagerDidUpdateState(pos::ble::ManagerState state)
{
    using S = pos::ble::ManagerState;
    // PoweredOn can be reported more than once. The flag keeps a single indicator, and connect()
    // returns early once a reader is available. States other than PoweredOn and Unsupported are
    // ignored.
    if (state == S::PoweredOn) {
        if (!m_searchHud) {
            m_searchHud = true;
            ZUIAction::showDarkHUD(QStringLiteral("正在搜索"));
        }
        connect();
    } else if (state == S::Unsupported) {
        ZUIAction::showAlertWithTitle(QStringLiteral("温馨提示"),
                                      QStringLiteral("此手机不支持蓝牙4.0, 无法成功连接设备, 请更换手机后进行操作"),
                                      QStringLiteral("确定"), QString());
    }
}

void ZDeviceManagerController::connect()
{
    if (readerAvailable())
        return;
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    service->setFromDirection(m_fromDirection);
    QPointer<ZDeviceManagerController> self(this);
    // The driver's search only lists readers: this screen connects the first one listed.
    m_connectStarted = false;
    QDMSwiper::sharedInstance()->setDeviceUpdatedBlock([self](const QList<pos::ble::Peripheral>& list) {
        // Later lists are ignored. The block stays installed on the shared QDMSwiper instance.
        if (!self || list.isEmpty() || self->m_connectStarted)
            return;
        self->m_connectStarted = true;
        self->hideSearchHud();
        QDMSwiper::sharedInstance()->connectDevice(list.first(), JNSwiperCompletion([self](JNSwiperResultPtr r) {
            if (self)
                self->connected(r);
        }));
    });
    // Both this completion and connectDevice's completion lead to connected().
    service->connectSwiper([self](JNSwiperResultPtr r) {
        if (self)
            self->connected(r);
    });
    // A search that finds nothing ends with the driver's; so does its indicator.
    pos::afterSeconds(kSearchLimit, this, [self] {
        if (self)
            self->hideSearchHud();
    });
}

void ZDeviceManagerController::connected(JNSwiperResultPtr result)
{
    hideSearchHud();
    // A failed or empty result only hides the indicator, and the header keeps its previous text.
    if (!result || !result->isSuccess())
        return;
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    if (!reader)
        return;
    m_headView->setName(QStringLiteral("设备名称: %1").arg(reader->name()));
    QPointer<ZDeviceManagerController> self(this);
    if (m_fromDirection == kAdd) {
        // Binding needs the reader's serial number, so without one no prompt appears.
        if (reader->csn().isEmpty())
            return;
        // After a 1 s delay the swipe prompt is hidden even if this screen has closed, and only
        // then is the confirmation offered.
        pos::afterSeconds(1.0, this, [self] {
            SaleScreenHooks::alertDelegate().hideSwipe();
            if (self)
                self->addTerminal();
        });
    } else if (m_fromDirection == kHome) {
        ZUIAction::showDarkHUD();
        // Any previous download is deleted before a new one starts. If it is already gone, the
        // QPointer is null and the delete does nothing.
        delete m_xiajiProcess.data();
        m_xiajiProcess = new XiajiProcess(this);
        // The indicator is closed whatever the outcome, and loadData refreshes the header with the
        // reader's name.
        m_xiajiProcess->start([self](bool) {
            ZUIAction::dismissHUD();
            if (self)
                self->loadData();
        });
    }
}

void ZDeviceManagerController::closeRequest()
{
    if (!readerAvailable())
        return;
    JNSwiperService::sharedInstance()->disConnectSwiper();
    if (!m_searchHud)
        ZUIAction::showDarkHUD(); // the notice closes an indicator of its own
    // The success notice below takes over the shared indicator, so this screen no longer owns one.
    m_searchHud = false;
    ZUIAction::dismissHUDWithSucess(QStringLiteral("关闭成功"));
    m_headView->setName(kNotConnected);
}

void ZDeviceManagerController::notificationAction(const QString& object)
{
    // The given string becomes the header text as it stands.
    m_headView->setName(object);
}

// ---- Binding ---------------------------------------------------------------------------------------

void ZDeviceManagerController::addTerminal()
{
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    // The serial number is read when the prompt opens and is empty if no reader is current.
    const QString csn = reader ? reader->csn() : QString();
    QPointer<ZDeviceManagerController> self(this);
    auto* alert = new ZAlertController(QStringLiteral("是否添加!"), QStringLiteral("终端:%1").arg(csn),
                                       {ZAlertAction{QStringLiteral("否"), {}},
                                        ZAlertAction{QStringLiteral("是"), [self] {
                                                         if (self)
                                                             self->addTerminalNetworking();
                                                     }}});
    presentViewController(alert, true, {}, PresentationStyle::OverCurrentContext);
    if (!alert->presentingViewController())
        delete alert; // something is presented already
}

void ZDeviceManagerController::addTerminalNetworking()
{
    ZUIAction::showDarkHUD(QStringLiteral("正在添加"));
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    // The phone number comes from the stored "mobile" setting, and the serial number comes from
    // the reader current at send time.
    const FormBody body{{QStringLiteral("tel"), pos::Settings::shared().string(QStringLiteral("mobile"))},
                        {QStringLiteral("deviceNum"), reader ? reader->csn() : QString()}};
    QPointer<ZDeviceManagerController> self(this);
    Networking::sendAsynchronousRequestWithPost(TerminalWeb::bindingUrl(), body.encoded(), [self](const QByteArray& reply) {
        // The indicator is closed even when the screen has gone, because it is global.
        ZUIAction::dismissHUD();
        if (!self)
            return;
        const auto [title, message] = bindingAlert(reply);
        self->showAlertViewWithTitle(title, message, QStringLiteral("确定"));
    });
}

QPair<QString, QString> ZDeviceManagerController::bindingAlert(const QByteArray& reply)
{
    // An empty reply gives the error pair without parsing.
    if (QString::fromUtf8(reply).isEmpty())
        return {QStringLiteral("出错"), QStringLiteral("服务器连接失败, 请稍后重试")};
    const json::Reply r = json::parseReply(reply);
    const QString code = json::unchangedText(r.object, QStringLiteral("returnCode"));
    struct Row {
        const char* code;
        const char* title;
        const char* message;
    };
    // Only "0000" is a success. "2222" shares the title "提示" with it. Any other code, such as
    // "4444", becomes ("失败", "code: 4444").
    static const Row kRows[] = {
        {"0000", "提示", "绑定成功"},
        {"1111", "失败", "设备号为空"},
        {"2222", "提示", "绑定失败"},
        {"3333", "失败", "设备号已存在"},
    };
    for (const auto& row : kRows)
        if (code == QLatin1String(row.code))
            return {QString::fromUtf8(row.title), QString::fromUtf8(row.message)};
    return {QStringLiteral("失败"), QStringLiteral("code: %1").arg(code)};
}

void ZDeviceManagerController::showAlertViewWithTitle(const QString& title, const QString& message, const QString& actionTitle)
{
    auto* alert = new ZAlertController(title, message, {ZAlertAction{actionTitle, {}}});
    // The alert is shown over the current context, with one action that just closes it.
    presentViewController(alert, true, {}, PresentationStyle::OverCurrentContext);
    if (!alert->presentingViewController())
        delete alert; // something is presented already
}
