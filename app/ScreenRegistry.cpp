#include "ScreenRegistry.h"

#include <QHash>

namespace {
QHash<QString, ScreenRegistry::Factory>& factories()
{
    static QHash<QString, ScreenRegistry::Factory> f;
    return f;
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
    return it == factories().constEnd() ? nullptr : (*it)();
}
