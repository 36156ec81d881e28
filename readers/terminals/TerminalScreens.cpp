/*
 * Registers the reader selection screen with the screen registry. When a "login" walkthrough
 * exists, it also derives a "reader" walkthrough from it. The last login step opens the selection
 * screen, and the next taps a reader row once one is listed. The next taps the popup's OK button;
 * the home step opens the screen again once the set-up has returned there, and the final step only
 * waits for the screen.
 */
#include "TerminalScreens.h"
#include "TerminalManageViewController.h"

#include <PopupAction.h>
#include <PopupViewController.h>
#include <ScreenRegistry.h>

#include <Gestures.h>
#include <NavigationController.h>
#include <Walkthrough.h>

#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace readers {

namespace {
const QString kScreen = QStringLiteral("TerminalManageViewController");
const QString kHome = QStringLiteral("FirstSheetViewController");

// Opens the selection screen over the home, as the amount screen does: the
// connect-finished handler goes back to the screen that opened it.
void openSelection(ViewController* home)
{
    auto* nav = home ? home->navigationController() : nullptr;
    // Without a navigation controller nothing opens.
    if (!nav)
        return;
    auto* screen = new TerminalManageViewController;
    screen->initWithTitle(QStringLiteral("设备连接"));
    QPointer<NavigationController> stack(nav);
    QPointer<TerminalManageViewController> self(screen);
    // Pops only while the screen is still on top. Both pointers are guarded, because the handler
    // may run after either is gone.
    screen->setDidFinishConnectHandler([stack, self] {
        if (stack && self && stack->topViewController() == self)
            stack->popViewControllerAnimated(true);
    });
    nav->pushViewController(screen, true);
}

// Taps the first reader row once the search has listed the readers.
void tapReaderWhenListed(ViewController* vc)
{
    QPointer<TerminalManageViewController> screen(static_cast<TerminalManageViewController*>(vc));
    // The timer is parented to the screen so it goes away with it; it polls every 100 ms.
    auto* poll = new QTimer(screen);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, screen, [screen, poll] {
        if (!screen)
            return;
        const auto& rows = screen->mergedTerminalArr();
        for (int i = 0; i < rows.size(); ++i) {
            const auto status = rows.at(i)->devStatus();
            if (status != DeviceInfoDescription::Bindable && status != DeviceInfoDescription::Connectable)
                continue;
            // Two readers nearby, or the one the demo sets up: then the merchant picks.
            if (rows.size() < 2 && poll->property("ticks").toInt() < 30) {
                poll->setProperty("ticks", poll->property("ticks").toInt() + 1);
                return;
            }
            poll->stop();
            pos::Walkthrough::snapshot(); // the readers listed
            pos::tap(screen->cells().value(i));
            return;
        }
    });
    poll->start();
}
} // namespace

void registerTerminalScreens()
{
    ScreenRegistry::registerScreen(kScreen, [] { return new TerminalManageViewController; });

    std::optional<pos::Scenario> login = pos::Walkthrough::find(QStringLiteral("login"));
    // With no login scenario, or one without steps, only the screen is registered.
    if (!login || login->steps.isEmpty())
        return;
    pos::Scenario reader = *login;
    reader.name = QStringLiteral("reader");
    reader.description = QStringLiteral("log in, open the reader selection screen, bind and connect the simulated reader, "
                                        "terminal set-up (binding, parameter download, sign-in), back home, the screen again");
    reader.length = login->length + 5;
    reader.steps.last().action = openSelection;
    reader.steps << pos::WalkStep{kScreen, tapReaderWhenListed};
    reader.steps << pos::WalkStep{QStringLiteral("PopupViewController"), [](ViewController* vc) {
                                      if (auto* box = qobject_cast<PopupViewController*>(vc))
                                          pos::tap(box->okButton());
                                  }};
    // The set-up ends in the connect-finished handler, which goes home.
    pos::WalkStep home{kHome, openSelection};
    // A long timeout, because home is reached only after the whole set-up has run.
    home.timeoutSeconds = 90;
    reader.steps << home;
    // No action: this step only waits for the screen to appear.
    reader.steps << pos::WalkStep{kScreen, nullptr};
    pos::Walkthrough::add(reader);
}

} // namespace readers
