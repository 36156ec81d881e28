// The walkthrough "backoffice": log in, the account hub, a trade query over a
// date range (two pages), a receipt page, a message, the help page, a password
// change (a wrong old password first), a second login and the logout from the
// settings, with the contact, web-site and about pages on the way.
#include "AppDelegate.h"
#include "AppSetup.h"
#include "DetailNewsViewController.h"
#include "FirstSheetViewController.h"
#include "ForgetPasswordVerificateViewController.h"
#include "GainNewPasswordViewController.h"
#include "Gestures.h"
#include "InquiryViewController.h"
#include "LoginController.h"
#include "LoginWalkthrough.h"
#include "ModifyPasswordController.h"
#include "MyAccountView.h"
#include "MyAccountViewController.h"
#include "NavigationController.h"
#include "NewsViewController.h"
#include "OptionViewController.h"
#include "PageView.h"
#include "PopupViewController.h"
#include "ContactOurController.h"
#include "RefreshList.h"
#include "TableView.h"
#include "Settings.h"
#include "Walkthrough.h"
#include "Window.h"
#include "ZUIAction.h"
#include "FilteredField.h"
#include "Clock.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace records {

namespace {
const QString kMobile = QStringLiteral("13800000000");
const QString kPassword = QStringLiteral("pass1234");
const QString kNewPassword = QStringLiteral("vita2026");

// Pictures of a screen in a later state than its first appearance (a loaded
// list, an open date panel), saved beside the walkthrough's own.
void extraShot(const QString& what)
{
    // The pictures are saved only when the program was started with "--shots <dir>" and a current
    // window exists; otherwise this function does nothing.
    const QStringList args = QCoreApplication::arguments();
    const int i = args.indexOf(QStringLiteral("--shots"));
    if (i < 0 || i + 1 >= args.size() || !Window::current())
        return;
    // Named after the walkthrough's last picture, so that they sort right after it.
    const QDir dir(args[i + 1]);
    int last = 0;
    // Only the walkthrough's own files match this pattern, which is digits, a dash, then a capital
    // letter. The extras use a lowercase letter after the dash, so they never raise the number
    // themselves.
    static const QRegularExpression own(QStringLiteral("^(\\d+)-[A-Z]"));
    for (const QString& f : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const auto m = own.match(f);
        if (m.hasMatch())
            last = qMax(last, m.captured(1).toInt());
    }
    // This counts the extras per number across calls. If the highest own picture is 7, the first
    // extra becomes "07-a-<what>.png" and the next one "07-b-<what>.png". With no own pictures yet
    // the number is 0, giving "00-a-…".
    static QHash<int, int> extras;
    const QChar letter = QLatin1Char(char('a' + extras[last]++));
    const QString file = dir.filePath(QStringLiteral("%1-%2-%3.png").arg(last, 2, 10, QLatin1Char('0')).arg(letter).arg(what));
    Window::current()->snapshot().save(file, "PNG");
    std::printf("%s (extra picture)\n", qPrintable(what));
}

// Runs `then` once `ready` holds (checked every 50 ms, up to 15 s), after a short settle.
void when(QObject* context, std::function<bool()> ready, std::function<void()> then, int tries = 300)
{
    // The condition is tested right away. Once it holds, `then` still waits 120 ms so that layout
    // and painting can catch up.
    if (ready()) {
        QTimer::singleShot(120, context, std::move(then));
        return;
    }
    // When the tries run out, `then` is dropped without any notice, and the walkthrough stays on
    // that screen.
    if (tries <= 0)
        return;
    // Each retry is a new single-shot timer bound to `context`, so if the context is destroyed the
    // polling stops. The lambdas are copied forward with one try fewer each time.
    QTimer::singleShot(50, context, [context, ready, then, tries] { when(context, ready, then, tries - 1); });
}

void type(QLineEdit* field, const QString& text)
{
    // A null field is skipped. Otherwise the text is cleared first so that typing replaces any
    // remembered value instead of adding to it.
    if (!field)
        return;
    field->clear();
    field->setFocus();
    pos::typeText(field, text);
}

void logIn(ViewController* vc, const QString& password)
{
    // The cast relies on the step's class name; the step is only registered for "LoginController".
    auto* screen = static_cast<LoginController*>(vc);
    // The QPointer lets the delayed lambda notice that the screen was destroyed during the 300 ms
    // wait.
    QPointer<LoginController> p(screen);
    // Let the remembered password fill in first, then type over it.
    QTimer::singleShot(300, screen, [p, password] {
        if (!p)
            return;
        type(p->userIdField(), kMobile);
        type(p->userPassField(), password);
        // Moving focus to the view ends the editing of the password field before the button is
        // tapped.
        p->view()->setFocus();
        pos::tap(p->loginButton());
    });
}

NavigationController* navOf(ViewController* vc) { return vc->navigationController(); }

// A web page screen: once its page has loaded, a picture of it, then back to the home.
std::function<void(ViewController*)> pageThenHome(const QString& shot)
{
    return [shot](ViewController* vc) {
        QPointer<ViewController> p(vc);
        // If there is no child named "webView", pv stays null, the condition never holds, and
        // `when` gives up after its tries.
        auto* page = vc->view()->findChild<PageView*>(QStringLiteral("webView"));
        QPointer<PageView> pv(page);
        when(vc, [pv] { return pv && pv->loadsFinished() > 0; }, [p, shot] {
            if (!p)
                return;
            extraShot(shot);
            // After the picture, the app returns to the root of the navigation stack, which is the
            // home screen the next step expects.
            navOf(p)->popToRootViewControllerAnimated(true);
        });
    };
}

void okBox(ViewController* vc)
{
    // Confirming after 400 ms lets the box finish appearing, so the extra picture or the user can
    // see it. The QPointer skips the tap if the box has already gone.
    auto* box = static_cast<PopupViewController*>(vc);
    QPointer<PopupViewController> p(box);
    QTimer::singleShot(400, box, [p] {
        if (p)
            p->okButtonAction();
    });
}
} // namespace

void registerBackofficeWalkthrough()
{
    pos::Scenario s;
    s.name = QStringLiteral("backoffice");
    s.description = QStringLiteral("log in, account hub, trade records over a date range (two pages), a receipt page, a message, "
                                   "help, password change (wrong then right old password), log in again, contact, web site, "
                                   "about, log out from the settings, reset the forgotten password by SMS code");
    s.length = 30;
    s.setup = app::startAfterGuide;
    // Wraps a home-screen action: it waits 200 ms, then runs the action only if the home screen
    // still exists.
    auto home = [](std::function<void(FirstSheetViewController*)> act) {
        return [act](ViewController* vc) {
            auto* h = static_cast<FirstSheetViewController*>(vc);
            QPointer<FirstSheetViewController> p(h);
            QTimer::singleShot(200, h, [p, act] {
                if (p)
                    act(p);
            });
        };
    };
    // Each entry pairs a screen's class name with what to do on it, in the order the screens are
    // expected to appear; a class can occur several times.
    s.steps = {
        {QStringLiteral("LoginController"), [](ViewController* vc) { logIn(vc, kPassword); }},
        {QStringLiteral("FirstSheetViewController"), home([](FirstSheetViewController* h) { h->userMessage(); })},
        {QStringLiteral("MyAccountViewController"),
         [](ViewController* vc) {
             auto* hub = static_cast<MyAccountViewController*>(vc);
             QPointer<MyAccountViewController> p(hub);
             when(hub,
                  [p] {
                      // The hub counts as loaded once the day's balance label no longer shows the
                      // placeholder ¥0.00. A balance that is really zero would therefore never
                      // count as loaded.
                      return p && p->accountView()->amount_blance_label()->text() != QStringLiteral("¥0.00");
                  },
                  [p] {
                      if (!p)
                          return;
                      extraShot(QStringLiteral("MyAccountViewController-summary"));
                      // Row 1 of the hub's table is what leads to the InquiryViewController step
                      // that follows.
                      p->tableViewDidSelectRow(1);
                  });
         }},
        {QStringLiteral("InquiryViewController"),
         [](ViewController* vc) {
             auto* q = static_cast<InquiryViewController*>(vc);
             QPointer<InquiryViewController> p(q);
             pos::tap(q->startTimeTextfield());
             // The start date is set 20 days before the clock's today; the end date below is set
             // to today itself.
             q->datePicker()->setSelectedDate(pos::Clock::instance().now().date().addDays(-20));
             QTimer::singleShot(300, q, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("InquiryViewController-date-panel"));
                 // okBtnAction confirms the date panel that was opened for the start field; the
                 // second call below confirms the one for the end field.
                 p->okBtnAction();
                 pos::tap(p->endTimeTextfield());
                 p->datePicker()->setSelectedDate(pos::Clock::instance().now().date());
                 p->okBtnAction();
                 pos::tap(p->enquiriesBtn());
                 // The first page counts as loaded at exactly 20 rows, with the list on screen;
                 // the picture is taken only then.
                 when(p, [p] { return p && p->listArray().size() == 20 && p->isListViewShown(); }, [p] {
                     if (!p)
                         return;
                     extraShot(QStringLiteral("InquiryViewController-page-1"));
                     // Scrolling to the very bottom is done before waiting for more than 20 rows,
                     // so that the second page arrives.
                     p->tableView()->verticalScrollBar()->setValue(p->tableView()->verticalScrollBar()->maximum());
                     when(p, [p] { return p && p->listArray().size() > 20; }, [p] {
                         if (!p)
                             return;
                         p->tableView()->verticalScrollBar()->setValue(p->tableView()->verticalScrollBar()->maximum());
                         QTimer::singleShot(200, p, [p] {
                             if (!p)
                                 return;
                             extraShot(QStringLiteral("InquiryViewController-page-2"));
                             // The receipt opened is the first row whose status is "2". If no row
                             // has that status, nothing is selected and the walkthrough does not
                             // reach the receipt step.
                             for (int i = 0; i < p->listArray().size(); ++i)
                                 if (p->listArray()[i].status() == QLatin1String("2")) {
                                     p->tableViewDidSelectRow(i);
                                     break;
                                 }
                         });
                     });
                 });
             });
         }},
        {QStringLiteral("InquirySuccessWebController"), pageThenHome(QStringLiteral("InquirySuccessWebController-loaded"))},
        {QStringLiteral("FirstSheetViewController"), home([](FirstSheetViewController* h) { h->rightItemAction(); })},
        {QStringLiteral("NewsViewController"),
         [](ViewController* vc) {
             auto* news = static_cast<NewsViewController*>(vc);
             QPointer<NewsViewController> p(news);
             when(news, [p] { return p && !p->messageArray().isEmpty(); }, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("NewsViewController-loaded"));
                 // Row 1 of the message list is opened once at least one message has arrived. This
                 // assumes the list holds a second row.
                 p->tableViewDidSelectRow(1);
             });
         }},
        {QStringLiteral("DetailNewsViewController"),
         [](ViewController* vc) {
             auto* d = static_cast<DetailNewsViewController*>(vc);
             QPointer<DetailNewsViewController> p(d);
             // The detail counts as loaded once lastPage is no longer empty; then the app pops
             // back to the list.
             when(d, [p] { return p && !p->lastPage().isEmpty(); }, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("DetailNewsViewController-loaded"));
                 navOf(p)->popViewControllerAnimated(true);
             });
         }},
        {QStringLiteral("NewsViewController"),
         [](ViewController* vc) {
             QPointer<ViewController> p(vc);
             // The list is shown again after reading, and that view is captured before returning
             // home.
             QTimer::singleShot(300, vc, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("NewsViewController-read"));
                 navOf(p)->popToRootViewControllerAnimated(true);
             });
         }},
        {QStringLiteral("FirstSheetViewController"), home([](FirstSheetViewController* h) { h->helpBtnAction(); })},
        {QStringLiteral("HelpViewController"), pageThenHome(QStringLiteral("HelpViewController-loaded"))},
        {QStringLiteral("FirstSheetViewController"), home([](FirstSheetViewController* h) { h->optionBtnAction(); })},
        {QStringLiteral("OptionViewController"), [](ViewController* vc) { static_cast<OptionViewController*>(vc)->changePassword(); }},
        {QStringLiteral("ModifyPasswordController"),
         [](ViewController* vc) {
             auto* m = static_cast<ModifyPasswordController*>(vc);
             // The wrong old password comes first, so the next step is the error box. Both new
             // fields are already filled in, so only the old password causes the refusal.
             type(m->oldPassField(), QStringLiteral("wrongpass"));
             type(m->newPassField(), kNewPassword);
             type(m->newPassAgainField(), kNewPassword);
             // Taking focus away ends editing of the last field before the button is tapped.
             m->view()->setFocus();
             QPointer<ModifyPasswordController> p(m);
             QTimer::singleShot(200, m, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("ModifyPasswordController-filled"));
                 pos::tap(p->nextButton());
             });
         }},
        {QStringLiteral("PopupViewController"), okBox}, // "旧密码输入错误"
        {QStringLiteral("ModifyPasswordController"),
         [](ViewController* vc) {
             auto* m = static_cast<ModifyPasswordController*>(vc);
             // The second attempt uses the current password, so the change succeeds and, as the
             // following box notes, the session ends.
             type(m->oldPassField(), kPassword);
             type(m->newPassField(), kNewPassword);
             type(m->newPassAgainField(), kNewPassword);
             m->view()->setFocus();
             QPointer<ModifyPasswordController> p(m);
             QTimer::singleShot(200, m, [p] {
                 if (p)
                     pos::tap(p->nextButton());
             });
         }},
        {QStringLiteral("PopupViewController"), okBox}, // "密码修改成功": logged out
        {QStringLiteral("LoginController"), [](ViewController* vc) { logIn(vc, kNewPassword); }},
        {QStringLiteral("FirstSheetViewController"), home([](FirstSheetViewController* h) { h->optionBtnAction(); })},
        {QStringLiteral("OptionViewController"), [](ViewController* vc) { static_cast<OptionViewController*>(vc)->contactBtnAction(); }},
        {QStringLiteral("ContactOurController"),
         [](ViewController* vc) {
             QPointer<ViewController> p(vc);
             QTimer::singleShot(300, vc, [p] {
                 if (p)
                     static_cast<ContactOurController*>(p.data())->webBtnAction();
             });
         }},
        {QStringLiteral("GovernmentWebController"),
         [](ViewController* vc) {
             QPointer<ViewController> p(vc);
             auto* page = vc->view()->findChild<PageView*>(QStringLiteral("webView"));
             QPointer<PageView> pv(page);
             when(vc, [pv] { return pv && pv->loadsFinished() > 0; }, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("GovernmentWebController-loaded"));
                 auto* nav = navOf(p);
                 // The app goes back to the second controller in the stack, which the next step
                 // expects to be the settings screen. value(1) gives null if the stack holds fewer
                 // than two.
                 nav->popToViewController(nav->viewControllers().value(1), true);
             });
         }},
        {QStringLiteral("OptionViewController"), [](ViewController* vc) { static_cast<OptionViewController*>(vc)->aboutOurBtnAction(); }},
        {QStringLiteral("VersionController"),
         [](ViewController* vc) {
             QPointer<ViewController> p(vc);
             QTimer::singleShot(300, vc, [p] {
                 // The about screen is only shown; after 300 ms the app pops back to the settings.
                 if (p)
                     navOf(p)->popViewControllerAnimated(true);
             });
         }},
        {QStringLiteral("OptionViewController"), [](ViewController* vc) { static_cast<OptionViewController*>(vc)->outLogin(); }},
        {QStringLiteral("PopupViewController"), okBox}, // "是否退出登录?"
        // The forgotten password: the SMS code, then the old password again.
        {QStringLiteral("LoginController"),
         [](ViewController* vc) {
             QPointer<ViewController> p(vc);
             QTimer::singleShot(300, vc, [p] {
                 if (p)
                     static_cast<LoginController*>(p.data())->forgetPasswordButtonAction();
             });
         }},
        {QStringLiteral("ForgetPasswordVerificateViewController"),
         [](ViewController* vc) {
             auto* f = static_cast<ForgetPasswordVerificateViewController*>(vc);
             // The login mobile is typed before the code is requested, and focus leaves the field
             // first so its editing ends.
             type(f->telTextfield(), kMobile);
             f->view()->setFocus();
             f->verificationButtonAction();
             QPointer<ForgetPasswordVerificateViewController> p(f);
             // A HUD count of zero is taken to mean the code request has finished; only then is
             // the code entered.
             when(f, [p] { return p && ZUIAction::hudCount() == 0; }, [p] {
                 if (!p)
                     return;
                 type(p->verificationTextfield(), QStringLiteral("123456"));
                 p->view()->setFocus();
                 QTimer::singleShot(300, p, [p] {
                     if (!p)
                         return;
                     extraShot(QStringLiteral("ForgetPasswordVerificateViewController-countdown"));
                     p->nextButtonAciton();
                 });
             });
         }},
        {QStringLiteral("GainNewPasswordViewController"),
         [](ViewController* vc) {
             auto* g = static_cast<GainNewPasswordViewController*>(vc);
             // The password is reset to the original one, so the next run of this walkthrough can
             // log in with kPassword again.
             type(g->passwordTextfield(), kPassword);
             type(g->againTextfield(), kPassword);
             g->view()->setFocus();
             QPointer<GainNewPasswordViewController> p(g);
             QTimer::singleShot(300, g, [p] {
                 if (!p)
                     return;
                 extraShot(QStringLiteral("GainNewPasswordViewController-filled"));
                 p->nextButtonAction();
             });
         }},
        {QStringLiteral("PopupViewController"), okBox}, // "密码修改成功"
        {QStringLiteral("LoginController"), nullptr},
    };
    // The scenario is handed over by value after all its fields are set; later changes to `s`
    // would have no effect.
    pos::Walkthrough::add(s);
}

} // namespace records
