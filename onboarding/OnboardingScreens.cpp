/*
 * Registers the onboarding screens with ScreenRegistry and defines the "registration" walkthrough,
 * which drives a first login from the guide to the under-review screen. Each step names a screen
 * class and gets that screen as a ViewController to cast. The registration form is named twice:
 * once to fill the personal fields and open the bank list, and again after the branch is chosen.
 * Within a step, later actions are chained through pos::whenReady behind conditions such as loaded
 * data or an appeared picker. photograph walks the photograph slots recursively.
 */
#include "OnboardingScreens.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "BankListViewController.h"
#include "DropdownListView.h"
#include "Gestures.h"
#include "ImagePickerController.h"
#include "InterviewTwoViewController.h"
#include "LoginController.h"
#include "LoginWalkthrough.h"
#include "PopupViewController.h"
#include "RegisterPhaseTwoViewController.h"
#include "RegistrationFormViews.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignViewController.h"
#include "SubbranchViewController.h"
#include "Walkthrough.h"
#include "WizardFlow.h"
#include "ZSignView.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

namespace onboarding {

void registerScreens()
{
    // Each factory creates a new controller, keyed by the class name that the walkthrough steps
    // also use.
    ScreenRegistry::registerScreen(QStringLiteral("InterviewTwoViewController"), [] { return new InterviewTwoViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("RegisterPhaseTwoViewController"), [] { return new RegisterPhaseTwoViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("SignViewController"), [] { return new SignViewController; });
    wizard::registerScreens();
    registerWalkthrough();
    registerReviewScreens();
}

namespace {
const QString kDemoMobile = QStringLiteral("13800000001");
const QString kDemoPassword = QStringLiteral("pass1234");

// Opens a drop-down of the registration form and picks a row.
void pick(RegisterPhaseTwoViewController* reg, QLineEdit* field, int row)
{
    // Asking the form to begin editing the field is what brings up the drop-down it keeps in
    // dropdownView(). The row is picked only when a drop-down is shown.
    reg->textFieldShouldBeginEditing(field);
    if (DropdownListView* list = reg->dropdownView())
        list->didSelectRow(row);
}

void scrollTo(RegisterPhaseTwoViewController* reg, QWidget* w)
{
    // Scrolls the form's collection view so the widget shows with a 10-point vertical margin.
    reg->collectionView()->ensureWidgetVisible(w, 0, 10);
}

// Takes a photograph for each slot from `row` on, one after the other, then runs `done`.
void photograph(RegisterPhaseTwoViewController* reg, int row, std::function<void()> done)
{
    // Past the last slot the recursion stops and done runs. For 6 slots starting at row 0, rows 0
    // to 5 are photographed and then done runs.
    if (row >= reg->numberCell()) {
        done();
        return;
    }
    scrollTo(reg, reg->cells().value(row));
    reg->didSelectItem(row);
    // The picture is taken only after the picker has appeared. The next row starts only once the
    // form has no presented controller, so one slot's picker is gone before the next slot is
    // selected.
    pos::whenReady(reg, [reg] { return reg->picker() && reg->picker()->isAppeared(); }, [reg, row, done] {
        reg->picker()->takePicture();
        pos::whenReady(reg, [reg] { return !reg->presentedViewController(); }, [reg, row, done] { photograph(reg, row + 1, done); });
    });
}
} // namespace

void registerWalkthrough()
{
    pos::Scenario s;
    s.name = QStringLiteral("registration");
    s.description = QStringLiteral("log in as %1 (registration not done), agree, 立即前往, fill the form, pick bank, "
                                   "branch and region, photograph every slot as an individual and an enterprise, 下一步, sign, 完 成, "
                                   "under review")
                        .arg(kDemoMobile);
    s.length = 11;
    s.setup = app::startFirstLaunch;
    // Each step pairs a screen's class name with the action run on it. The static_cast in each
    // action relies on that name matching the class.
    s.steps = {
        {QStringLiteral("GuideViewController"), app::walkThroughGuide},
        {QStringLiteral("LoginController"), app::logInAs(kDemoMobile, kDemoPassword)},
        // The agreement: read to the end, ticked, continued.
        {QStringLiteral("InterviewTwoViewController"),
         [](ViewController* vc) {
             // The bar stops halfway first so the snapshot shows the page before its end. It then
             // moves to the maximum so the page counts as read before the box is tapped. "下一步" is
             // tapped only once isAgreeMent() reports 1, that is, ticked.
             auto* agreement = static_cast<InterviewTwoViewController*>(vc);
             QScrollBar* bar = agreement->webView()->verticalScrollBar();
             bar->setValue(bar->maximum() / 2);
             pos::whenReady(agreement, [] { return true; }, [agreement, bar] {
                 pos::Walkthrough::snapshot();
                 bar->setValue(bar->maximum());
                 pos::tap(agreement->agreeButton());
                 pos::whenReady(agreement, [agreement] { return agreement->isAgreeMent() == 1; }, [agreement] {
                     pos::Walkthrough::snapshot();
                     pos::tap(agreement->nextButton());
                 });
             });
         }},
        {QStringLiteral("PopupViewController"),
         [](ViewController* vc) { static_cast<PopupViewController*>(vc)->okButton()->click(); }},
        {QStringLiteral("RegisterPhaseTwoViewController"),
         [](ViewController* vc) {
             auto* reg = static_cast<RegisterPhaseTwoViewController*>(vc);
             // The form is filled only once its province list is non-empty.
             pos::whenReady(reg, [reg] { return !reg->provinceArray().isEmpty(); }, [reg] {
                 CollectionReusableViewForHeader* h = reg->header();
                 pos::retypeText(h->nameTextfield(), QStringLiteral("李云川"));
                 pos::retypeText(h->IDTextfield(), QStringLiteral("990101199001010028"));
                 pos::Walkthrough::snapshot();
                 pos::retypeText(h->bankCardTextfield(), QStringLiteral("9901011234567890123"));
                 // Focus leaves the card number before the bank-name field is entered; entering
                 // that field leads to the bank list screen of the next step.
                 h->bankCardTextfield()->clearFocus();
                 reg->textFieldShouldBeginEditing(h->bankNameTextfield());
             });
         }},
        {QStringLiteral("BankListViewController"),
         [](ViewController* vc) {
             auto* banks = static_cast<BankListViewController*>(vc);
             // Row 0 is picked once at least three banks are listed.
             pos::whenReady(banks, [banks] { return banks->bankArray().size() >= 3; }, [banks] {
                 pos::Walkthrough::snapshot();
                 banks->didSelectRow(0);
             });
         }},
        {QStringLiteral("SubbranchViewController"),
         [](ViewController* vc) {
             auto* sub = static_cast<SubbranchViewController*>(vc);
             // Province and city each take row 0 from the drop-down. The keyword is typed only
             // after the branch list is non-empty, and row 0 is picked once a drop-down is shown
             // again.
             sub->provinceFieldTouched();
             sub->dropdownView()->didSelectRow(0);
             sub->cityFieldTouched();
             pos::Walkthrough::snapshot();
             sub->dropdownView()->didSelectRow(0);
             pos::whenReady(sub, [sub] { return !sub->subbranchArray().isEmpty(); }, [sub] {
                 pos::retypeText(sub->subbranchKeywordsTextfield(), QStringLiteral("Riverside"));
                 pos::whenReady(sub, [sub] { return sub->dropdownView() != nullptr; }, [sub] {
                     pos::Walkthrough::snapshot();
                     sub->dropdownView()->didSelectRow(0);
                 });
             });
         }},
        {QStringLiteral("RegisterPhaseTwoViewController"),
         [](ViewController* vc) {
             auto* reg = static_cast<RegisterPhaseTwoViewController*>(vc);
             CollectionReusableViewForHeader* h = reg->header();
             pick(reg, h->provinceTextfield(), 0);
             pick(reg, h->cityTextfield(), 0);
             pos::retypeText(h->addressTextfield(), QStringLiteral("白沙市滨河路18号"));
             h->addressTextfield()->clearFocus();
             reg->textFieldShouldBeginEditing(h->industryTextfield());
             pos::Walkthrough::snapshot();
             // industryNames() lists the industry drop-down in the same order, so row 5 is "电子产品".
             reg->dropdownView()->didSelectRow(5);
             pos::Walkthrough::snapshot();
             // All slots are photographed first as an individual. After the switch to enterprise,
             // the merchant name and the licence number, photograph restarts at numberCell() - 1.
             // That is only the last slot, which photoSlots makes the licence.
             photograph(reg, 0, [reg, h] {
                 scrollTo(reg, reg->cells().last());
                 pos::Walkthrough::snapshot();
                 reg->enterpriseButtonAction();
                 pos::retypeText(h->merchantNameTextfield(), QStringLiteral("云川百货商行"));
                 pos::retypeText(h->licenseNoTextfield(), QStringLiteral("99010120160001234A"));
                 h->licenseNoTextfield()->clearFocus();
                 scrollTo(reg, h->licenseNoTextfield());
                 pos::Walkthrough::snapshot();
                 photograph(reg, reg->numberCell() - 1, [reg] {
                     reg->collectionView()->verticalScrollBar()->setValue(reg->collectionView()->verticalScrollBar()->maximum());
                     // "下一步" waits until the registration model has a current location.
                     pos::whenReady(reg, [reg] { return !reg->registerModel()->currentLocation().isEmpty(); }, [reg] {
                         pos::Walkthrough::snapshot();
                         reg->nextButtonAction();
                     });
                 });
             });
         }},
        // The signature: the fee terms, then the summary button, a signature, "完 成".
        {QStringLiteral("SignViewController"),
         [](ViewController* vc) {
             auto* sign = static_cast<SignViewController*>(vc);
             pos::whenReady(sign, [sign] { return !sign->messageButton()->isHidden(); }, [sign] {
                 pos::Walkthrough::snapshot();
                 ZSignView* pad = sign->signatureView();
                 // A stroke of nine points: the first begins the touch and the other eight, from
                 // mid(1), move it, then the touch ends. The save button is tapped after the next
                 // snapshot.
                 const QList<QPointF> stroke = {{140, 170}, {170, 120}, {200, 190}, {235, 110}, {265, 200},
                                                {300, 130}, {340, 175}, {380, 150}, {420, 160}};
                 pad->touchesBegan({stroke.first()});
                 pad->touchesMoved(stroke.mid(1));
                 pad->touchesEnded();
                 pos::whenReady(sign, [] { return true; }, [sign] {
                     pos::Walkthrough::snapshot();
                     pos::tap(sign->saveButton());
                 });
             });
         }},
        // Submitted: the under-review screen.
        {QStringLiteral("NowCheckingController"), nullptr},
    };
    // The under-review screen's step has no action, so the walk ends there.
    pos::Walkthrough::add(s);
    // The same walk under its short name.
    s.name = QStringLiteral("register");
    s.description = QStringLiteral("the walkthrough registration under a short name");
    s.length = 10;
    pos::Walkthrough::add(s);
}

} // namespace onboarding
