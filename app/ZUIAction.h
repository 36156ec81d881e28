#pragma once
// The busy indicator, short notices and system alerts.
//
// The indicator is one overlay per process on the key window. Shows and hides
// are counted: two requests that overlap each show it and each hide it, and it
// goes away only when the last one has hidden it.
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
#include "ViewController.h"
class ZAlertView;

class ZUIAction {
public:
    static ZUIAction* shareZUIAction();

    // The spinning indicator over a dimming mask that swallows every touch;
    // the usual indicator around a request.
    static void showDarkHUD(const QString& text = QString());
    // The spinning indicator without a mask: touches reach the screen.
    static void showLightHUD(const QString& text = QString());
    // A progress ring (fraction 0..1); light: no mask. A progress already
    // showing is updated, not counted again.
    static void showProgress(float fraction, const QString& message, bool light);
    // One hide; the overlay goes when every show has been hidden.
    static void dismissHUD();
    // One hide, and a success or failure mark with the text that closes by itself.
    static void dismissHUDWithSucess(const QString& text);
    static void dismissHUDWithFail(const QString& text);
    // An information mark with the text that closes by itself; not counted.
    static void showInfoHUD(const QString& text);
    // How many shows are outstanding (the indicator stays while > 0).
    static int hudCount();
    // How long a notice with that text stays, in seconds.
    static double noticeDuration(const QString& text);
    // The overlay, when one is showing (tests and screenshots look at it).
    static QWidget* hudView();

    // A system alert with the one button "确定" and no callback. When seconds is
    // greater than zero it closes by itself after the larger of seconds and 2.
    static ZAlertView* showAlertWithTitle(const QString& title, const QString& message, double dismissAfter);
    // A system alert with a cancel and an ok button, no callbacks.
    static ZAlertView* showAlertWithTitle(const QString& title, const QString& message, const QString& cancelTitle,
                                          const QString& okTitle);

    // The hosted two-button alert: shown on `host` only when the host is the top
    // screen of its navigation stack; with no host on the top screen of the main
    // stack. A button closes the alert, then runs its callback when set.
    void showAlerWithTitle(const QString& title, const QString& message, const QString& cancelTitle,
                           const QString& okTitle, std::function<void()> cancelBack, std::function<void()> okBack,
                           ViewController* host);
    // The same, closed by itself (no callback) after dismissTime seconds when not zero.
    void showAlerWithTitle(const QString& title, const QString& message, const QString& cancelTitle,
                           const QString& okTitle, std::function<void()> cancelBack, std::function<void()> okBack,
                           ViewController* host, double dismissTime);

    void currentAclert(ViewController* alert) { m_currentAlert = alert; }
    ViewController* currentAlert() const { return m_currentAlert; }

private:
    ZUIAction() = default;
    // Presents the alert; null when the host cannot show it.
    ViewController* presentHostedAlert(const QString& title, const QString& message, const QString& cancelTitle,
                                       const QString& okTitle, std::function<void()> cancelBack,
                                       std::function<void()> okBack, ViewController* host);
    QPointer<ViewController> m_currentAlert; // set only by currentAclert, read by nothing
};
