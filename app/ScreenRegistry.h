#pragma once
// Screens of later subsystems are made by class name, so that the home can open
// them without depending on their libraries; each library registers its own
// screens when the app starts.
//
// Once the app has registered every library (setEveryLibraryRegistered, done by
// app::registerEveryLibrary), an opening whose class nobody registered, or whose
// screen lacks the operations its opener calls, is a mistake of the build: it is
// a critical line in the log ("pos.app"). Before that (tests that register only
// the libraries they exercise) the same miss is a debug line, and the opener
// shows its stand-in page.
#include "ViewController.h"

#include <QString>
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

private:
    // contracts: (type name, offered) of each contract asked for.
    static void reportLacking(const QString& className, std::initializer_list<std::pair<const char*, bool>> contracts);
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
