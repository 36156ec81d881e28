/*
 * Chooses the central backend: a factory installed with setFactory, otherwise the one the settings
 * name. The factory is kept in a function-local static behind its own mutex.
 */
#include "BleCentral.h"
#include "QtBleCentral.h"
#include "SimBleCentral.h"
#include "Settings.h"

#include <mutex>

namespace pos::ble {

namespace {
std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}
Central::Factory& factorySlot()
{
    static Central::Factory f;
    return f;
}
} // namespace

void Central::setFactory(Factory factory)
{
    std::lock_guard lock(factoryMutex());
    factorySlot() = std::move(factory);
}

Central* Central::create(QObject* parent)
{
    // The metatypes are registered so that queued signal connections can carry these types.
    qRegisterMetaType<pos::ble::Peripheral>();
    qRegisterMetaType<pos::ble::ManagerState>();
    Factory f;
    {
        std::lock_guard lock(factoryMutex());
        // The factory is copied under the lock and called outside it.
        f = factorySlot();
    }
    if (f)
        return f(parent);
    auto& s = pos::Settings::shared();
    if (s.string(QStringLiteral("device/bluetooth")) == QLatin1String("qt"))
        return new QtBleCentral(parent);
    return SimBleCentral::overSocket(s.string(QStringLiteral("device/bluetoothReader"), QStringLiteral("127.0.0.1:18741")), parent);
}

QString Central::normalizedUuid(const QString& uuid)
{
    // " {49535343-fe7d} " becomes "49535343-FE7D".
    QString u = uuid.trimmed().toUpper();
    if (u.startsWith(QLatin1Char('{')) && u.endsWith(QLatin1Char('}')))
        u = u.mid(1, u.size() - 2);
    return u;
}

} // namespace pos::ble
