/*
 * Defines the "wizard" walkthrough scenario, which drives the onboarding wizard's screens
 * automatically. Setup fills the shared merchant profile and opens a fresh window, with the start
 * screen as the root of its own stack. The shared record carries only the mobile number at that
 * point. Each entry in steps names the class expected on top next, and its action fills that
 * screen and taps onward so the next entry's screen appears. Multi-stage screens chain
 * pos::whenReady calls, each waiting on a condition before acting. The helpers in the anonymous
 * namespace do the longer work: photographing every slot, drawing a signature and picking dropdown
 * rows.
 */
#include "WizardWalkthrough.h"
#include "AlbumPickerViewController.h"
#include "AppDelegate.h"
#include "AppSetup.h"
#include "CitySelectViewController.h"
#include "DefaultMessage.h"
#include "DropdownListView.h"
#include "Gestures.h"
#include "IdentitySteps.h"
#include "ImagePickerController.h"
#include "ImagePickerViewController.h"
#include "IndustryViewController.h"
#include "InterviewOneViewController.h"
#include "InterviewStepEightViewController.h"
#include "InterviewStepSixViewController.h"
#include "InterviewThreeViewController.h"
#include "InterviewTwoViewController.h"
#include "InterviewViewController.h"
#include "NavigationController.h"
#include "RegisterModel.h"
#include "ShopperinformModel.h"
#include "SignNavController.h"
#include "Walkthrough.h"
#include "Window.h"
#include "WizardViews.h"
#include "ZAlertView.h"
#include "ZSignView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>

namespace wizard {

namespace {
// An invited merchant of the simulated back end, not yet registered.
const QString kInvitedMobile = QStringLiteral("13800000009");

// The profile and figures the alternative login leaves behind for an invited merchant.
void fillMerchant()
{
    // Starts from reset defaults, so only the figures set below differ from them.
    resetValueOfDefaultMessage();
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    dm->setPersonal_credit(QStringLiteral("20000"));
    dm->setPersonal_month(QStringLiteral("100000"));
    dm->setShopper_credit(QStringLiteral("50000"));
    dm->setShopper_month(QStringLiteral("500000"));
    auto p = std::make_unique<ShopperinformModel>();
    p->setOpenT0(QStringLiteral("0"));
    p->setT0Fee(QStringLiteral("0.005"));
    p->setShopperLimit(QStringLiteral("50000"));
    p->setScompany(QStringLiteral("远川代理服务有限公司"));
    p->setAgentid(QStringLiteral("A0001"));
    p->setT0Type(QStringLiteral("1"));
    p->setT1Type(QStringLiteral("1"));
    p->setT0additionfee(QStringLiteral("0"));
    p->setT0topamount(QStringLiteral("50000"));
    p->setT0minamount(QStringLiteral("100"));
    p->setT0maxamount(QStringLiteral("20000"));
    p->setT0fixedamount(QStringLiteral("2"));
    p->setT1fee(QStringLiteral("0.0078"));
    p->setT1topamount(QStringLiteral("20"));
    p->setCardType(QStringLiteral("0"));
    p->setFeelist(QJsonArray{QJsonObject{{QStringLiteral("FEE"), QStringLiteral("0.0078")},
                                         {QStringLiteral("TOP_AMOUNT"), QStringLiteral("20")}}});
    dm->setShopperinform(std::move(p));
}

// The running app never opens the wizard: the walkthrough stands where the
// alternative login would, with the start screen as the root of its own stack.
void startWizard()
{
    app::useScratchSettings(false);
    fillMerchant();
    // The static keeps the last walkthrough window. Rerunning setup deletes it before making a new
    // one, and on the first run it deletes null, which does nothing.
    static Window* window = nullptr;
    delete window;
    window = new Window;
    auto* start = new InterviewViewController;
    // A new record for each run, carrying only the mobile number. Every later step receives this
    // same record through the pushes.
    auto record = std::make_shared<RegisterModel>();
    record->setTel(kInvitedMobile);
    start->setRegisterModel(record);
    window->setRootViewController(new SignNavController(start));
    window->makeKeyAndVisible();
}

// What the screen's stack presents (a screen in a stack presents through it).
ViewController* presented(ViewController* screen)
{
    // A screen inside a stack presents through its navigation controller, so the stack is asked; a
    // screen with no stack is asked itself. Null means nothing is presented.
    ViewController* host = screen->navigationController() ? static_cast<ViewController*>(screen->navigationController()) : screen;
    return host->presentedViewController();
}

// Takes a photograph for every free slot through the sheet and the camera, then runs `done`.
void photograph(ImagePickerViewController* step, std::function<void()> done)
{
    // Recursion ends once there are as many images as titles. With six titles and no images, slots
    // 0 to 5 are each filled in turn, and done then runs.
    if (step->imagesArray().size() >= step->allTitleArray().size()) {
        done();
        return;
    }
    // The next free slot is the current image count, as slots fill in order.
    step->didSelectItem(int(step->imagesArray().size()));
    pos::whenReady(step,
                   [step] {
                       auto* sheet = qobject_cast<ZAlertController*>(presented(step));
                       return sheet && sheet->isAppeared();
                   },
                   [step, done] {
                       // Snapshots the sheet on the first photograph only.
                       if (step->imagesArray().isEmpty())
                           pos::Walkthrough::snapshot();
                       auto* sheet = static_cast<ZAlertController*>(presented(step));
                       // The sheet's first button leads to the picker, which the next wait expects
                       // to appear.
                       sheet->buttonAtIndex(0)->click();
                       pos::whenReady(step, [step] { return step->picker() && step->picker()->isAppeared(); }, [step, done] {
                           step->picker()->takePicture();
                           // Waits until the picker has gone, so the next slot is not selected
                           // while it is still presented.
                           pos::whenReady(step, [step] { return !presented(step); },
                                          [step, done] { photograph(step, done); });
                       });
                   });
}

void drawSignature(ZSignView* pad)
{
    // Three strokes in the pad's coordinates. Each begins at its first point, moves through the
    // rest and ends. For example, the second stroke begins at (210,100), moves to (260,100) and
    // (230,170), then ends.
    const QList<QList<QPointF>> strokes = {
        {{60, 150}, {90, 90}, {120, 160}, {150, 80}, {180, 150}},
        {{210, 100}, {260, 100}, {230, 170}},
        {{300, 90}, {310, 170}, {360, 120}, {420, 150}, {470, 110}},
    };
    for (const auto& stroke : strokes) {
        pad->touchesBegan({stroke.first()});
        for (int i = 1; i < stroke.size(); ++i)
            pad->touchesMoved({stroke.at(i)});
        pad->touchesEnded();
    }
    // Repaints the pad, so the strokes show in the next snapshot.
    pad->update();
}

void pickRow(InterviewStepEightViewController* s, WizardTextField* field, int row)
{
    // Opens the dropdown through the same delegate call that a tap makes. When no dropdown
    // appears, no row is picked.
    s->textFieldShouldBeginEditing(field);
    if (DropdownListView* list = s->dropdownView())
        list->didSelectRow(row);
}
} // namespace

void registerWalkthrough()
{
    // Builds the scenario and adds it to the walkthroughs.
    pos::Scenario s;
    s.name = QStringLiteral("wizard");
    s.description = QStringLiteral("the face-sign wizard, which the running app never opens, for the invited merchant %1 as an "
                                   "individual: profile, agreement, signature, identity, six photographs (the viewer and the album "
                                   "picker), industry, bill information with the city picker, settlement account, 注册成功, "
                                   "then the remark screen")
                        .arg(kInvitedMobile);
    s.length = 0; // not the demo's default: a walk through dormant screens
    s.setup = startWizard;
    // Entries run in the order of the way through; a class may appear more than once, as the bill
    // information and start screens do, when the flow revisits it.
    s.steps = {
        {QStringLiteral("InterviewViewController"),
         [](ViewController* vc) { static_cast<InterviewViewController*>(vc)->tableViewDidSelectRow(0); }},
        {QStringLiteral("InterviewOneViewController"),
         [](ViewController* vc) { pos::tap(static_cast<InterviewOneViewController*>(vc)->nextButton()); }},
        {QStringLiteral("InterviewTwoViewController"),
         [](ViewController* vc) {
             auto* agreement = static_cast<InterviewTwoViewController*>(vc);
             QScrollBar* bar = agreement->webView()->verticalScrollBar();
             // Scrolls to halfway first; the bottom is reached only in a later callback, after the
             // agree button is tapped.
             bar->setValue(bar->maximum() / 2);
             pos::whenReady(agreement, [] { return true; }, [agreement, bar] {
                 bar->setValue(bar->maximum());
                 pos::tap(agreement->agreeButton());
                 // Next is tapped only once the agreement reports agreement, so the continuation
                 // has something to follow.
                 pos::whenReady(agreement, [agreement] { return agreement->isAgreeMent() == 1; }, [agreement] {
                     pos::Walkthrough::snapshot();
                     pos::tap(agreement->nextButton());
                 });
             });
         }},
        {QStringLiteral("InterviewThreeViewController"),
         [](ViewController* vc) {
             auto* sign = static_cast<InterviewThreeViewController*>(vc);
             // The signature is drawn before the snapshot and the save. Saving hands the signature
             // to the continuation, which pushes the identity step.
             drawSignature(sign->signatureView());
             pos::whenReady(sign, [] { return true; }, [sign] {
                 pos::Walkthrough::snapshot();
                 pos::tap(sign->saveButton());
             });
         }},
        {QStringLiteral("IndividualViewController"),
         [](ViewController* vc) {
             auto* id = static_cast<IndividualViewController*>(vc);
             // Text is set directly, bypassing the field's editing callbacks, before the snapshot
             // and the tap on next.
             id->nameTextField()->setText(QStringLiteral("李云川"));
             id->IDTextField()->setText(QStringLiteral("990101199001010044"));
             pos::whenReady(id, [] { return true; }, [id] {
                 pos::Walkthrough::snapshot();
                 pos::tap(id->nextButton());
             });
         }},
        {QStringLiteral("ImagePickerViewController"),
         [](ViewController* vc) {
             auto* step = static_cast<ImagePickerViewController*>(vc);
             // Once every slot holds a photograph, the viewer and the album picker are shown in
             // turn, and then the step is left through the footer.
             photograph(step, [step] {
                 pos::Walkthrough::snapshot();
                 // A photograph in the viewer, closed again with 取消.
                 step->didSelectItem(2);
                 pos::Walkthrough::snapshot();
                 step->cancelButtonAction();
                 // The album picker, which no screen opens: two photographs from two albums, then 取消.
                 auto* album = AlbumPickerViewController::initWithNumber(3);
                 album->showInViewContrller(step, 0, step);
                 // Waits for more than one album, since didSelectAlbum(1) below needs a second
                 // album.
                 pos::whenReady(step, [album] { return album->isAppeared() && album->tableData().size() > 1; }, [step, album] {
                     album->didSelectItem(2);
                     album->didSelectItem(4);
                     pos::Walkthrough::snapshot();
                     // Opens the album list; the next wait is for it to show, and the one after
                     // for it to close again once an album is chosen.
                     album->showTableView();
                     pos::whenReady(step, [album] { return album->isShowTable(); }, [step, album] {
                         pos::Walkthrough::snapshot();
                         album->didSelectAlbum(1);
                         pos::whenReady(step, [album] { return !album->isShowTable(); }, [step, album] {
                             album->didSelectItem(1);
                             pos::Walkthrough::snapshot();
                             album->hide();
                             // The footer's button is tapped only after the album picker has gone
                             // from the stack's presentation.
                             pos::whenReady(step, [step] { return !presented(step); },
                                            [step] { pos::tap(step->footer()->callBackButton()); });
                         });
                     });
                 });
             });
         },
         90},
        {QStringLiteral("IndustryViewController"),
         [](ViewController* vc) { static_cast<IndustryViewController*>(vc)->didSelectRow(5); }},
        {QStringLiteral("InterviewStepSixViewController"),
         [](ViewController* vc) {
             auto* bill = static_cast<InterviewStepSixViewController*>(vc);
             pos::whenReady(bill, [bill] { return bill->loaded(); }, [bill] {
                 // While the city label still shows the prompt, the label is tapped to open the
                 // city picker, and this visit fills nothing. The second bill information entry
                 // fills the fields after the picker returns.
                 if (bill->oneLabel()->text() == InterviewStepSixViewController::kCityPrompt) {
                     pos::Walkthrough::snapshot();
                     pos::tap(bill->oneLabel());
                     return;
                 }
                 bill->twoTextField()->setText(QStringLiteral("白沙市滨河路18号"));
                 bill->threeTextField()->setText(QStringLiteral("云川百货"));
                 pos::Walkthrough::snapshot();
                 pos::tap(bill->nextButton());
             });
         }},
        {QStringLiteral("CitySelectViewController"),
         [](ViewController* vc) { static_cast<CitySelectViewController*>(vc)->didSelectRow(0, 0); }},
        {QStringLiteral("InterviewStepSixViewController"),
         [](ViewController* vc) {
             // The revisit after the city picker: the address and shop name are filled, and the
             // step moves on.
             auto* bill = static_cast<InterviewStepSixViewController*>(vc);
             bill->twoTextField()->setText(QStringLiteral("白沙市滨河路18号"));
             bill->threeTextField()->setText(QStringLiteral("云川百货"));
             pos::whenReady(bill, [] { return true; }, [bill] {
                 pos::Walkthrough::snapshot();
                 pos::tap(bill->nextButton());
             });
         }},
        {QStringLiteral("InterviewStepEightViewController"),
         [](ViewController* vc) {
             auto* s = static_cast<InterviewStepEightViewController*>(vc);
             // Characters are inserted one at a time, as typing would, rather than set as a whole.
             for (QChar c : QStringLiteral("9901011234567890123"))
                 s->cardNumberTextField()->insertText(QString(c));
             // Ends editing, so the field's end callback runs once for the card number.
             s->cardNumberTextField()->endEditing();
             // The bank, then the province, are picked before the city dropdown is opened, so the
             // city list comes after the province choice.
             pickRow(s, s->bankNameTextField(), 0);
             pickRow(s, s->provinceTextField(), 0);
             s->textFieldShouldBeginEditing(s->cityTextField());
             pos::whenReady(s, [] { return true; }, [s] {
                 pos::Walkthrough::snapshot();
                 // The city dropdown was left open for the snapshot above; its first row is picked
                 // only afterwards.
                 if (DropdownListView* list = s->dropdownView())
                     list->didSelectRow(0);
                 s->subbranchNameTextField()->setText(QStringLiteral("远川银行白沙滨河支行"));
                 pos::whenReady(s, [] { return true; }, [s] {
                     pos::Walkthrough::snapshot();
                     pos::tap(s->nextButton());
                 });
             });
         }},
        // "注册成功": its button takes the stack back to the start.
        {QStringLiteral("ZAlertController"),
         [](ViewController* vc) { pos::tap(static_cast<ZAlertController*>(vc)->buttonAtIndex(0)); }},
        // Back at the start. The remark screen, which no step opens, last.
        {QStringLiteral("InterviewViewController"),
         [](ViewController* vc) {
             // The remark screen is pushed directly, since no wizard step opens it.
             if (NavigationController* nav = vc->navigationController())
                 nav->pushViewController(new InterviewStepNineViewController, true);
         }},
        {QStringLiteral("InterviewStepNineViewController"), nullptr},
    };
    // The scenario becomes available under its name "wizard".
    pos::Walkthrough::add(s);
}

} // namespace wizard
