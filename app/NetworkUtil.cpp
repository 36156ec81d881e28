/*
 * Turns the platform's per-host reachability answer into flags and a status, and polls it once a
 * second while anyone is listening. NetworkUtil holds one shared monitor and forwards its change
 * signal to a single observer. Calling instance() swaps in a fresh monitor each time, and the
 * observer's connection and polling move over to it. Off the main thread, queries use a throwaway
 * monitor instead.
 */
#include "NetworkUtil.h"
#include "Clock.h"
#include "Devices.h"
#include "Dispatch.h"
#include "Settings.h"

#include <QMutex>
#include <QMutexLocker>

ReachabilityMonitor::ReachabilityMonitor(QString host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{
}

quint32 ReachabilityMonitor::currentFlags() const
{
    // The platform answers 0 (not reachable), 1 (reachable, not over the
    // cellular network) or 2 (the cellular network).
    switch (pos::Reachability::statusFor(m_host)) {
    case 1: return kFlagReachable;
    // E.g. platform answer 2 gives Reachable|WWAN, which currentStatus maps to 1. Answer 1 gives
    // Reachable alone, which maps to 2.
    case 2: return kFlagReachable | kFlagIsWWAN;
    default: return 0;
    }
}

int ReachabilityMonitor::currentStatus() const
{
    const quint32 flags = currentFlags();
    if (!(flags & kFlagReachable))
        return 0;
    return (flags & kFlagIsWWAN) ? 1 : 2;
}

void ReachabilityMonitor::startNotifier()
{
    // Guards against starting a second polling chain.
    if (m_notifying)
        return;
    m_notifying = true;
    // The baseline is taken at start, so the first report is a real change and not the move away
    // from −1.
    m_last = currentStatus();
    pos::afterSeconds(kNotifierSeconds, this, [this] { poll(); });
}

void ReachabilityMonitor::stopNotifier() { m_notifying = false; }

void ReachabilityMonitor::poll()
{
    if (!m_notifying)
        return;
    const int now = currentStatus();
    if (now != m_last) {
        m_last = now;
        emit reachabilityChanged();
    }
    // Checked again because a slot run by the emit may have stopped the notifier.
    if (m_notifying)
        pos::afterSeconds(kNotifierSeconds, this, [this] { poll(); });
}

NetworkUtil* NetworkUtil::instance()
{
    static QMutex lock;
    static NetworkUtil* shared = nullptr;
    QMutexLocker locker(&lock);
    if (!shared)
        shared = new NetworkUtil;
    // The mutex covers both creating the instance and replacing its monitor.
    shared->setReachability(new ReachabilityMonitor(pos::Settings::shared().probeHost(), shared));
    return shared;
}

void NetworkUtil::setReachability(ReachabilityMonitor* monitor)
{
    if (m_reachability == monitor)
        return;
    if (m_reachability) {
        // The old monitor is silent from now on.
        m_reachability->stopNotifier();
        disconnect(m_reachability, nullptr, this, nullptr);
        // deleteLater leaves the old monitor alive until control returns to the event loop, in
        // case it is still emitting.
        m_reachability->deleteLater();
    }
    m_reachability = monitor;
    // An observer keeps getting reports from the fresh monitor.
    if (m_reachability && m_observer) {
        connect(m_reachability, &ReachabilityMonitor::reachabilityChanged, this, &NetworkUtil::reachabilityChanged);
        m_reachability->startNotifier();
    }
}

int NetworkUtil::networkStatus()
{
    // Off the main thread the question is answered by a monitor of its own.
    if (!pos::isMainThread())
        return ReachabilityMonitor(pos::Settings::shared().probeHost()).currentStatus();
    return instance()->reachability()->currentStatus();
}

bool NetworkUtil::isNetworkEnabled() { return networkStatus() != 0; }

quint32 NetworkUtil::networkFlags()
{
    if (!pos::isMainThread())
        return ReachabilityMonitor(pos::Settings::shared().probeHost()).currentFlags();
    return instance()->reachability()->currentFlags();
}

void NetworkUtil::setNetworkStatusObserver(NetworkStatusObserver* observer)
{
    NetworkUtil* self = instance();
    ReachabilityMonitor* monitor = self->reachability();
    self->m_observer = observer;
    if (observer) {
        connect(monitor, &ReachabilityMonitor::reachabilityChanged, self, &NetworkUtil::reachabilityChanged,
                Qt::UniqueConnection);
        monitor->startNotifier();
    } else {
        disconnect(monitor, &ReachabilityMonitor::reachabilityChanged, self, &NetworkUtil::reachabilityChanged);
        monitor->stopNotifier();
    }
}

void NetworkUtil::removeObserver()
{
    if (instance()->observer())
        setNetworkStatusObserver(nullptr);
}

void NetworkUtil::reachabilityChanged()
{
    // The reported status is read fresh from the monitor, not taken from the signal.
    if (m_observer && m_reachability)
        m_observer->networkStatusChanged(m_reachability->currentStatus());
}
