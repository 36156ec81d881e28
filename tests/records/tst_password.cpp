// Password change while logged in, and the reset of a forgotten password by
// SMS code, against the simulated back end.
#include "RecordsFixture.h"

#include "BackendRecords.h"
#include "CredentialStore.h"
#include "FilteredField.h"
#include "ForgetPasswordVerificateViewController.h"
#include "GainNewPasswordViewController.h"
#include "Gestures.h"
#include "LoginController.h"
#include "ModifyPasswordController.h"
#include "ZUIAction.h"

#include <NavigationBar.h>
#include <NavigationController.h>

#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace {
// This value is written to the credential store in init and put back on the back end in cleanup,
// so every test starts with the same old password.
const QString kStored = QStringLiteral("pass1234");
// Both the logged-in change and step two of the reset send their update here, as the scripts and
// form checks below show.
const QString kUpdatePath = QStringLiteral("/small_agent/appLogin.htm");
} // namespace

// Most tests drive the password change screen on the logged-in stack. The reset tests build a
// separate window with a login stack of its own through openReset.
class TstPassword : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<LoggedIn> in;
    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }

    // The store writes asynchronously and reports through the callback. The wait keeps the change
    // screen from reading the stored password before it is there.
    void storePassword(const QString& value)
    {
        bool done = false;
        pos::CredentialStore::shared().write(LoginController::kPasswordItem, value, [&](bool) { done = true; });
        QTRY_VERIFY(done);
    }
    // This only opens the change screen and fills its three fields. Callers press next themselves,
    // so they can change fields in between.
    ModifyPasswordController* change(const QString& old, const QString& pass, const QString& again)
    {
        auto* m = in->open(new ModifyPasswordController);
        m->oldPassField()->setText(old);
        m->newPassField()->setText(pass);
        m->newPassAgainField()->setText(again);
        return m;
    }
    // The reset screens on a login stack of their own.
    std::unique_ptr<Window> resetWindow;
    // This points into resetWindow's stack and is only meaningful while resetWindow exists.
    SignNavController* loginNav = nullptr;
    // A placeholder ViewController is the root, so after step one leaves, the stack holds exactly
    // one controller; the tests check for a size of 1. A timeout only logs a warning, and the
    // test's own checks then report the failure.
    ForgetPasswordVerificateViewController* openReset()
    {
        resetWindow = std::make_unique<Window>();
        loginNav = new SignNavController(new ViewController);
        resetWindow->setRootViewController(loginNav);
        resetWindow->makeKeyAndVisible();
        auto* step1 = new ForgetPasswordVerificateViewController;
        loginNav->pushViewController(step1, false);
        if (!QTest::qWaitFor([step1] { return step1->isAppeared(); }, 5000))
            qWarning("step 1 did not appear");
        return step1;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
    }
    // The password is stored after the home screen appears, and the request log is cleared last,
    // so the store write does not show in the counts.
    void init()
    {
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        storePassword(kStored);
        backend()->clearRequests();
    }
    // Some tests change the merchant's password on the back end, so it is set back to kStored
    // here. Sending the posted DeferredDelete events runs pending deleteLater calls, so dropped
    // screens are gone before the next test starts.
    void cleanup()
    {
        resetWindow.reset();
        in.reset();
        backend()->clearScripts();
        backend()->updateMerchant(QStringLiteral("mobile"), LoggedIn::kMobile, {{QStringLiteral("password"), kStored}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The last two columns give what the new-password fields hold after the box is answered. For
    // example, "old empty" and "old wrong" clear both fields, "mismatch" clears only the second
    // one, and "five characters" keeps both. No row sends an update.
    void change_checks_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("passAfter");
        QTest::addColumn<QString>("againAfter");
        QTest::newRow("old empty") << "" << "abcdef" << "abcdef" << "请输入密码" << "" << "";
        QTest::newRow("old wrong") << "pass12345" << "abcdef" << "abcdef" << "旧密码输入错误" << "" << "";
        QTest::newRow("new empty") << kStored << "" << "abcdef" << "请输入新密码" << "" << "";
        QTest::newRow("again empty") << kStored << "abcdef" << "" << "请再次输入新密码" << "abcdef" << "";
        QTest::newRow("mismatch") << kStored << "abcdef" << "abcdeg" << "两次输入新密码不一致" << "abcdef" << "";
        // Five characters breaks the 6-to-20 length rule that the message states.
        QTest::newRow("five characters") << kStored << "abcde" << "abcde" << "请输入正确的6到20位密码" << "abcde" << "abcde";
    }
    void change_checks()
    {
        QFETCH(QString, old);
        QFETCH(QString, pass);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, passAfter);
        QFETCH(QString, againAfter);
        auto* m = change(old, pass, again);
        m->nextButton()->click();
        QVERIFY(LoggedIn::answerBox(m, message));
        // The fields may be cleared after the box is answered, so these checks wait with QTRY.
        QTRY_COMPARE(m->newPassField()->text(), passAfter);
        QTRY_COMPARE(m->newPassAgainField()->text(), againAfter);
        QCOMPARE(backend()->requestsTo(kUpdatePath).size(), 0);
    }

    // With no stored password, any old password is reported as wrong. The field is set to "x"
    // afterwards, so the empty-field check does not catch it first.
    void change_without_a_stored_password_never_matches()
    {
        bool removed = false;
        pos::CredentialStore::shared().remove(LoginController::kPasswordItem, [&](bool) { removed = true; });
        QTRY_VERIFY(removed);
        auto* m = change(QString(), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
        m->oldPassField()->setText(QStringLiteral("x"));
        m->nextButton()->click();
        QVERIFY(LoggedIn::answerBox(m, QStringLiteral("旧密码输入错误")));
    }

    // Typing into the new-password field stops at 20 characters, while the old-password field
    // keeps all 30. An emoji is refused as a whole, and the space in " c" is dropped while "c" is
    // kept. allowedCharacters keeps the CJK characters, U+00A0 and "x", and drops U+00BF.
    void new_password_input_rules()
    {
        auto* m = change(QString(), QString(), QString());
        FilteredField* f = m->newPassField();
        f->setFocus();
        pos::typeText(f, QString(21, QLatin1Char('a')));
        QCOMPARE(f->text().size(), 20);
        pos::typeText(m->oldPassField(), QString(30, QLatin1Char('b')));
        QCOMPARE(m->oldPassField()->text().size(), 30);
        f->clear();
        pos::typeText(f, QStringLiteral("ab"));
        f->insertText(QString::fromUtf8("\xF0\x9F\x98\x80")); // an emoji goes at once
        QCOMPARE(f->text(), QStringLiteral("ab"));
        f->insertText(QStringLiteral(" c"));
        QCOMPARE(f->text(), QStringLiteral("abc"));
        QCOMPARE(ModifyPasswordController::allowedCharacters(QStringLiteral("密码\u00BF\u00A0x")), QStringLiteral("密码\u00A0x"));
    }

    // A wrong old password clears the new fields first. With the right one, the update carries tel
    // and the new password, and the back end stores it. After that the session ends: the
    // merchant's id and key are cleared, but the saved mobile number stays.
    void wrong_then_right_old_password_changes_it_and_logs_out()
    {
        auto* m = change(QStringLiteral("wrong123"), QStringLiteral("newpass1"), QStringLiteral("newpass1"));
        m->nextButton()->click();
        QVERIFY(LoggedIn::answerBox(m, QStringLiteral("旧密码输入错误")));
        QTRY_VERIFY(m->newPassField()->text().isEmpty());
        m->oldPassField()->setText(kStored);
        m->newPassField()->setText(QStringLiteral("newpass1"));
        m->newPassAgainField()->setText(QStringLiteral("newpass1"));
        m->nextButton()->click();
        QVERIFY(LoggedIn::answerBox(m, QStringLiteral("密码修改成功")));
        const auto form = LoggedIn::lastForm(*env, kUpdatePath);
        QCOMPARE(form.value(QStringLiteral("tel")), LoggedIn::kMobile);
        QCOMPARE(form.value(QStringLiteral("password")), QStringLiteral("newpass1"));
        // The back end's own record is checked, not only the form that was sent.
        QCOMPARE(backend()->merchantBy(QStringLiteral("mobile"), LoggedIn::kMobile).value(QStringLiteral("password")).toString(),
                 QStringLiteral("newpass1"));
        // Logged out: the home stack is gone and the merchant's data with it.
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        QTRY_VERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        QVERIFY(DefaultMessage::shareDefaultMessage()->merchantKey().isEmpty());
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), LoggedIn::kMobile);
    }

    // Typed input drops the letter and every digit after the eleventh, so "138a00000000099"
    // becomes "13800000000". An insertText that holds a non-digit is refused whole: it returns
    // false and leaves the field empty.
    void reset_mobile_field_takes_eleven_digits_only()
    {
        auto* s = openReset();
        FilteredField* tel = s->telTextfield();
        tel->setFocus();
        pos::typeText(tel, QStringLiteral("138a00000000099"));
        QCOMPARE(tel->text(), QStringLiteral("13800000000"));
        tel->clear();
        QVERIFY(!tel->insertText(QStringLiteral("138-0000")));
        QVERIFY(tel->text().isEmpty());
    }

    // Both rows must be rejected before any code is asked for.
    void reset_code_button_checks_the_number_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "请输入手机号码";
        QTest::newRow("not a mobile number") << "12345678901" << "请输入正确手机号码";
    }
    // The code button and the next button run the same number check. A failed check never starts
    // the countdown.
    void reset_code_button_checks_the_number()
    {
        QFETCH(QString, tel);
        QFETCH(QString, message);
        auto* s = openReset();
        s->telTextfield()->setText(tel);
        s->verificationButtonAction();
        QVERIFY(LoggedIn::answerBox(s, message));
        QVERIFY(!s->countdownRunning());
        s->nextButtonAciton();
        QVERIFY(LoggedIn::answerBox(s, message));
    }

    // Titles are collected on each timeout of the screen's direct-child QTimer. The expected list
    // runs 59 down to 1, then goes back to the button's first title. time() returns to 60, and the
    // code request carries the number.
    void reset_countdown_runs_59_to_1_on_the_app_clock()
    {
        auto* s = openReset();
        s->telTextfield()->setText(LoggedIn::kMobile);
        QStringList titles;
        // Read the title after each tick of the screen's own timer: a sampling
        // timer of the test could miss a tick on a loaded machine.
        auto* countdown = s->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(countdown);
        QObject::connect(countdown, &QTimer::timeout, s, [&] { titles << s->verificationButton()->text(); });
        s->verificationButtonAction();
        QCOMPARE(s->verificationButton()->text(), QStringLiteral("59秒"));
        // "59秒" is set synchronously when the button is tapped, before any tick, so the timeout
        // handler never records it; it is added here.
        titles.prepend(s->verificationButton()->text());
        QVERIFY(!s->verificationButton()->isEnabled());
        // A countdown from 59 takes about a minute of real time, so a 20 second limit depends on
        // the app clock the test name mentions running faster.
        QTRY_VERIFY_WITH_TIMEOUT(s->verificationButton()->isEnabled(), 20000);
        QStringList expected;
        for (int i = 59; i >= 1; --i)
            expected << QStringLiteral("%1秒").arg(i);
        expected << QStringLiteral("获取验证码");
        QCOMPARE(titles, expected);
        QCOMPARE(s->time(), 60);
        QCOMPARE(LoggedIn::lastForm(*env, QStringLiteral("/small_agent/appForgetPwd.htm")).value(QStringLiteral("tel")),
                 LoggedIn::kMobile);
    }

    // The server refuses the unregistered number and its text is shown, but the countdown that
    // started on the tap keeps running.
    void reset_send_code_failure_shows_the_message_and_the_countdown_goes_on()
    {
        auto* s = openReset();
        s->telTextfield()->setText(QStringLiteral("13900000000"));
        s->verificationButtonAction();
        QVERIFY(LoggedIn::answerBox(s, QStringLiteral("该手机号未注册")));
        QVERIFY(s->countdownRunning());
    }

    // Step one refuses an empty code, then a wrong one. With kSmsCode it pushes step two, which
    // carries the number over.
    void reset_with_the_code_then_a_new_password()
    {
        auto* s = openReset();
        s->telTextfield()->setText(LoggedIn::kMobile);
        s->nextButtonAciton();
        QVERIFY(LoggedIn::answerBox(s, QStringLiteral("请输入验证码")));
        s->verificationTextfield()->setText(QStringLiteral("654321"));
        s->nextButtonAciton();
        QVERIFY(LoggedIn::answerBox(s, QStringLiteral("验证码错误")));
        s->verificationTextfield()->setText(sim::kSmsCode);
        s->nextButtonAciton();
        QTRY_VERIFY(qobject_cast<GainNewPasswordViewController*>(loginNav->topViewController()));
        auto* g = qobject_cast<GainNewPasswordViewController*>(loginNav->topViewController());
        QTRY_VERIFY(g->isAppeared());
        QCOMPARE(g->tel(), LoggedIn::kMobile);

        // Step 2: spaces are refused; five characters, then a mismatch, then a good one.
        QVERIFY(!g->passwordTextfield()->insertText(QStringLiteral("a b")));
        // Too short a password clears the first field and keeps the second one.
        g->passwordTextfield()->setText(QStringLiteral("abcde"));
        g->againTextfield()->setText(QStringLiteral("abcde"));
        g->nextButtonAction();
        QVERIFY(LoggedIn::answerBox(g, QStringLiteral("密码至少六位,请重新输入密码")));
        QVERIFY(g->passwordTextfield()->text().isEmpty());
        QCOMPARE(g->againTextfield()->text(), QStringLiteral("abcde"));
        // A mismatch clears the second field and keeps the first one.
        g->passwordTextfield()->setText(QStringLiteral("reset123"));
        g->againTextfield()->setText(QStringLiteral("reset124"));
        g->nextButtonAction();
        QVERIFY(LoggedIn::answerBox(g, QStringLiteral("再次输入密码不正确")));
        QCOMPARE(g->passwordTextfield()->text(), QStringLiteral("reset123"));
        QVERIFY(g->againTextfield()->text().isEmpty());

        // One refused update shows returnCode and rspMsg joined by "|" under the failure title.
        // The next press gets the simulator's normal answer, step two leaves back to the
        // placeholder root, and the back end holds the new password.
        sim::HttpScript refuse;
        refuse.reply = sim::HttpReply::json("{\"returnCode\":\"0002\",\"rspMsg\":\"密码格式不正确\"}");
        refuse.times = 1;
        backend()->script(kUpdatePath, refuse);
        g->againTextfield()->setText(QStringLiteral("reset123"));
        g->nextButtonAction();
        QVERIFY(LoggedIn::answerBox(g, QStringLiteral("0002|密码格式不正确"), QStringLiteral("密码修改失败")));
        g->nextButtonAction();
        QVERIFY(LoggedIn::answerBox(g, QStringLiteral("密码修改成功")));
        QTRY_COMPARE(loginNav->viewControllers().size(), 1);
        QCOMPARE(backend()->merchantBy(QStringLiteral("mobile"), LoggedIn::kMobile).value(QStringLiteral("password")).toString(),
                 QStringLiteral("reset123"));
    }

    // Step 1's own "<返回" in place of the stack's back button: it ends the
    // fields' editing, then leaves.
    void reset_back_button_ends_editing_and_leaves()
    {
        auto* s = openReset();
        NavigationBar* bar = loginNav->navigationBar();
        // Step one's own left button is shown and the stack's back button is hidden.
        QVERIFY(bar->leftButton()->isVisible());
        QCOMPARE(bar->leftButton()->text(), QStringLiteral("<返回"));
        QVERIFY(!bar->backButton()->isVisible());
        s->telTextfield()->setFocus();
        QTRY_VERIFY(s->telTextfield()->hasFocus());
        // Step one may be deleted once it leaves, so the focus check only runs on it if the
        // QPointer is still set.
        QPointer<ForgetPasswordVerificateViewController> p(s);
        bar->leftButton()->click();
        QVERIFY(!p || !p->telTextfield()->hasFocus());
        QTRY_COMPARE(loginNav->viewControllers().size(), 1);
    }

    // Nothing calls it, but it brings a lifted change screen back to the top.
    void change_screen_resume_view()
    {
        // The view is moved 120 up, and resumeView must start the animation named
        // "ResizeForKeyboard". It ends at the origin with the original size.
        auto* m = in->open(new ModifyPasswordController);
        QWidget* v = m->view();
        const QSize size = v->size();
        v->move(0, -120);
        m->resumeView();
        QVERIFY(v->findChild<QPropertyAnimation*>(QStringLiteral("ResizeForKeyboard")));
        QTRY_COMPARE(v->geometry(), QRect(QPoint(0, 0), size));
    }

    // Leaving step one stops its countdown. The QPointer guards against the screen already being
    // deleted.
    void leaving_step_one_stops_its_countdown()
    {
        auto* s = openReset();
        s->telTextfield()->setText(LoggedIn::kMobile);
        s->verificationButtonAction();
        QVERIFY(s->countdownRunning());
        QPointer<ForgetPasswordVerificateViewController> p(s);
        s->OnLeftButton();
        QTRY_VERIFY(!p || !p->countdownRunning());
        // The code request's answer still comes, and ends its busy indicator:
        // nothing is left in flight when the program ends.
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }
};

// This creates the application object and runs every private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstPassword)
#include "tst_password.moc"
