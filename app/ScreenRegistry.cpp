/*
 * Keeps the table of screen factories by class name, which create and createOffering consult, and
 * reports every opening that cannot be served. Whether a miss counts as a build mistake depends on
 * the flag set by setEveryLibraryRegistered: while it is set, misses are logged as critical and
 * kept until takeMisses; before that they are only debug lines. All three pieces of state are
 * function-local statics created on first use, so a registration made during another library's
 * static start-up finds them ready.
 */
#include "ScreenRegistry.h"
#include "PlaceholderViewController.h"
#include "Log.h"

#include <QHash>
#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <utility>

namespace {
QHash<QString, ScreenRegistry::Factory>& factories()
{
    static QHash<QString, ScreenRegistry::Factory> f;
    return f;
}

bool& everyRegistered()
{
    static bool every = false;
    return every;
}

QStringList& misses()
{
    static QStringList m;
    return m;
}

// A mistake of the build once every library is registered; before that, what
// a test of one area expects.
void reportMiss(const QString& what)
{
    if (everyRegistered()) {
        qCCritical(lcApp).noquote() << what;
        misses() << what;
    } else {
        qCDebug(lcApp).noquote() << what;
    }
}

QString readableTypeName(const char* mangled)
{
    int status = 0;
    // __cxa_demangle allocates the readable name with malloc; when it fails, the mangled name is
    // shown instead, and free of a null pointer does nothing.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString readable = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(mangled);
    std::free(name);
    return readable;
}
} // namespace

void ScreenRegistry::registerScreen(const QString& className, Factory factory)
{
    // insert replaces any earlier factory under the same name, so the last registration of a class
    // wins.
    factories().insert(className, std::move(factory));
}

bool ScreenRegistry::has(const QString& className)
{
    return factories().contains(className);
}

ViewController* ScreenRegistry::create(const QString& className)
{
    auto it = factories().constFind(className);
    // A factory that returns nullptr counts as a miss just like an unregistered name.
    ViewController* vc = it == factories().constEnd() ? nullptr : (*it)();
    if (!vc)
        reportMiss(QStringLiteral("no library registered the screen %1 that is opened by name").arg(className));
    return vc;
}

void ScreenRegistry::reportLacking(const QString& className, std::initializer_list<std::pair<const char*, bool>> contracts)
{
    QStringList lacking;
    for (const auto& [name, offered] : contracts)
        if (!offered)
            lacking << readableTypeName(name);
    // For example, createOffering<TitledScreen> on a screen without that base logs "the screen X
    // lacks TitledScreen that its opener calls".
    reportMiss(QStringLiteral("the screen %1 lacks %2 that its opener calls").arg(className, lacking.join(QStringLiteral(", "))));
}

void ScreenRegistry::setEveryLibraryRegistered(bool every)
{
    everyRegistered() = every;
}

bool ScreenRegistry::everyLibraryRegistered()
{
    return everyRegistered();
}

QStringList ScreenRegistry::takeMisses()
{
    // Hands back the kept misses and leaves the list empty, so each miss is reported to only one
    // caller.
    return std::exchange(misses(), {});
}

ViewController* ScreenOpening::createOrStandIn(const QString& title) const
{
    if (ViewController* vc = create())
        return vc;
    return new PlaceholderViewController(title, name());
}
