// The tab shell's settings table, its logout and the one-tile about grid;
// and that none of the screens no one opens is reachable from the home.
#include "RecordsFixture.h"
#include "RecordsSetup.h"
#include "TabShellSettings.h"
#include "ChangePasswordViewController.h"
#include "CollectionQueryViewController.h"
#include "ModifyPasswordController.h"
#include "FilteredField.h"
#include "LoginController.h"
#include <CredentialStore.h>
#include "VersionController.h"

#include <Devices.h>
#include <FirstSheetViewController.h>
#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <MyViewController.h>
#include <TabBarViewController.h>
#include <ScreenRegistry.h>
#include <WithdrawalScreens.h>
#include <ZAlertView.h>

#include <QPushButton>

namespace {
// JNSwiper subclass whose connection state is whatever the case sets in connected. It counts each
// disconnect call before handing it on to JNSwiper's own disconnect, and the logout cases read
// that count to tell whether logging out closed the reader.
class StandInReader : public JNSwiper {
public:
    StandInReader() : JNSwiper(0, QStringLiteral("StandInReader")) {}
    // Overridden so that the connection the screens see comes only from the connected field.
    bool isConnected() override { return connected; }
    void disconnect() override
    {
        // The count is raised before the base call, so it records the call whatever
        // JNSwiper::disconnect then does.
        ++disconnects;
        JNSwiper::disconnect();
    }
    bool connected = false;
    // Atomic, so the count stays consistent whichever thread calls disconnect; the cases read it
    // with load().
    std::atomic<int> disconnects{0};
};

// True only when a HUD exists and holds a label with exactly this text that is visible within it.
// With no HUD up it returns false, so a missing HUD and a HUD showing other text give the same
// answer.
bool hudSays(const QString& text)
{
    QWidget* hud = ZUIAction::hudView();
    if (!hud)
        return false;
    // isVisibleTo(hud) judges visibility relative to the HUD alone, so a label hidden inside the
    // HUD is skipped.
    for (QLabel* l : hud->findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(hud))
            return true;
    return false;
}
} // namespace

// Each case runs under a fresh logged-in session and a fresh reader, both built in init and
// dropped in cleanup. The simulator and the screen registries are set up once for all cases.
class TstTabShellSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<LoggedIn> in;
    // A new reader per case, so connected starts false and disconnects starts at 0.
    std::unique_ptr<StandInReader> reader;

    // The tab shell over the home stack, on its account tab; returns that tab's stack.
    NavigationController* accountTab(TabBarViewController** shell = nullptr)
    {
        // The shell is presented over the home stack without animation. Later cases rely on this
        // when they treat in->nav as the presenter of the shell.
        auto* tabs = new TabBarViewController;
        in->nav->presentViewController(tabs, false);
        // Index 2 both selects the account tab and fetches its stack. If that entry is not a
        // NavigationController, nav is null and only a warning is logged.
        tabs->setSelectedIndex(2);
        auto* nav = qobject_cast<NavigationController*>(tabs->viewControllers().value(2));
        // These waits only warn when they time out, so a slow tab lets the case go on and fail at
        // its own checks.
        if (!nav || !QTest::qWaitFor([nav] { return nav->topViewController()->isAppeared(); }, 5000))
            qWarning("the account tab did not appear");
        // Its balance request answered, so no busy indicator is left counted.
        if (!QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000))
            qWarning("the account tab's request stayed under way");
        // The shell pointer is an optional out-parameter for callers that inspect the tab bar.
        if (shell)
            *shell = tabs;
        return nav;
    }
    // Pushes without animation and waits up to 5 s for the screen to appear. It returns vc with
    // the type it was given, so callers keep the concrete screen type.
    template <class T> T* push(NavigationController* nav, T* vc)
    {
        nav->pushViewController(vc, false);
        if (!QTest::qWaitFor([vc] { return vc->isAppeared(); }, 5000))
            qWarning("screen did not appear");
        return vc;
    }
    // Writes the known old password under the login's password item and waits for the write's
    // callback. The callback's bool is ignored: only its arrival is awaited.
    void storePassword()
    {
        bool done = false;
        pos::CredentialStore::shared().write(LoginController::kPasswordItem, QStringLiteral("pass1234"), [&](bool) { done = true; });
        QTRY_VERIFY(done);
    }

private slots:
    void initTestCase()
    {
        // One environment serves every case; the simulator starts before any session is built.
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        // Records and withdrawal screens are registered once, which the dormant-screen case checks
        // through ScreenRegistry::has.
        records::registerRecords();
        withdrawal::registerScreens();
    }
    void init()
    {
        reader = std::make_unique<StandInReader>();
        StandInReader* r = reader.get();
        // The service is reset and told that swiper type 1 builds this reader. reloadSwiper(1)
        // makes it take the reader before the login, so the session sees it from the start.
        JNSwiperService::resetForTests();
        // The factory hands out the raw pointer; the reader member keeps ownership.
        JNSwiperService::registerSwiperType(1, [r] { return r; });
        JNSwiperService::sharedInstance()->reloadSwiper(1);
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        pos::SystemServices::clearOpenedUrls();
    }
    void cleanup()
    {
        // The order matters. The session goes first while the reader still exists, then the
        // service drops its factory, and only then is the reader freed, so no teardown step
        // reaches a freed reader.
        in.reset();
        JNSwiperService::resetForTests();
        reader.reset();
    }

    void three_rows_and_only_the_hotline_reacts()
    {
        auto* s = in->open(new SettingsViewController);
        QCOMPARE(s->title(), QStringLiteral("设置"));
        QCOMPARE(s->settingsTableView()->rowCount(), 3);
        auto* r0 = qobject_cast<SettingsS0R0TableViewCell*>(s->settingsTableView()->cellForRowAt(0));
        QVERIFY(r0);
        // Row 0 shows the merchant's name and the session's mobile number; row 1 starts with the
        // version prefix.
        QCOMPARE(r0->nameLabel()->text(), QStringLiteral("维塔便利店"));
        QCOMPARE(r0->contactLabel()->text(), LoggedIn::kMobile);
        auto* r1 = qobject_cast<SettingsS0R1TableViewCell*>(s->settingsTableView()->cellForRowAt(1));
        QVERIFY(r1 && r1->nameLabel()->text().startsWith(QStringLiteral("当前版本V")));
        in->saveSnapshot(QStringLiteral("SettingsViewController"));
        s->didSelectRow(0);
        s->didSelectRow(1);
        // The short wait gives any deferred presentation time to happen before the check that
        // neither the screen nor the home stack presented anything.
        QTest::qWait(50);
        QVERIFY(!s->presentedViewController() && !in->nav->presentedViewController());
        s->didSelectRow(2);
        ZAlertController* a = nullptr;
        // The assignment inside QTRY_VERIFY keeps the alert that was found, so its message and
        // buttons can be used after the wait.
        QTRY_VERIFY((a = qobject_cast<ZAlertController*>(in->window->topPresentedViewController())));
        QVERIFY(a->message().startsWith(QStringLiteral("是否拨打客服电话")));
        // Index 1 is the button that dials: the next check expects exactly one URL opened.
        a->buttonAtIndex(1)->click();
        QTRY_COMPARE(pos::SystemServices::openedUrls().size(), 1);
        QVERIFY(pos::SystemServices::openedUrls().first().startsWith(QStringLiteral("tel://")));
    }

    void logout_with_and_without_a_reader_data()
    {
        // Two rows: no reader, and a connected reader with a serial.
        QTest::addColumn<bool>("available");
        QTest::newRow("no reader") << false;
        QTest::newRow("reader connected") << true;
    }
    void logout_with_and_without_a_reader()
    {
        QFETCH(bool, available);
        reader->connected = available;
        // The connection state and serial change together; with no reader the serial is empty.
        reader->setCsn(available ? QStringLiteral("QDM0001") : QString());
        auto* s = in->open(new SettingsViewController);
        s->logoutButton()->click();
        // Logout is complete when the login screen no longer presents the session's stack;
        // clearing the shopper id can come later, hence the separate wait.
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        // The session ends with the shell.
        QTRY_VERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        // disconnect must be called exactly once when a reader is connected and never otherwise.
        // The success text in the HUD follows the same rule.
        QCOMPARE(reader->disconnects.load(), available ? 1 : 0);
        if (available)
            QTRY_VERIFY(hudSays(QStringLiteral("关闭成功")));
        else
            QVERIFY(!hudSays(QStringLiteral("关闭成功")));
        // The merchant key is cleared along with the shopper id.
        QVERIFY(DefaultMessage::shareDefaultMessage()->merchantKey().isEmpty());
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }

    void about_grid_opens_the_version_page()
    {
        auto* about = in->open(new AboutOurViewController);
        QCOMPARE(about->title(), QStringLiteral("关于我们"));
        in->saveSnapshot(QStringLiteral("AboutOurViewController"));
        about->versionButton()->click();
        QTRY_VERIFY(qobject_cast<VersionController*>(in->top()));
        // Only checks that a contactBtn built with a rectangle keeps that geometry; it has no link
        // to the about screen.
        contactBtn b(QRect(1, 2, 30, 40));
        QCOMPARE(b.geometry(), QRect(1, 2, 30, 40));
    }

    void password_change_checks_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        // Each row leaves one input wrong, and message is the text the box must show. The "no new"
        // row fills the repeat field, so only the empty new field is at fault. The "differ" row
        // expects the same text as "no again".
        QTest::newRow("no old") << "" << "newpass1" << "newpass1" << "请输入密码";
        QTest::newRow("wrong old") << "wrong99" << "newpass1" << "newpass1" << "密码输入错误";
        QTest::newRow("no new") << "pass1234" << "" << "x" << "请输入新密码";
        QTest::newRow("no again") << "pass1234" << "newpass1" << "" << "请再次输入新密码";
        QTest::newRow("differ") << "pass1234" << "newpass1" << "newpass2" << "请再次输入新密码";
    }
    void password_change_checks()
    {
        QFETCH(QString, old);
        QFETCH(QString, pass);
        QFETCH(QString, again);
        QFETCH(QString, message);
        bool done = false;
        // The stored old password is pass1234; the "wrong old" row's wrong99 is compared against
        // it.
        pos::CredentialStore::shared().write(LoginController::kPasswordItem, QStringLiteral("pass1234"), [&](bool) { done = true; });
        QTRY_VERIFY(done);
        auto* c = in->open(new ChangePasswordViewController);
        QCOMPARE(c->nameLabel()->text(), QStringLiteral("维塔便利店"));
        c->oldPasswordTextfield()->setText(old);
        c->getPasswordTextfield()->setText(pass);
        c->againGetPasswordTextfield()->setText(again);
        // The request count is taken before the click. It must be unchanged after the box is
        // answered, showing that each check stops the change before any request goes out.
        const int sent = LoggedIn::backend(*env)->requests().size();
        c->changePasswordButton()->click();
        QVERIFY(LoggedIn::answerBox(c, message));
        QCOMPARE(LoggedIn::backend(*env)->requests().size(), sent);
        // A failed check leaves the change screen on top.
        QCOMPARE(in->top(), static_cast<ViewController*>(c));
    }

    void passwords_of_any_length_are_sent_data()
    {
        // The simulated back end has a length rule of its own; its verdict is shown.
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("answer");
        // Lengths 1, 5 and 21 are sent unchanged. The simulated back end refuses the first two
        // with its own code and message and accepts 21 characters.
        QTest::newRow("one character") << "a" << "0002 密码格式不正确";
        QTest::newRow("five characters") << "abcde" << "0002 密码格式不正确";
        QTest::newRow("21 characters") << QString(21, QLatin1Char('b')) << "密码修改成功";
    }
    void passwords_of_any_length_are_sent()
    {
        // Unlike the settings' change screen, this one has no length rule: what
        // is typed in both new fields goes to the back end as it is.
        QFETCH(QString, pass);
        QFETCH(QString, answer);
        storePassword();
        auto* c = in->open(new ChangePasswordViewController);
        QVERIFY(!c->getPasswordTextfield()->placeholderText().contains(QLatin1String("6")));
        c->oldPasswordTextfield()->setText(QStringLiteral("pass1234"));
        // Filled by focused key clicks rather than setText, so any input filter on the fields acts
        // on the text. The comparison below shows the repeat field kept all of it.
        c->getPasswordTextfield()->setFocus();
        QTest::keyClicks(c->getPasswordTextfield(), pass);
        c->againGetPasswordTextfield()->setFocus();
        QTest::keyClicks(c->againGetPasswordTextfield(), pass);
        QCOMPARE(c->againGetPasswordTextfield()->text(), pass);
        const int sent = LoggedIn::backend(*env)->requests().size();
        c->changePasswordButton()->click();
        QVERIFY(LoggedIn::answerBox(c, answer));
        const auto requests = LoggedIn::backend(*env)->requests();
        QCOMPARE(requests.size(), sent + 1);
        // The last request's password form value is exactly what was typed, whatever its length.
        QCOMPARE(requests.last().form().value(QStringLiteral("password")), pass);
        // Refused or accepted, the answer ends with the login's presented stack gone.
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        // Puts the merchant's password on the simulated back end back to pass1234, because the
        // accepted row changed it and later sessions log in with the old one.
        LoggedIn::backend(*env)->updateMerchant(QStringLiteral("mobile"), LoggedIn::kMobile,
                                                 {{QStringLiteral("password"), QStringLiteral("pass1234")}});
    }

    void password_change_ends_the_session_with_its_fee_profile()
    {
        bool done = false;
        pos::CredentialStore::shared().write(LoginController::kPasswordItem, QStringLiteral("pass1234"), [&](bool) { done = true; });
        QTRY_VERIFY(done);
        // Set to "0" beforehand, so an empty value afterwards shows the profile was cleared and
        // not just never set.
        DefaultMessage::shareDefaultMessage()->shopperinform()->setOpenT0(QStringLiteral("0"));
        auto* c = in->open(new ChangePasswordViewController);
        in->saveSnapshot(QStringLiteral("ChangePasswordViewController"));
        c->oldPasswordTextfield()->setText(QStringLiteral("pass1234"));
        c->getPasswordTextfield()->setText(QStringLiteral("newpass1"));
        c->againGetPasswordTextfield()->setText(QStringLiteral("newpass1"));
        c->changePasswordButton()->click();
        QVERIFY(LoggedIn::answerBox(c, QStringLiteral("密码修改成功")));
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        QTRY_VERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        // The fee profile object itself survives the session's end; only its openT0 is emptied.
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperinform());
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperinform()->openT0().isEmpty());
        LoggedIn::backend(*env)->updateMerchant(QStringLiteral("mobile"), LoggedIn::kMobile,
                                                 {{QStringLiteral("password"), QStringLiteral("pass1234")}});
    }

    void screens_of_the_account_tab_hide_the_tab_bar_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("collection history") << "CollectionQueryViewController";
        QTest::newRow("today's collections") << "TodayQueryViewController";
        QTest::newRow("password change") << "ChangePasswordViewController";
    }
    void screens_of_the_account_tab_hide_the_tab_bar()
    {
        QFETCH(QString, screen);
        TabBarViewController* tabs = nullptr;
        // accountTab returns only once the tab has appeared and no HUD is counted, so the push
        // below starts from an idle tab.
        NavigationController* nav = accountTab(&tabs);
        QVERIFY(!tabs->isTabBarHidden());
        ViewController* vc = nullptr;
        if (screen == QLatin1String("CollectionQueryViewController")) {
            auto* c = new CollectionQueryViewController;
            // The collection history screen is given the same direction value its other uses give
            // it.
            c->setFromDirection(QStringLiteral("collectionQuery"));
            vc = push(nav, c);
        } else if (screen == QLatin1String("TodayQueryViewController")) {
            vc = push(nav, new TodayQueryViewController);
        } else {
            vc = push(nav, new ChangePasswordViewController);
        }
        // The screen takes the whole height, the bar's included.
        QVERIFY(tabs->isTabBarHidden());
        QVERIFY(!tabs->tabBar()->isVisible());
        // The pushed view's height equals the window's, so no space is kept for the hidden bar.
        QCOMPARE(vc->view()->height(), in->window->size().height());
        in->saveSnapshot(screen + QStringLiteral("-account-tab"));
        // Back on the account page the bar shows again.
        nav->popViewControllerAnimated(false);
        QTRY_VERIFY(nav->topViewController()->isAppeared());
        QVERIFY(!tabs->isTabBarHidden());
        // The screens' own requests must finish before the case ends.
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }

    void a_refused_password_change_returns_to_the_login_screen_data()
    {
        QTest::addColumn<bool>("tabShell");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Six rows: three reply kinds for each of the two change screens. For "refused" the box
        // shows returnCode, a space and rspMsg from the scripted body.
        for (const bool tabShell : {false, true}) {
            const char* screen = tabShell ? "tab shell's change" : "settings' change";
            QTest::addRow("%s: refused", screen) << tabShell << "refused" << "0005 系统繁忙";
            QTest::addRow("%s: not JSON", screen) << tabShell << "not JSON" << "服务器连接失败, 请稍后重试";
            QTest::addRow("%s: no reply", screen) << tabShell << "no reply" << "服务器连接失败, 请稍后重试";
        }
    }
    void a_refused_password_change_returns_to_the_login_screen()
    {
        // A refusal's OK takes away the stack that the login presented (the
        // tab shell's change: the shell); the reader stays connected and the
        // merchant's data as it was. With no reply the screen stays.
        QFETCH(bool, tabShell);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        reader->connected = true;
        reader->setCsn(QStringLiteral("QDM0001"));
        storePassword();
        // times = 1 limits the script to the next request to the login path, which both change
        // screens post to.
        sim::HttpScript script;
        if (kind == QLatin1String("refused"))
            script.reply = sim::HttpReply::json("{\"returnCode\":\"0005\",\"rspMsg\":\"系统繁忙\"}");
        else if (kind == QLatin1String("not JSON"))
            script.reply = sim::HttpReply::json("Bad Gateway");
        else
            script.handleThenClose = true;
        script.times = 1;
        LoggedIn::backend(*env)->script(QStringLiteral("/small_agent/appLogin.htm"), script);
        ViewController* screen = nullptr;
        // Where the stack that goes was presented.
        ViewController* presenter = nullptr;
        // The stored old password and a good new one, sent.
        auto send = [](QLineEdit* old, QLineEdit* pass, QLineEdit* again, QAbstractButton* button) {
            old->setText(QStringLiteral("pass1234"));
            pass->setText(QStringLiteral("newpass1"));
            again->setText(QStringLiteral("newpass1"));
            button->click();
        };
        if (tabShell) {
            // Tab-shell route: the change screen is pushed on the account tab. The shell was
            // presented on in->nav, so that is the presenter whose presented stack should go.
            auto* c = push(accountTab(), new ChangePasswordViewController);
            send(c->oldPasswordTextfield(), c->getPasswordTextfield(), c->againGetPasswordTextfield(), c->changePasswordButton());
            screen = c;
            presenter = in->nav;
        } else {
            // Settings route: in->open puts the screen on the stack that the login presents.
            auto* m = in->open(new ModifyPasswordController);
            send(m->oldPassField(), m->newPassField(), m->newPassAgainField(), m->nextButton());
            screen = m;
            presenter = in->login;
        }
        // Recorded right after sending and before any answer, so the "no reply" branch can check
        // that the same stack is still presented.
        ViewController* shown = presenter->presentedViewController();
        QVERIFY(shown);
        // A QPointer becomes null if the screen is deleted, which tells a screen that stayed apart
        // from one that was freed.
        QPointer<ViewController> alive(screen);
        // The box comes up over the screen's stack, or over the tab shell that holds it.
        PopupViewController* box = nullptr;
        // Up to 10 s, because the closed connection has to be noticed before the box comes up.
        QTRY_VERIFY_WITH_TIMEOUT((box = qobject_cast<PopupViewController*>(in->window->topPresentedViewController())), 10000);
        QCOMPARE(box->message(), message);
        box->okButtonAction();
        if (kind == QLatin1String("no reply")) {
            // 300 ms gives any dismissal time to happen before checking that none did.
            QTest::qWait(300);
            QCOMPARE(presenter->presentedViewController(), shown);
            QVERIFY(alive && alive->isAppeared());
        } else {
            QTRY_VERIFY(presenter->presentedViewController() == nullptr);
        }
        // Unlike a successful change, a refusal leaves the session's ids and the reader as they
        // were.
        QCOMPARE(DefaultMessage::shareDefaultMessage()->shopperid(), LoggedIn::kShopperid);
        QCOMPARE(DefaultMessage::shareDefaultMessage()->merchantKey(), LoggedIn::kKey);
        QCOMPARE(reader->disconnects.load(), 0);
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }

    void dormant_screens_are_opened_by_no_home_tile()
    {
        // Every name must be registered, so the list names real screens, and yet none may be
        // reachable from a home tile.
        const QStringList dormant = {QStringLiteral("SettingsViewController"), QStringLiteral("AboutOurViewController"),
                                     QStringLiteral("QueryViewController"), QStringLiteral("ChangePasswordViewController"),
                                     QStringLiteral("TariffViewController"), QStringLiteral("ModifyBankCardViewController"),
                                     QStringLiteral("ClearingFormViewController"), QStringLiteral("WithDrawViewController"),
                                     QStringLiteral("WithdrawController"), QStringLiteral("CollectionQueryViewController"),
                                     QStringLiteral("TodayQueryViewController")};
        for (const QString& name : dormant)
            QVERIFY2(ScreenRegistry::has(name), qPrintable(name));
        // Every tile of the home, tapped: none of them opens a dormant screen.
        const auto tiles = in->home->tiles();
        for (int i = 0; i < tiles.size(); ++i) {
            // Each tile is tapped in turn. After 100 ms the class name of every screen on the home
            // stack is checked against the list.
            tiles[i]->click();
            QTest::qWait(100);
            for (ViewController* vc : in->nav->viewControllers())
                QVERIFY2(!dormant.contains(QString::fromLatin1(vc->metaObject()->className())),
                         qPrintable(QStringLiteral("tile %1").arg(i)));
            // Dismisses presented controllers from the top down. It stops at the home stack or the
            // login's stack, so the session's own stacks are never dismissed.
            while (auto* p = in->window->topPresentedViewController()) {
                if (p == in->nav || p == in->login)
                    break;
                p->dismissViewControllerAnimated(false);
                QTest::qWait(20);
            }
            // Back to the root so the next tile starts from the home.
            in->nav->popToRootViewControllerAnimated(false);
            QTest::qWait(50);
        }
    }
};

QTEST_MAIN(TstTabShellSettings)
#include "tst_tab_shell_settings.moc"
