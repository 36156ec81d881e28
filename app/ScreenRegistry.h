#pragma once
// Screens of later subsystems are made by class name, so that the home can open
// them without depending on their libraries; each library registers its own
// screens when the app starts.
#include <QString>
#include <functional>

class ViewController;

class ScreenRegistry {
public:
    using Factory = std::function<ViewController*()>;
    static void registerScreen(const QString& className, Factory factory);
    static bool has(const QString& className);
    // nullptr when no library registered that class.
    static ViewController* create(const QString& className);
};
