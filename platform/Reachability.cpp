// The network's reachability: the "device/network" override, or Qt's network
// information of the machine.
#include "Devices.h"
#include "Dispatch.h"
#include "Log.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#include <atomic>

namespace pos {

namespace {

constexpr int kNotReachable = 0;
constexpr int kReachable = 1;
constexpr int kCellular = 2;

// What Qt's network information says, kept for questions from any thread;
// written on the main thread only.
struct SystemNetwork {
    std::atomic<bool> started{false};
    std::atomic<int> status{kReachable};
    bool saidCannotTell = false; // main thread only
};

SystemNetwork& systemNetwork()
{
    static SystemNetwork s;
    return s;
}

void cannotTell(const char* why)
{
    SystemNetwork& s = systemNetwork();
    s.status = kReachable;
    if (s.saidCannotTell)
        return;
    s.saidCannotTell = true;
    qCInfo(lcPlatform, "network reachability: %s; the network counts as reachable", why);
}

void takeSystemStatus(const QNetworkInformation* info)
{
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        cannotTell("the network information backend cannot tell");
        return;
    case QNetworkInformation::Reachability::Disconnected:
        systemNetwork().status = kNotReachable;
        return;
    default:
        systemNetwork().status
            = info->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? kCellular : kReachable;
    }
}

// Loads Qt's backend once, on the main thread, and follows its changes.
void startSystemNetwork()
{
    SystemNetwork& s = systemNetwork();
    if (s.started.exchange(true))
        return;
    // The platform's own backend first (NetworkManager on Linux), else any
    // that knows reachability (GLib's network monitor).
    if (!QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) {
        cannotTell("no network information backend loads");
        return;
    }
    qCInfo(lcPlatform, "network reachability: Qt's network information, backend \"%s\"",
           qUtf8Printable(info->backendName()));
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [info] { takeSystemStatus(info); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [info] { takeSystemStatus(info); });
    takeSystemStatus(info);
}

int systemStatus()
{
    if (!systemNetwork().started) {
        if (isMainThread())
            startSystemNetwork();
        else if (QCoreApplication::instance())
            // Until the main thread has asked Qt, the network counts as reachable.
            dispatchMain(startSystemNetwork);
    }
    return systemNetwork().status;
}

} // namespace

int Reachability::statusFor(const QString&)
{
    const QString v = Settings::shared().string(QStringLiteral("device/network"), QStringLiteral("auto"));
    if (v == QLatin1String("none"))
        return kNotReachable;
    if (v == QLatin1String("wwan"))
        return kCellular;
    if (v == QLatin1String("wifi"))
        return kReachable;
    return systemStatus();
}

} // namespace pos
