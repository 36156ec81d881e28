#pragma once
// The busy indicator, short notices and system alerts.
#include <QString>
#include <functional>

class ViewController;

class ZUIAction {
public:
    static ZUIAction* shareZUIAction();

    static void showDarkHUD(const QString& text = QString());
    static void showLightHUD(const QString& text = QString());
    static void showProgress(float fraction, const QString& message, bool light);
    static void dismissHUD();
    static void dismissHUDWithSucess(const QString& text);
    static void dismissHUDWithFail(const QString& text);
    static void showInfoHUD(const QString& text);
    // How many shows are outstanding (the indicator stays while > 0).
    static int hudCount();
};
