#pragma once
// Screens of later subsystems are made by class name, so that the home can open
// them without depending on their libraries; each library registers its own
// screens when the app starts.
//
// Once the app has registered every library (setEveryLibraryRegistered, done by
// app::registerEveryLibrary), an opening whose class nobody registered, or whose
// screen lacks the operations its opener calls, is a mistake of the build: it is
// a critical line in the log ("pos.app") and is kept (takeMisses), so that a
// walkthrough or a test case that met one fails. Before that (tests that
// register only the libraries they exercise) the same miss is a debug line, and
// the opener shows its stand-in page.
//
// An opener names each screen it opens in a ScreenOpening constant of its own
// header and lists them in its table kOpenings, which the test of every opening
// reads: a class name written wrong in any opener fails that test.
#include "ViewController.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <typeinfo>
#include <utility>

class ScreenRegistry {
public:
    using Factory = std::function<ViewController*()>;
    static void registerScreen(const QString& className, Factory factory);
    static bool has(const QString& className);
    // nullptr when no library registered that class.
    static ViewController* create(const QString& className);
    // For an opener that calls the operations of Contracts on the screen: the
    // screen when it offers every one of them, else nullptr (a screen that
    // lacks one is deleted).
    template <class... Contracts>
    static ViewController* createOffering(const QString& className);

    static void setEveryLibraryRegistered(bool every);
    static bool everyLibraryRegistered();
    // The misses since the last call, each as the log said it; only those
    // made while every library was registered are kept.
    static QStringList takeMisses();

private:
    // contracts: (type name, offered) of each contract asked for.
    static void reportLacking(const QString& className, std::initializer_list<std::pair<const char*, bool>> contracts);
};

// A screen that an opener opens by class name, with the operations the opener
// calls on it: `static constexpr ScreenOpening kHelp = ScreenOpening::of<>("HelpViewController");`
// in the opener's header, `kHelp.create()` where it opens it.
struct ScreenOpening {
    template <class... Contracts>
    static constexpr ScreenOpening of(const char* className)
    {
        return {className, &ScreenRegistry::createOffering<Contracts...>};
    }

    const char* className;
    ViewController* (*make)(const QString& className);

    QString name() const { return QString::fromLatin1(className); }
    // The screen, or nullptr as ScreenRegistry::createOffering gives it.
    ViewController* create() const { return make(name()); }
    // The screen, or a stand-in page titled `title` that names the class and
    // offers every contract an opener calls.
    ViewController* createOrStandIn(const QString& title) const;
};

template <class... Contracts>
ViewController* ScreenRegistry::createOffering(const QString& className)
{
    ViewController* vc = create(className);
    if (!vc || (... && (dynamic_cast<Contracts*>(vc) != nullptr)))
        return vc;
    reportLacking(className, {std::make_pair(typeid(Contracts).name(), dynamic_cast<Contracts*>(vc) != nullptr)...});
    delete vc;
    return nullptr;
}
