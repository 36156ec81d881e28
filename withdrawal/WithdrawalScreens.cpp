/*
 * Registers each withdrawal screen's factory under its class name with ScreenRegistry, then adds
 * the "withdrawal" walkthrough scenario. The scenario's steps are keyed by the class name of the
 * screen they act on. Each step gets the screen as a ViewController and casts it to that class. It
 * then waits through pos::whenReady until the data it needs has arrived, takes a snapshot and taps
 * on to the next screen. registerScreens ends by calling registerWalkthrough, so one call sets up
 * both.
 */
#include "WithdrawalScreens.h"
#include "AmountTextField.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "ApplyFinancialSuccessViewController.h"
#include "ApplyFinancialWithdrawal.h"
#include "FirstSheetViewController.h"
#include "Gestures.h"
#include "LoginController.h"
#include "LoginWalkthrough.h"
#include "MyAccountView.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SettlementMessageCell.h"
#include "TableView.h"
#include "Walkthrough.h"
#include "WithdrawStepTwoViewController.h"
#include "Withdraw_ST_ViewController.h"
#include "ModifyBankCardViewController.h"
#include "ClearingFormViewController.h"
#include "WithdrawalTabScreens.h"
#include "TariffViewController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace withdrawal {

// Each factory lambda builds a fresh instance whenever the registry is asked for that name.
// Several of the names registered here are the same strings the walkthrough steps below use as
// their keys.
void registerScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("Withdraw_ST_ViewController"), [] { return new Withdraw_ST_ViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ApplyFinancialWithdrawal"), [] { return new ApplyFinancialWithdrawal; });
    ScreenRegistry::registerScreen(QStringLiteral("ApplyFinancialSuccessViewController"),
                                   [] { return new ApplyFinancialSuccessViewController; });
    // The electronic receipt's D0 button opens it by name.
    ScreenRegistry::registerScreen(QStringLiteral("WithdrawStepTwoViewController"),
                                   [] { return new WithdrawStepTwoViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("WithdrawStepThreeViewController"),
                                   [] { return new WithdrawStepThreeViewController; });
    // Screens no other screen opens; reachable by name.
    ScreenRegistry::registerScreen(QStringLiteral("TariffViewController"), [] { return new TariffViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ModifyBankCardViewController"),
                                   [] { return new ModifyBankCardViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ClearingFormViewController"), [] { return new ClearingFormViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("WithDrawViewController"), [] { return new WithDrawViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("WithdrawController"), [] { return new WithdrawController; });
    registerWalkthrough();
}

namespace {
const QString kDemoMobile = QStringLiteral("13800000000");
const QString kDemoPassword = QStringLiteral("pass1234");

// Delivers a Return key press straight to the field through QApplication::sendEvent:
// synchronously, and with no matching release. The amount step uses it after retyping, then waits
// for the fee row to change.
void pressReturn(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}
} // namespace

void registerWalkthrough()
{
    pos::Scenario s;
    s.name = QStringLiteral("withdrawal");
    s.description = QStringLiteral("log in as %1, open D0理财提现, load the second page of records, apply for 12.5 "
                                   "with the quoted fee, submit, open the withdrawal query")
                        .arg(kDemoMobile);
    // Seven, the number of entries in steps below.
    s.length = 7;
    s.setup = app::startFirstLaunch;
    s.steps = {
        {QStringLiteral("GuideViewController"), app::walkThroughGuide},
        {QStringLiteral("LoginController"), app::logInAs(kDemoMobile, kDemoPassword)},
        {QStringLiteral("FirstSheetViewController"),
         [](ViewController* vc) {
             auto* home = static_cast<FirstSheetViewController*>(vc);
             // QList::value(1) picks the second home tile and yields a null pointer instead of
             // failing when there are fewer than two.
             pos::tap(home->tiles().value(1));
         }},
        {QStringLiteral("Withdraw_ST_ViewController"),
         [](ViewController* vc) {
             auto* d0 = static_cast<Withdraw_ST_ViewController*>(vc);
             // Waits for at least 20 rows, one full page (kPageSize), before the first snapshot.
             // firstPage remembers that count, so the inner wait passes only once more rows have
             // arrived after the scroll to the bottom.
             pos::whenReady(d0, [d0] { return d0->listArray().size() >= 20; }, [d0] {
                 pos::Walkthrough::snapshot();
                 const int firstPage = int(d0->listArray().size());
                 d0->tableView()->scrollToBottom();
                 pos::whenReady(d0, [d0, firstPage] { return d0->listArray().size() > firstPage; }, [d0] {
                     d0->tableView()->scrollToBottom();
                     pos::Walkthrough::snapshot();
                     // Tapped only after the second page is in and pictured.
                     pos::tap(d0->nextButton());
                 });
             });
         }},
        {QStringLiteral("ApplyFinancialWithdrawal"),
         [](ViewController* vc) {
             auto* apply = static_cast<ApplyFinancialWithdrawal*>(vc);
             // Both the balance and the account's available amount must be read before typing;
             // checked earlier, any amount would meet the NothingAvailable case of an unread
             // withdrawable amount.
             pos::whenReady(apply, [apply] { return !apply->balance().isEmpty() && !apply->acountModel().availableAmount.isEmpty(); },
                  [apply] {
                      // 12.5 has one decimal, so it passes the amount pattern, and completeAmount
                      // would make it 12.50.
                      pos::retypeText(apply->inputValueLabel(), QStringLiteral("12.5"));
                      pressReturn(apply->inputValueLabel());
                      // Goes on only when the fee row no longer reads ¥0.00, that is, once a
                      // quoted fee is shown.
                      pos::whenReady(apply, [apply] { return apply->model6().rightLabelText != QLatin1String("¥0.00"); }, [apply] {
                          // The fee row and the button in sight.
                          apply->backScrollView()->ensureWidgetVisible(apply->submitButton(), 0, 16);
                          pos::Walkthrough::snapshot();
                          pos::tap(apply->submitButton());
                      });
                  });
         }},
        {QStringLiteral("ApplyFinancialSuccessViewController"),
         [](ViewController* vc) {
             auto* done = static_cast<ApplyFinancialSuccessViewController*>(vc);
             // The record query replaces the withdrawal screens and is pictured when it appears.
             pos::whenReady(done, [done] { return !done->summary().valueLabel->text().isEmpty(); }, [done] {
                 pos::Walkthrough::snapshot();
                 pos::tap(done->submitButton());
             });
         }},
        // The record query.
        {QStringLiteral("InquiryViewController"), nullptr},
    };
    // Every field of s is set before the scenario is added.
    pos::Walkthrough::add(s);
}

} // namespace withdrawal
