/*
 * Registers each earlier sale screen with ScreenRegistry under its class name, so the screen can
 * be created from that name. It also installs two hooks: SaleUi's pushBalance, which shows a
 * balance, and SignProcess's purchase starter, which launches a PurchaseProcess.
 * registerOldSaleScreens has to run before any of these names or hooks is used.
 */
#include "OldSaleScreens.h"
#include "AppDelegate.h"
#include "BalanceViewController.h"
#include "JNPWDScreenViewController.h"
#include "MyKeybordViewController.h"
#include "NavigationController.h"
#include "ResultController.h"
#include "ScreenRegistry.h"
#include "TradeSelectingViewController.h"
#include "ZQueryBalanceController.h"
#include "ZSwipingCardController.h"
#include "ZTradingRecordController.h"

#include <PurchaseProcess.h>
#include <SaleUi.h>
#include <SignProcess.h>

namespace sale {

namespace {
template <typename Screen>
void registerByName(const char* className)
{
    // The factory builds a new default-constructed screen on each call. The given string is the
    // lookup key.
    ScreenRegistry::registerScreen(QString::fromLatin1(className), [] { return new Screen; });
}
} // namespace

void registerOldSaleScreens()
{
    registerByName<BalanceViewController>("BalanceViewController");
    registerByName<ResultController>("ResultController");
    registerByName<ResultOfSwipingViewController>("ResultOfSwipingViewController");
    registerByName<TradeSelectingViewController>("TradeSelectingViewController");
    registerByName<PayViewController>("PayViewController");
    registerByName<JNPWDScreenViewController>("JNPWDScreenViewController");
    registerByName<MyKeybordViewController>("MyKeybordViewController");
    registerByName<ZSwipingCardController>("ZSwipingCardController");
    // This key starts with a lowercase z, as the class name does.
    registerByName<zTradingRecordController>("zTradingRecordController");
    registerByName<ZTradingDetailController>("ZTradingDetailController");
    registerByName<ZQueryBalanceController>("ZQueryBalanceController");

    // An approved balance inquiry ends on the balance screen.
    SaleUi::shared().pushBalance = [](const QString& cardNo, const QString& amount) {
        // With no navigation controller the balance result is dropped.
        auto* nav = AppDelegate::shared()->zNaviController();
        if (!nav)
            return;
        // The card number and amount are set before the push, so the screen has them when it
        // loads.
        auto* screen = new BalanceViewController;
        screen->setCardNo(cardNo);
        screen->setAmount(amount);
        nav->pushViewController(screen, true);
    };
    // After a sign-in that continues: a sale with the amount, or a balance
    // inquiry without one; the sign-in keeps the driver alive.
    SignProcess::setPurchaseStarter([](const QString& amount) -> std::shared_ptr<void> {
        // The process is started before it is returned. Returning it as shared_ptr<void> lets
        // SignProcess keep it alive without knowing its type.
        auto process = std::make_shared<PurchaseProcess>();
        process->setAmount(amount);
        process->start();
        return process;
    });
}

} // namespace sale
