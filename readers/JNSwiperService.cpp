/*
 * Holds the single service, the reader picked by type and the watch on that reader's transport.
 * reloadSwiper takes the reader from its registered factory and sets up either an audio check or a
 * Bluetooth central. connectWith succeeds at once for an available device. Otherwise checkConnect
 * either answers at once or parks the callback behind a timer until a Bluetooth state update or
 * the timeout decides. Connect states are moved onto the main thread and emitted as a signal.
 * packageWith has the reader MAC its time and CSN and wraps the result in XML.
 */
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "ReadersLog.h"

#include "BleCentral.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QMap>
#include <QTimer>
#include <QXmlStreamWriter>
#include <mutex>

namespace {
// Seconds that a parked connection check waits before it reports a timeout.
constexpr double kCheckTimeout = 2.0;
// Seconds passed to the reader's delay when an audio reader is detected.
constexpr double kAudioPause = 2.3;

std::mutex g_typesMutex;
// Guarded by g_typesMutex. Registering a type again replaces its factory, because QMap::insert
// overwrites the entry.
QMap<unsigned, std::function<JNSwiper*()>>& registeredTypes()
{
    static QMap<unsigned, std::function<JNSwiper*()>> m;
    return m;
}
// Made once, by whichever thread asks first; it lives for the process (tests
// may replace it).
std::mutex g_serviceMutex;
JNSwiperService* g_service = nullptr;
} // namespace

JNSwiperService::JNSwiperService(QObject* parent)
    : QObject(parent)
{
}

JNSwiperService* JNSwiperService::sharedInstance()
{
    std::lock_guard lock(g_serviceMutex);
    if (!g_service) {
        g_service = new JNSwiperService;
        // Its timers and central manager belong to the main thread, whoever
        // asked first.
        if (auto* app = QCoreApplication::instance(); app && g_service->thread() != app->thread())
            g_service->moveToThread(app->thread());
    }
    return g_service;
}

void JNSwiperService::resetForTests()
{
    // The pointer is swapped out under the lock and the object deleted outside it. The reader's
    // observer is cleared first so that it no longer points at the deleted service.
    JNSwiperService* old = nullptr;
    {
        std::lock_guard lock(g_serviceMutex);
        old = g_service;
        g_service = nullptr;
    }
    if (old) {
        if (old->m_currentSwiper)
            old->m_currentSwiper->setConnectObserver(nullptr);
        delete old;
    }
}

void JNSwiperService::registerSwiperType(unsigned type, std::function<JNSwiper*()> sharedInstance)
{
    std::lock_guard lock(g_typesMutex);
    registeredTypes().insert(type, std::move(sharedInstance));
}

QList<unsigned> JNSwiperService::supportedSwiperTypes()
{
    // reloadSwiper accepts only type 1, whatever other types are registered.
    return {1u};
}

void JNSwiperService::reloadSwiper(unsigned type)
{
    if (!supportedSwiperTypes().contains(type))
        return;
    // The previous reader is detached before the new driver is looked up.
    disConnectSwiper();
    std::function<JNSwiper*()> make;
    {
        std::lock_guard lock(g_typesMutex);
        make = registeredTypes().value(type);
    }
    JNSwiper* reader = make ? make() : nullptr;
    if (!reader) {
        qCWarning(lcReaders) << "no reader driver for type" << type;
        return;
    }
    m_currentSwiper = reader;
    reader->setConnectObserver(this);
    m_swiperType = type;
    if (reader->hasCapability(JNSwiperCapabilityAudio)) {
        configAudio();
        // An audio reader that is already plugged in reports Detected immediately.
        if (m_audioAvailable)
            connectStateChanged(JNSwiperStateDetected);
    } else if (reader->hasCapability(JNSwiperCapabilityBluetooth)) {
        configBlueTooth();
    }
}

void JNSwiperService::configBlueTooth()
{
    // The guard keeps repeated calls from creating a second central manager.
    if (m_observingBLE)
        return;
    m_centralManager = pos::ble::Central::create(this);
    connect(m_centralManager, &pos::ble::Central::stateUpdated, this, &JNSwiperService::centralManagerDidUpdateState);
    m_bleState = int(m_centralManager->state());
    m_observingBLE = true;
}

void JNSwiperService::configAudio()
{
    if (m_observingAudio)
        return;
    m_audioAvailable = JNSwiperUtil::isAudioPlugged();
    m_observingAudio = true;
}

// Returns 0 for "not decided yet", which only a Bluetooth reader whose state is outside 2 to 5 can
// produce. Example: state 5 gives Success, 4 gives PoweredOff, and 0, as left by disConnectSwiper,
// gives 0, so checkConnect waits.
int JNSwiperService::checkConnectResult() const
{
    if (!m_currentSwiper)
        return JNSwiperResultSuccess;
    if (m_currentSwiper->hasCapability(JNSwiperCapabilityAudio))
        return m_audioAvailable ? JNSwiperResultSuccess : JNSwiperResultNotAvailable;
    if (m_currentSwiper->hasCapability(JNSwiperCapabilityBluetooth)) {
        switch (m_bleState) {
        case 2: return JNSwiperResultBluetoothUnsupported;
        case 3: return JNSwiperResultBluetoothUnauthorized;
        case 4: return JNSwiperResultBluetoothPoweredOff;
        case 5: return JNSwiperResultSuccess;
        default: return 0;
        }
    }
    return JNSwiperResultSuccess;
}

void JNSwiperService::checkConnect(JNSwiperCompletion callback)
{
    if (m_currentSwiper) {
        if (m_currentSwiper->hasCapability(JNSwiperCapabilityAudio))
            configAudio();
        else if (m_currentSwiper->hasCapability(JNSwiperCapabilityBluetooth))
            configBlueTooth();
    }
    const int r = checkConnectResult();
    // A decided answer is delivered synchronously, and no timer starts.
    if (r != 0) {
        if (callback)
            callback(JNSwiperResult::resultWithCode(r));
        return;
    }
    // A check already waiting is displaced: its caller hears of it (busy)
    // instead of never.
    if (m_checkConnectBlock) {
        auto displaced = std::move(m_checkConnectBlock);
        displaced(JNSwiperResult::failResultWithCode(JNSwiperResultBusy));
    }
    if (m_checkConnectTimer) {
        m_checkConnectTimer->stop();
        m_checkConnectTimer->deleteLater();
    }
    m_checkConnectBlock = std::move(callback);
    // The new check waits at most kCheckTimeout seconds; bleConnectTimeout then reports Timeout.
    m_checkConnectTimer = pos::afterSeconds(kCheckTimeout, this, [this] { bleConnectTimeout(); });
}

void JNSwiperService::centralManagerDidUpdateState(pos::ble::ManagerState state)
{
    m_bleState = int(state);
    const int r = checkConnectResult();
    // The state is still undecided, so the parked check keeps waiting.
    if (r == 0)
        return;
    // A parked check receives the decided code, even success. With no check parked, only a
    // non-success state is reported, as Disconnected.
    if (m_checkConnectTimer && m_checkConnectTimer->isActive()) {
        auto cb = std::move(m_checkConnectBlock);
        m_checkConnectBlock = nullptr;
        m_checkConnectTimer->stop();
        m_checkConnectTimer->deleteLater();
        m_checkConnectTimer.clear();
        if (cb)
            cb(JNSwiperResult::resultWithCode(r));
    } else if (r != JNSwiperResultSuccess) {
        connectStateChanged(JNSwiperStateDisconnected);
    }
}

void JNSwiperService::bleConnectTimeout()
{
    // The callback is moved out before it is called, so a new check started from inside it is not
    // erased afterwards.
    auto cb = std::move(m_checkConnectBlock);
    m_checkConnectBlock = nullptr;
    m_checkConnectTimer.clear();
    if (cb)
        cb(JNSwiperResult::resultWithCode(JNSwiperResultTimeout));
}

void JNSwiperService::connectSwiper(JNSwiperCompletion complete)
{
    connectWith(false, std::move(complete));
}

void JNSwiperService::automaticConnectSwiper(JNSwiperCompletion complete)
{
    connectWith(true, std::move(complete));
}

void JNSwiperService::connectWith(bool automatic, JNSwiperCompletion complete)
{
    // An available device succeeds with its CSN as the value, with no transport check and no state
    // notification.
    if (m_currentSwiper && m_currentSwiper->deviceAvailable()) {
        if (complete)
            complete(JNSwiperResult::successResult(m_currentSwiper->csn()));
        return;
    }
    // The check may answer later, from the timer or a Bluetooth update, so the lambda guards the
    // service with a QPointer.
    QPointer<JNSwiperService> self(this);
    checkConnect([self, automatic, complete](JNSwiperResultPtr check) {
        if (!self)
            return;
        if (!check->isSuccess()) {
            if (complete)
                complete(check);
            return;
        }
        JNSwiper* reader = self->m_currentSwiper;
        if (!reader) {
            // Nothing to connect: the caller hears so instead of never.
            if (complete)
                complete(JNSwiperResult::failResultWithCode(JNSwiperResultNotAvailable));
            return;
        }
        // Only audio readers report Connecting.
        if (reader->hasCapability(JNSwiperCapabilityAudio))
            self->connectStateChanged(JNSwiperStateConnecting);
        auto done = [self, complete](JNSwiperResultPtr r) {
            // A canceled connect sends no state notification, but the caller still receives the
            // result.
            if (self && r && !r->isCanceled())
                self->connectStateChanged(r->isSuccess() ? JNSwiperStateConnected : JNSwiperStateConnectFailed);
            if (complete)
                complete(r);
        };
        if (automatic)
            reader->automaticConnect(done);
        else
            reader->connect(done, self->m_fromDirection);
    });
}

void JNSwiperService::disConnectSwiper()
{
    if (!m_currentSwiper)
        return;
    // With the observer cleared, reports the reader makes from here on no longer reach the
    // service.
    m_currentSwiper->setConnectObserver(nullptr);
    if (m_currentSwiper->hasCapability(JNSwiperCapabilityAudio)) {
        m_audioAvailable = false;
        m_observingAudio = false;
    } else if (m_currentSwiper->hasCapability(JNSwiperCapabilityBluetooth)) {
        if (m_centralManager) {
            m_centralManager->disconnect(this);
            m_centralManager->deleteLater();
        }
        m_centralManager.clear();
        m_bleState = 0;
        m_observingBLE = false;
    }
    // m_currentSwiper stays set after the disconnect.
    m_currentSwiper->disconnect();
}

void JNSwiperService::connectStateChanged(unsigned state)
{
    // The posted task looks up the service when it runs, so a service reset in between means the
    // report goes to the newer instance or to none.
    if (!pos::isMainThread()) {
        // The service lives on the main thread: a reader thread's report goes there.
        pos::dispatchMain([state] {
            std::unique_lock lock(g_serviceMutex);
            JNSwiperService* service = g_service;
            lock.unlock();
            if (service)
                service->connectStateChanged(state);
        });
        return;
    }
    QPointer<JNSwiperService> self(this);
    // The signal is sent through dispatchMain and is skipped if the service is gone by the time it
    // runs.
    pos::dispatchMain([self, state] {
        if (self)
            emit self->stateChangeNotification(QVariantMap{{QStringLiteral("state"), state}});
    });
    if (!m_currentSwiper)
        return;
    if (state == JNSwiperStateDisconnected)
        m_currentSwiper->disconnected();
    else if (state == JNSwiperStateDetected && m_currentSwiper->hasCapability(JNSwiperCapabilityAudio))
        m_currentSwiper->delay(kAudioPause);
}

void JNSwiperService::audioRouteChanged(int reason, bool headsetPresent)
{
    if (!m_currentSwiper || !m_currentSwiper->hasCapability(JNSwiperCapabilityAudio) || !m_observingAudio)
        return;
    // Reason 2 without a headset makes audio unavailable and reports Disconnected. Reason 1 with a
    // headset reports Detected. Every other combination is ignored.
    if (reason == 2 && !headsetPresent) {
        m_audioAvailable = false;
        connectStateChanged(JNSwiperStateDisconnected);
    } else if (reason == 1 && headsetPresent) {
        m_audioAvailable = true;
        connectStateChanged(JNSwiperStateDetected);
    }
}

void JNSwiperService::packageXML(JNSwiperCompletion complete)
{
    packageWith(QStringLiteral("VI01"), std::move(complete));
}

void JNSwiperService::removeCard(const QString& text, JNSwiperCompletion complete)
{
    QString info = QStringLiteral("VI02") + text;
    // Example: text "AB" gives "VI02AB" padded with 18 spaces to 24 characters; longer input is
    // cut to 24.
    while (info.size() < 24)
        info.append(QLatin1Char(' '));
    packageWith(info.left(24), std::move(complete));
}

void JNSwiperService::packageWith(const QString& serviceInfo, JNSwiperCompletion complete)
{
    JNSwiper* reader = m_currentSwiper;
    if (!reader) {
        if (complete)
            complete(JNSwiperResult::failResultWithCode(JNSwiperResultNotAvailable));
        return;
    }
    reader->resetFactor();
    const QString time = reader->time();
    const QString csn = reader->csn();
    // The MAC input is the time, a space and the CSN.
    reader->encryptMac(time + QLatin1Char(' ') + csn, [complete, time, csn, serviceInfo](JNSwiperResultPtr r) {
        if (!complete)
            return;
        if (!r || !r->isSuccess()) {
            // A MAC failure is reported with an empty message and not with the reader's own
            // result.
            complete(JNSwiperResult::failResultWithMsg(QString()));
            return;
        }
        QString xml;
        QXmlStreamWriter w(&xml);
        w.writeStartDocument(QStringLiteral("1.0"));
        w.writeStartElement(QStringLiteral("cupMobile"));
        w.writeAttribute(QStringLiteral("application"), QStringLiteral("UPCards"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.01"));
        w.writeStartElement(QStringLiteral("transaction"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("BillEnquiry.APReq"));
        w.writeTextElement(QStringLiteral("submitTime"), time);
        w.writeTextElement(QStringLiteral("cardSerialNumber"), csn);
        w.writeTextElement(QStringLiteral("serviceInfo"), serviceInfo);
        w.writeTextElement(QStringLiteral("SpId"), QStringLiteral("0001"));
        w.writeEndElement();
        w.writeTextElement(QStringLiteral("securityChipTp"), QStringLiteral("51"));
        w.writeTextElement(QStringLiteral("mac"), r->value().toString());
        w.writeEndElement();
        w.writeEndDocument();
        // The declaration names its encoding as the peer expects it.
        xml.replace(QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        complete(JNSwiperResult::successResult(xml));
    });
}
