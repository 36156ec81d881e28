/*
 * Adapts the Bluetooth LE command set (QDMDeviceAPI) to the JNSwiper driver interface. It searches
 * for readers on a one-second timer, connects to one, then runs terminal binding, parameter
 * download and fee setting through the app's hooks. Each reader command (card read, PIN, MAC,
 * keys, online result) runs as a gated operation whose answer comes back through the delegate
 * callbacks below. State shared between the swiper queue and the main thread sits behind
 * m_stateMutex. m_searchGeneration drops stale device lists, and the pair m_opKind/m_op ties late
 * answers to the operation that started them. A connection stays open after connectDevice until
 * onConnectedDevice asks for the serial number and onReceiveDeviceSN finishes it.
 */
#include "QDMSwiper.h"

#include <SecretText.h>

#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "LogManager.h"
#include "ReaderDriverHooks.h"
#include "ReadersLog.h"
#include "SaleScreenHooks.h"
#include "SwipeInfo.h"

#include <Clock.h>
#include <Hex.h>
#include <Log.h>
#include <PeerValue.h>
#include <SecureBuffer.h>
#include <Settings.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {
// One scan-timer tick in clock seconds; startSearch turns it into real milliseconds through
// Clock::toRealMs.
constexpr double kTick = 1.0;
// checkDevices stops a manual search on this tick only when no reader is listed.
constexpr int kSearchTicks = 30;
// The automatic search runs on ticks 1 and 2 (1 < 3, 2 < 3); on tick 3 it gives up, alerts and
// disconnects, so it makes two searches in all.
constexpr int kAutomaticTicks = 3;
// Minimum monotonic gap in seconds between two serial numbers for TryToBindTerminal to start a
// second set-up.
constexpr double kBindGap = 1.0;
// encryptMac refuses longer MAC inputs before any command is built.
constexpr int kMaxMacBytes = 251;
// Direction of a search started by automaticConnect: discoverDevice then looks for the saved
// reader instead of telling the list listener.
const QString kAutomatic = QStringLiteral("automaticConnect");
// Only a connection made from this direction stores the peripheral's identifier under
// kSavedReaderKey.
const QString kHome = QStringLiteral("home");
// Settings key of the identifier that matchSavedReader looks for.
const QString kSavedReaderKey = QStringLiteral("Bluetooth");

} // namespace

QDMSwiper* QDMSwiper::sharedInstance()
{
    // Made once and kept for the process.
    static QDMSwiper* reader = new QDMSwiper;
    return reader;
}

void QDMSwiper::registerReaderType()
{
    // The factory hands out the one shared instance, so every swiper of this type is the same
    // object.
    JNSwiperService::registerSwiperType(kSwiperType, [] { return static_cast<JNSwiper*>(sharedInstance()); });
}

QDMSwiper::QDMSwiper()
    : JNSwiper(kCapability, QStringLiteral("QDMSwiper"))
    , m_service(std::make_unique<QDMDeviceAPI>())
{
    // From here on the command set's answers arrive as the virtual callbacks of this class.
    m_service->setDelegate(this);
}

QDMSwiper::~QDMSwiper()
{
    // Nothing of the queues may run while the members below go.
    stopQueues();
    // setDelegate waits for a delegate call in progress, so once it returns no callback can reach
    // this half-destroyed object.
    m_service->setDelegate(nullptr);
}

void QDMSwiper::resetForTests()
{
    // The timer goes before the lock is taken; the HUD flag is then cleared without dismissing
    // anything.
    stopScanTimer();
    std::lock_guard lock(m_stateMutex);
    m_devicesArray.clear();
    m_showDevices.clear();
    m_fromDirection.clear();
    m_connectCallback = nullptr;
    m_onCompleteSettingFee = nullptr;
    m_deviceUpdatedBlock = nullptr;
    m_lastBindAttempt.reset();
    m_searchHudPending = false;
    m_swipeInfo.reset();
    ++m_searchGeneration; // what a search of the last case still has under way goes nowhere
}

// ---- State ---------------------------------------------------------------------

bool QDMSwiper::isConnected()
{
    // The command set answers false from the moment dropRequested is called, before the link is
    // actually dropped.
    return m_service->isConnected();
}

QString QDMSwiper::fromDirection() const { std::lock_guard lock(m_stateMutex); return m_fromDirection; }
QList<pos::ble::Peripheral> QDMSwiper::showDevices() const { std::lock_guard lock(m_stateMutex); return m_showDevices; }
QString QDMSwiper::deviceName() const { std::lock_guard lock(m_stateMutex); return m_deviceName; }
QString QDMSwiper::amount() const { std::lock_guard lock(m_stateMutex); return m_amount; }

bool QDMSwiper::isReaderName(const QString& name)
{
    // Case matters only for these two spellings: "ZT-01" and "zt01" match, "Zt01" does not.
    return !name.isEmpty() && (name.contains(QLatin1String("zt")) || name.contains(QLatin1String("ZT")));
}

// For example, a text whose value exceeds 2147483647 gives 2147483647.
int QDMSwiper::intValue(const QString& text)
{
    // The text's integer value held in 32 bits, clamped at either end.
    return int(std::clamp<qint64>(peer::integerValue(text), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

void QDMSwiper::setDeviceUpdatedBlock(DeviceUpdatedBlock block)
{
    // A list worked out before this listener came is not for it: what is still
    // under way goes nowhere, and the next list of a running search comes as news.
    {
        std::lock_guard lock(m_stateMutex);
        ++m_searchGeneration;
        m_showDevices.clear();
    }
    // Read by notifyDeviceListUpdated, which discoverDevice reaches only through dispatchMain.
    m_deviceUpdatedBlock = std::move(block);
}

ViewController* QDMSwiper::amountScreen() const
{
    // May be null; each caller checks before using it.
    return ReaderDriverHooks::shared().currentAmountScreen();
}

// ---- Search ------------------------------------------------------------------------

void QDMSwiper::connect(JNSwiperCompletion complete, const QString& fromDirection)
{
    // A manual search searches at once and is then driven by checkDevices on each tick.
    startSearch(fromDirection, std::move(complete), false);
}

void QDMSwiper::automaticConnect(JNSwiperCompletion complete)
{
    SaleScreenHooks::alertDelegate().showWaiting(QStringLiteral("正在自动检测蓝牙设备..."));
    // No search runs now; timerAction starts the first one on the first tick.
    startSearch(kAutomatic, std::move(complete), true);
}

void QDMSwiper::startSearch(const QString& direction, JNSwiperCompletion complete, bool automatic)
{
    {
        std::lock_guard lock(m_stateMutex);
        m_fromDirection = direction;
        m_devicesArray.clear();
        m_showDevices.clear();
        // Lists of an earlier search still on their way are dropped.
        ++m_searchGeneration;
    }
    // The link remembers every peripheral it has seen since its last
    // disconnection: this search lists only what its own scan finds.
    swiperQueue().async([this] { m_service->forgetDevices(); });
    // With the serial number cleared, a link loss during this search is not reported as connect
    // state 2 by onDisconnectedDevice.
    setCsn(QString());
    // Kept for matchSavedReader, which connects the saved reader with this completion.
    m_connectCallback = std::move(complete);
    // The selection screen shows the busy indicator for the search; the search
    // hides it once, whichever way it ends.
    m_searchHudPending = true;
    if (!automatic)
        searchDevice();
    // The tick count starts over, and an earlier search's timer is removed, so only one timer
    // drives the ticks.
    m_timesOfCheck = 0;
    stopScanTimer();
    m_scanTimer = new QTimer(this);
    // Ticks are counted as seconds (30 for the search, 3 for the automatic
    // reconnection): a coarse timer may fire each of them early.
    m_scanTimer->setTimerType(Qt::PreciseTimer);
    m_scanTimer->setInterval(int(pos::Clock::instance().toRealMs(kTick)));
    // The automatic search ticks into timerAction; the manual one ticks into checkDevices.
    QObject::connect(m_scanTimer, &QTimer::timeout, this, automatic ? &QDMSwiper::timerAction : &QDMSwiper::checkDevices);
    m_scanTimer->start();
}

// Called from inside the timer's own timeout slot, so deletion is left to the event loop;
// m_scanTimer is cleared whether or not a timer was there.
void QDMSwiper::stopScanTimer()
{
    if (m_scanTimer) {
        m_scanTimer->stop();
        m_scanTimer->deleteLater();
    }
    m_scanTimer.clear();
}

void QDMSwiper::dismissSearchHud()
{
    // Makes the dismissal happen at most once per search; every later call returns here.
    if (!m_searchHudPending)
        return;
    m_searchHudPending = false;
    ReaderDriverHooks::shared().callDismissHud();
}

void QDMSwiper::searchDevice()
{
    // The generation is read now; the scan's result is thrown away if a newer search or listener
    // raises it meanwhile.
    quint64 generation = 0;
    {
        std::lock_guard lock(m_stateMutex);
        generation = m_searchGeneration;
    }
    swiperQueue().async([this, generation] {
        // Also keeps the link's scan running.
        QList<pos::ble::Peripheral> found = m_service->selectDevice(2);
        {
            std::lock_guard lock(m_stateMutex);
            if (generation != m_searchGeneration)
                return;
            // The raw list is kept before it is filtered to reader names.
            m_devicesArray = found;
        }
        discoverDevice(std::move(found), generation);
    });
}

void QDMSwiper::discoverDevice(QList<pos::ble::Peripheral> found, quint64 generation)
{
    swiperQueue().async([this, generation, found = std::move(found)]() mutable {
        // The walk goes backwards, so removeAt never shifts an index still to be visited.
        for (qsizetype i = found.size() - 1; i >= 0; --i)
            if (!isReaderName(found.at(i).name))
                found.removeAt(i);
        QString direction;
        {
            std::lock_guard lock(m_stateMutex);
            if (generation != m_searchGeneration)
                return;
            m_devicesArray = found;
            // Order alone is no change: shown [A, B] and found [B, A] notify nobody, while found
            // [A] differs by size and replaces the list.
            bool changed = found.size() != m_showDevices.size();
            for (const auto& p : found)
                changed = changed || !m_showDevices.contains(p);
            if (!changed)
                return;
            m_showDevices = found;
            direction = m_fromDirection;
        }
        // The swiper may be gone by the time the main queue runs, and the generation may have
        // moved on, so both are checked there.
        QPointer<QDMSwiper> self(this);
        pos::dispatchMain([self, direction, generation, found] {
            if (!self)
                return;
            {
                std::lock_guard lock(self->m_stateMutex);
                if (generation != self->m_searchGeneration)
                    return; // a newer search or listener came meanwhile
            }
            if (direction == kAutomatic)
                self->matchSavedReader();
            else
                self->notifyDeviceListUpdated(found);
        });
    });
}

void QDMSwiper::notifyDeviceListUpdated(const QList<pos::ble::Peripheral>& list)
{
    // The first list that reaches the listener also ends the search's busy indicator.
    dismissSearchHud();
    if (m_deviceUpdatedBlock)
        m_deviceUpdatedBlock(list);
}

void QDMSwiper::checkDevices()
{
    // Any connected current swiper ends the search, not only this one.
    JNSwiper* current = JNSwiperService::sharedInstance()->currentSwiper();
    if (current && current->isConnected()) {
        dismissSearchHud();
        stopScanTimer();
        return;
    }
    ++m_timesOfCheck;
    // Ticks 1 to 29 always search. On tick 30 an empty list stops the search. Past tick 30 the
    // count never equals 30 again, so a search that listed readers then keeps going until some
    // swiper connects.
    if (m_timesOfCheck != kSearchTicks || !showDevices().isEmpty()) {
        searchDevice();
        return;
    }
    dismissSearchHud();
    stopScanTimer();
}

void QDMSwiper::timerAction()
{
    auto& alerts = SaleScreenHooks::alertDelegate();
    if (isConnected()) {
        dismissSearchHud();
        alerts.hideSwipe();
        stopScanTimer();
        return;
    }
    ++m_timesOfCheck;
    if (m_timesOfCheck < kAutomaticTicks) {
        searchDevice();
        return;
    }
    dismissSearchHud();
    stopScanTimer();
    alerts.hideSwipe();
    alerts.showAlertMsg(QStringLiteral("自动连接设备失败 !"));
    // Unlike disconnect(), this asks the command set directly on the main thread.
    m_service->disconnectDevice();
}

void QDMSwiper::matchSavedReader()
{
    const QString saved = pos::Settings::shared().string(kSavedReaderKey);
    // Without a saved identifier nothing matches, and the timer runs out on tick 3.
    if (saved.isEmpty())
        return;
    for (const auto& p : showDevices()) {
        if (p.identifier != saved)
            continue;
        // The timer is stopped before connecting, so timerAction cannot give up and disconnect
        // during the connection.
        stopScanTimer();
        notifyConnectState(3);
        connectOperation(p, m_connectCallback);
        return;
    }
}

// ---- Connect -------------------------------------------------------------------------

void QDMSwiper::connectOperation(const pos::ble::Peripheral& peripheral, JNSwiperCompletion complete)
{
    // Until its link is asked for, a connection is not the link's: the loss of
    // the link dropped just before it (a reload, a switch of readers) is reported
    // meanwhile and must not end it.
    auto waiting = std::make_shared<std::atomic<bool>>(true);
    {
        std::lock_guard lock(m_stateMutex);
        // While this count is positive, onDisconnectedDevice ignores link losses.
        ++m_connectsBeforeLink;
    }
    auto linkAsked = [this, waiting] {
        // The exchange lets the count fall once, although both the body and the completion call
        // this; the second call finds false and returns.
        if (!waiting->exchange(false))
            return;
        std::lock_guard lock(m_stateMutex);
        --m_connectsBeforeLink;
    };
    doOperation([this, peripheral, linkAsked]() -> JNSwiperResultPtr {
        // Records the operation's id and kind, so finish accepts only Connect answers for it.
        beginOperation(OpKind::Connect);
        const bool up = m_service->connectDevice(peripheral);
        linkAsked();
        if (!up)
            return JNSwiperResult::failResultWithCode(JNSwiperResultFail);
        QString direction;
        {
            std::lock_guard lock(m_stateMutex);
            m_deviceName = peripheral.name;
            direction = m_fromDirection;
        }
        if (direction == kHome)
            pos::Settings::shared().setValue(kSavedReaderKey, peripheral.identifier);
        // onReceiveDeviceSN ends the operation with success or failure.
        return nullptr; // open until the serial number comes
    }, [linkAsked, complete = std::move(complete)](JNSwiperResultPtr r) {
        linkAsked(); // refused by the gate, or ended before its body ran
        if (complete)
            complete(std::move(r));
    });
}

void QDMSwiper::connectDevice(const pos::ble::Peripheral& peripheral, JNSwiperCompletion complete)
{
    notifyConnectState(3);
    connectOperation(peripheral, std::move(complete));
}

void QDMSwiper::connectDevice(const pos::ble::Peripheral& peripheral, std::function<void(bool)> onCompleteSettingFee)
{
    // The caller hears false at once, and the stored set-up callback stays as it was.
    if (hasOperation()) {
        // Another connection or card read holds the reader: this one cannot start.
        if (onCompleteSettingFee)
            onCompleteSettingFee(false);
        return;
    }
    ReaderDriverHooks::shared().callShowHud(QStringLiteral("正在连接%1").arg(peripheral.name));
    // Called by reportSetup once the binding, download and fee chain ends.
    m_onCompleteSettingFee = std::move(onCompleteSettingFee);
    notifyConnectState(3);
    QPointer<QDMSwiper> self(this);
    connectOperation(peripheral, [self](JNSwiperResultPtr r) {
        ReaderDriverHooks::shared().callDismissHud();
        // On success the set-up chain carries on from onReceiveDeviceSN and reports later; only
        // failures are reported here.
        if (!self || (r && r->isSuccess()))
            return;
        // A refused link or a reader that never told its serial number: the
        // set-up cannot run, and the caller hears so.
        qCInfo(lcReaders) << "reader connection failed, code" << (r ? r->code() : 0);
        // A busy result leaves the link alone; any other failure drops it before reporting.
        if (r && r->code() != JNSwiperResultBusy)
            self->disconnect();
        self->reportSetup(false);
    });
}

// Arrives on a background thread; the serial number comes back as onReceiveDeviceSN.
void QDMSwiper::onConnectedDevice(bool)
{
    m_service->getDeviceSN();
    setDeviceType(m_service->getDeviceType());
}

void QDMSwiper::onReceiveDeviceSN(const QString& sn)
{
    // A reader that sends no serial number fails the connection.
    if (sn.isEmpty()) {
        finish(OpKind::Connect, JNSwiperResult::failResult(QVariant()));
        return;
    }
    // The serial number and name are set before the connection's result goes out, so its
    // completion already sees them; binding starts last.
    setCsn(sn);
    setName(deviceName());
    finish(OpKind::Connect, JNSwiperResult::successResult(sn));
    if (ViewController* screen = amountScreen())
        SaleScreenHooks::amountScreen().loadData(screen);
    TryToBindTerminal(sn, pos::Settings::shared().string(QStringLiteral("mobile")));
}

void QDMSwiper::disconnect()
{
    if (ViewController* screen = amountScreen())
        SaleScreenHooks::amountScreen().setReaderButtonTitle(screen, QStringLiteral("设备连接"));
    JNSwiper::disconnect();
    // isConnected answers false from here; the link itself is dropped later on the swiper queue.
    m_service->dropRequested();
    swiperQueue().async([this] { m_service->disconnectRequestedDevice(); });
}

void QDMSwiper::onDisconnectedDevice(bool)
{
    // Connect state 2 is sent only when a reader with a serial number was up.
    if (!csn().isEmpty())
        notifyConnectState(2);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_connectsBeforeLink > 0) {
            qCInfo(lcReaders) << "lost link of the reader dropped before this connection";
            return;
        }
    }
    disconnected();
}

// ---- Terminal set-up ------------------------------------------------------------------

void QDMSwiper::TryToBindTerminal(const QString& serial, const QString& tel)
{
    const double now = pos::Clock::instance().monotonicSeconds();
    const std::optional<double> last = m_lastBindAttempt;
    m_lastBindAttempt = now;
    // The time is recorded even when the set-up is skipped. Serial numbers at 0, 0.6 and 1.2 s
    // start one set-up: 0.6 − 0 < 1, and 1.2 − 0.6 < 1.
    if (last && now - *last < kBindGap) {
        qCInfo(lcReaders) << "second serial number within a second: no second set-up";
        return;
    }
    ReaderDriverHooks::shared().callShowHud(QStringLiteral("设备绑定准备中..."));
    QPointer<QDMSwiper> self(this);
    // A bound terminal goes straight to the download. Otherwise it is added first, and a status
    // other than 0 fails the set-up. Each callback dismisses its indicator before checking that
    // the swiper still exists.
    ReaderDriverHooks::shared().callIsTerminal(serial, tel, [self, serial, tel](bool bound) {
        ReaderDriverHooks::shared().callDismissHud();
        if (!self)
            return;
        if (bound) {
            self->startDownload();
            return;
        }
        ReaderDriverHooks::shared().callShowHud(QStringLiteral("正在绑定设备..."));
        ReaderDriverHooks::shared().callAddTerminal(serial, tel, [self](int status) {
            ReaderDriverHooks::shared().callDismissHud();
            if (!self)
                return;
            if (status != 0) {
                self->setupFailed();
                return;
            }
            self->startDownload();
        });
    });
}

void QDMSwiper::startDownload()
{
    ReaderDriverHooks::shared().callShowHud(QStringLiteral("正在下载参数..."));
    QPointer<QDMSwiper> self(this);
    // The download's result leads to the fee setting in downloadFinished.
    ReaderDriverHooks::shared().callDownloadParameters(this, [self](bool ok) {
        if (self)
            self->downloadFinished(ok);
    });
}

void QDMSwiper::downloadFinished(bool ok)
{
    ReaderDriverHooks::shared().callDismissHud();
    if (!ok) {
        setupFailed();
        return;
    }
    ReaderDriverHooks::shared().callShowHud(QStringLiteral("正在设置费率..."));
    QPointer<QDMSwiper> self(this);
    ReaderDriverHooks::shared().callSettingFee(this, [self](bool ok) {
        if (self)
            self->tariffFinished(ok);
    });
}

void QDMSwiper::tariffFinished(bool ok)
{
    ReaderDriverHooks::shared().callDismissHud();
    // A failed fee setting drops the link; the result is reported either way.
    if (!ok)
        disconnect();
    reportSetup(ok);
}

void QDMSwiper::setupFailed()
{
    disconnect();
    reportSetup(false);
}

void QDMSwiper::reportSetup(bool ok)
{
    if (m_onCompleteSettingFee) {
        // The callback is copied before the call, so it may replace m_onCompleteSettingFee without
        // destroying the function that is running.
        auto f = m_onCompleteSettingFee;
        f(ok);
    }
}

// ---- Operations ---------------------------------------------------------------------------

void QDMSwiper::beginOperation(OpKind kind)
{
    std::lock_guard lock(m_stateMutex);
    // Ties the kind to the id of the operation now running, for finish and
    // onUpdateTransactionResult.
    m_op = currentOperation();
    m_opKind = kind;
}

void QDMSwiper::finish(OpKind kind, JNSwiperResultPtr result)
{
    quint64 op = 0;
    {
        std::lock_guard lock(m_stateMutex);
        // Only the kind is compared here; the recorded id goes on with the result.
        if (m_opKind != kind)
            return; // a late answer of another kind of operation
        op = m_op;
    }
    operationFinishedWithResult(std::move(result), op);
}

void QDMSwiper::swipe(const QString& amount, JNSwiperCompletion complete)
{
    // factor() then goes in as the date argument of readCard.
    resetFactor();
    doOperation([this, amount]() -> JNSwiperResultPtr {
        beginOperation(OpKind::CardRead);
        // Only a read that really starts drops the previous card's bank
        // information; a read the gate refuses leaves the running one's. The
        // card's answer comes on the main queue after this.
        pos::dispatchMain([] { SwipDataCache::sharedSwipData()->cardReadStarted(); });
        // An empty amount text selects trade type 49, any other amount 0.
        m_service->readCard(intValue(amount), factor(), amount.isEmpty() ? 49 : 0, deviceType());
        std::lock_guard lock(m_stateMutex);
        m_amount = amount;
        return nullptr;
    }, std::move(complete));
}

void QDMSwiper::onUpdateTransactionResult(const CardReadResult& d)
{
    // The screens and the card-BIN lookup take the card number as a text.
    const QString cardNumber = d.cardNumber.copyToString();
    // Cached even for a failed read, which may leave it empty.
    SwipDataCache::sharedSwipData()->setStrCurCardNo(cardNumber);
    // A failure needs only the kind to match; a success must also belong to the running operation.
    if (intValue(d.errorCode) != 0) {
        finish(OpKind::CardRead, JNSwiperResult::failResultWithMsg(d.errorDescription));
        return;
    }
    quint64 op = 0;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_opKind != OpKind::CardRead || m_op != currentOperation())
            return; // the read ended meanwhile (time-out, cancel, lost link)
        op = m_op;
    }
    auto info = std::make_shared<SwipeInfo>();
    // Clones give the SwipeInfo its own secrets, since d's values are wiped with the result.
    info->setPlainAccount(d.cardNumber.clone());
    info->setEncTrack2(d.encTrack2.clone());
    info->setServiceCode(d.serviceCode);
    info->setPlainExpireDate(d.validDate);
    info->setDcData(d.icData.clone());
    info->setPlainAmount(amount());
    // A chip read pads the sequence number to three digits ("1" gives "001") and replaces track 2
    // with the chip's track 2 equivalent.
    if (!info->dcData().isEmpty()) {
        info->setIcMode(true);
        info->setIcNumber(QString::asprintf("%03d", intValue(d.cardSeqNum)));
        info->setEncTrack2(d.encTrack2Ex.clone());
    }
    m_swipeInfo = info;
    qCInfo(lcReaders) << "card read" << pos::maskPan(cardNumber) << (info->isICMode() ? "chip" : "stripe");

    // Type 2 takes the PIN on the phone's pad and sends it to the reader; other types use the
    // keypad PIN block that came with the read.
    if (deviceType() == 2) {
        // Shared by the handler, so only its first call is handed over.
        auto handedOver = std::make_shared<bool>(false);
        QPointer<QDMSwiper> self(this);
        SaleScreenHooks::pinPad().present(QStringLiteral("输入支付密码"), amount(), cardNumber,
            [self, op, handedOver](QString pin) {
                if (self)
                    self->pinEntered(op, handedOver, std::move(pin));
                else
                    pos::secureWipe(pin);
            });
        return;
    }
    // A handler must be copyable: the PIN block travels behind a pointer.
    auto pinBlock = std::make_shared<pos::SecretText>(d.pin.clone());
    QPointer<QDMSwiper> self(this);
    // The card info query runs before the result; the recorded id keeps a late answer from ending
    // a newer operation.
    ReaderDriverHooks::shared().callQueryCardInfo(cardNumber, [self, info, pinBlock, op] {
        if (!self)
            return;
        info->setEncPin(std::move(*pinBlock));
        self->operationFinishedWithResult(JNSwiperResult::successResult(QVariant::fromValue(info)), op);
    });
}

void QDMSwiper::pinEntered(quint64 op, std::shared_ptr<bool> handedOver, QString pin)
{
    // One hand-over per card read; the clear digits are wiped once passed on.
    if (*handedOver || currentOperation() != op) {
        pos::secureWipe(pin);
        return;
    }
    *handedOver = true;
    // The reader's command is cancelled, then the operation itself.
    if (pin == QLatin1String("cancel")) {
        cancel();
        cancelOperation();
        return;
    }
    if (pin == QStringLiteral("无密码")) {
        if (m_swipeInfo)
            m_swipeInfo->setEncPin(pos::SecretText::empty());
        // The no-PIN answer finishes the read with an empty PIN block.
        operationFinishedWithResult(JNSwiperResult::successResult(QVariant::fromValue(m_swipeInfo)), op);
        return;
    }
    // The PIN block comes back as onGetPinBlock, which ends the read.
    m_service->requestPIN(pin);
    pos::secureWipe(pin);
}

void QDMSwiper::onGetPinBlock(const PinBlockResult& r)
{
    // The reader's failure text goes to the caller; the read ends either way.
    if (intValue(r.errorCode) != 0) {
        finish(OpKind::CardRead, JNSwiperResult::failResultWithMsg(r.errorDescription));
        return;
    }
    if (m_swipeInfo)
        m_swipeInfo->setEncPin(r.pin.clone());
    finish(OpKind::CardRead, JNSwiperResult::successResult(QVariant::fromValue(m_swipeInfo)));
}

void QDMSwiper::encryptMac(const QString& macInput, JNSwiperCompletion complete)
{
    // The MAC input carries the PIN block and track data: decoded straight
    // into a secure buffer that the command set wipes once sent. The caller's
    // text is the caller's to wipe.
    auto bytes = std::make_shared<pos::SecureBuffer>(pos::hex::decodeSecret(macInput, pos::hex::OddLength::PadFront));
    doOperation([this, bytes]() -> JNSwiperResultPtr {
        beginOperation(OpKind::Mac);
        // A text that is no hexadecimal, or longer than one MAC command holds,
        // is refused here rather than left to the time-out.
        if (bytes->empty() || bytes->size() > std::size_t(kMaxMacBytes))
            return JNSwiperResult::failResultWithMsg(QStringLiteral("MAC input of %1 bytes").arg(bytes->size()));
        m_service->getMacWithMKIndex(0, std::move(*bytes));
        return nullptr;
    }, std::move(complete));
}

void QDMSwiper::onUPdateMac(const QByteArray& mac)
{
    // Keeps the first 8 hex digits, that is, the first 4 bytes of the MAC.
    finish(OpKind::Mac, JNSwiperResult::successResult(JNSwiperUtil::hexEncode(mac).left(8)));
}

void QDMSwiper::loadWorkKey(const pos::SecretText& dataKey, const pos::SecretText& pinKey, const pos::SecretText& macKey,
                            JNSwiperCompletion complete)
{
    // The key texts are decoded straight into secure buffers, handed to the
    // command set, which wipes them once loaded.
    auto keys = std::make_shared<std::array<pos::SecureBuffer, 3>>();
    (*keys)[0] = pos::hex::decodeSecret(dataKey.latin1(), pos::hex::OddLength::PadFront);
    (*keys)[1] = pos::hex::decodeSecret(pinKey.latin1(), pos::hex::OddLength::PadFront);
    (*keys)[2] = pos::hex::decodeSecret(macKey.latin1(), pos::hex::OddLength::PadFront);
    doOperation([this, keys]() -> JNSwiperResultPtr {
        beginOperation(OpKind::Keys);
        m_service->setWorkingKey(std::move((*keys)[0]), std::move((*keys)[1]), std::move((*keys)[2]));
        return nullptr;
    }, std::move(complete));
}

void QDMSwiper::onUpdateWorkingKeyResult(bool dataKey, bool pinKey, bool macKey)
{
    // The load succeeds only when all three keys loaded.
    if (dataKey && pinKey && macKey)
        finish(OpKind::Keys, JNSwiperResult::successResult(QVariant()));
    else
        finish(OpKind::Keys, JNSwiperResult::failResult(QVariant()));
}

void QDMSwiper::secondIssuance(const QString& issuerAnswer, JNSwiperCompletion complete)
{
    doOperation([this, issuerAnswer]() -> JNSwiperResultPtr {
        beginOperation(OpKind::Online);
        // The command carries 14 bytes: a shorter answer is zero-filled, never over-read.
        QByteArray data = issuerAnswer.toLatin1().left(14);
        // For example, a 3-character answer gets 11 zero bytes added, which makes 14.
        data.append(QByteArray(14 - data.size(), '\0'));
        m_service->transferOnlineProcessResult(reinterpret_cast<const uint8_t*>(data.constData()));
        return nullptr;
    }, std::move(complete));
}

void QDMSwiper::onReceiveTransferOnlineProcess(bool done)
{
    finish(OpKind::Online, done ? JNSwiperResult::successResult(QVariant()) : JNSwiperResult::failResult(QVariant()));
}

void QDMSwiper::stopPBOC()
{
    // The command set's return value is not looked at.
    m_service->confirmTransaction();
}

void QDMSwiper::cancel()
{
    // Cancels only the reader's command; the running operation is ended elsewhere, as pinEntered
    // does with cancelOperation.
    m_service->cancel();
}

namespace {
void notOffered(JNSwiperCompletion complete)
{
    // The failure always comes later on the main queue, never inside the call.
    if (complete)
        pos::dispatchMain([complete] { complete(JNSwiperResult::failResultWithMsg(QStringLiteral("not supported by this reader"))); });
}
} // namespace

void QDMSwiper::encryptKeyData(const QString&, JNSwiperCompletion complete) { notOffered(std::move(complete)); }
void QDMSwiper::encryptPin(const pos::SecretText&, JNSwiperCompletion complete) { notOffered(std::move(complete)); }
void QDMSwiper::encryptAmount(const QString&, JNSwiperCompletion complete) { notOffered(std::move(complete)); }
void QDMSwiper::emv(const std::shared_ptr<SwipeInfo>&, JNSwiperCompletion complete) { notOffered(std::move(complete)); }
void QDMSwiper::inputPinWithAmount(const QString&, JNSwiperCompletion complete) { notOffered(std::move(complete)); }
