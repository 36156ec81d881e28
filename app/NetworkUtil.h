#pragma once
// Whether the network reaches the probe host (a setting): 0 not reachable,
// 1 over the cellular network, 2 over Wi-Fi or any other link. The platform
// answers for the machine's network (pos::Reachability): it has no probe of
// one host.
#include <QObject>
#include <QPointer>
#include <QString>

// Told of status changes.
class NetworkStatusObserver {
public:
    virtual ~NetworkStatusObserver() = default;
    virtual void networkStatusChanged(int status) = 0;
};

// A reachability monitor for one host name, over the platform's stand-in.
class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    // The platform's raw flags.
    static constexpr quint32 kFlagReachable = 1u << 1;
    static constexpr quint32 kFlagIsWWAN = 1u << 18;
    // How often a started notifier looks again, in seconds.
    static constexpr double kNotifierSeconds = 1.0;

    explicit ReachabilityMonitor(QString host, QObject* parent = nullptr);
    QString host() const { return m_host; }
    quint32 currentFlags() const;
    int currentStatus() const;
    void startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_notifying; }

signals:
    void reachabilityChanged();

private:
    void poll();
    QString m_host;
    bool m_notifying = false;
    int m_last = -1;
};

class NetworkUtil : public QObject {
    Q_OBJECT
public:
    // The shared instance, its monitor replaced by a fresh one for the probe host.
    static NetworkUtil* instance();
    static int networkStatus();
    static bool isNetworkEnabled();
    static quint32 networkFlags();
    // Start (observer) or stop (null) status-change reports.
    static void setNetworkStatusObserver(NetworkStatusObserver* observer);
    static void removeObserver();

    void reachabilityChanged();
    ReachabilityMonitor* reachability() const { return m_reachability; }
    void setReachability(ReachabilityMonitor* monitor);
    NetworkStatusObserver* observer() const { return m_observer; }
    void setObserver(NetworkStatusObserver* observer) { m_observer = observer; }

private:
    NetworkUtil() = default;
    QPointer<ReachabilityMonitor> m_reachability;
    NetworkStatusObserver* m_observer = nullptr;
};
