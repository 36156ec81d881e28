#include "ScreenRegistry.h"
#include "Log.h"

#include <QHash>
#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>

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

QString readableTypeName(const char* mangled)
{
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString readable = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(mangled);
    std::free(name);
    return readable;
}
} // namespace

void ScreenRegistry::registerScreen(const QString& className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

bool ScreenRegistry::has(const QString& className)
{
    return factories().contains(className);
}

ViewController* ScreenRegistry::create(const QString& className)
{
    auto it = factories().constFind(className);
    ViewController* vc = it == factories().constEnd() ? nullptr : (*it)();
    if (!vc) {
        if (everyRegistered())
            qCCritical(lcApp).noquote() << "no library registered the screen" << className << "that is opened by name";
        else
            qCDebug(lcApp).noquote() << "the screen" << className << "is not registered";
    }
    return vc;
}

void ScreenRegistry::reportLacking(const QString& className, std::initializer_list<std::pair<const char*, bool>> contracts)
{
    QStringList lacking;
    for (const auto& [name, offered] : contracts)
        if (!offered)
            lacking << readableTypeName(name);
    const QString what = lacking.join(QStringLiteral(", "));
    if (everyRegistered())
        qCCritical(lcApp).noquote() << "the screen" << className << "lacks" << what << "that its opener calls";
    else
        qCDebug(lcApp).noquote() << "the screen" << className << "lacks" << what;
}

void ScreenRegistry::setEveryLibraryRegistered(bool every)
{
    everyRegistered() = every;
}

bool ScreenRegistry::everyLibraryRegistered()
{
    return everyRegistered();
}
