// The busy indicator (counted, dark blocks touches, light lets them through),
// its notices, and the alerts with their closing times on the scaled clock.
#include "ScreenFixture.h"
#include "PopupViewController.h"
#include "PopupAction.h"
#include "FilledView.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Real milliseconds per app second in these tests: long enough to tell 0.5 s from 2 s.
constexpr double kScale = 0.02;

// Ends only because each dismissHUD call lowers a positive count by one. Run from cleanup, it
// keeps a test that fails mid-way from leaving a counted indicator over the next test's window.
void drainHud()
{
    while (ZUIAction::hudCount() > 0)
        ZUIAction::dismissHUD();
}

// Null whenever the fixture's top screen is not a ZAlertController, so the tests read a null
// result as "no hosted alert is showing".
ZAlertController* hostedAlert(const ScreenFixture& f)
{
    return qobject_cast<ZAlertController*>(f.top());
}
} // namespace

// Each slot builds its own ScreenFixture. Rows named by a matching _data slot run the same test
// once per row, and cleanup runs after every row.
class TestZUIAction : public QObject {
    Q_OBJECT
private slots:
    // The message box, the alert view and the hosted alert look alike: the
    // button that carries on stands left of the cancel button, and the panels
    // share one corner radius.
    void boxesAndAlertsAgree_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message box") << "box";
        QTest::newRow("alert view") << "alertView";
        QTest::newRow("hosted alert") << "hosted";
    }
    // Three APIs produce the panel and the two buttons. Their argument order differs:
    // popupWithTitle takes the go title before the cancel title, while the other two take cancel
    // first. The checks below are therefore made on the buttons by role, not by the order they
    // were passed.
    void boxesAndAlertsAgree()
    {
        QFETCH(QString, kind);
        ScreenFixture f;
        const QString go = QStringLiteral("确定"), cancel = QStringLiteral("取消");
        QWidget* panel = nullptr;
        QPushButton* goButton = nullptr;
        QPushButton* cancelButton = nullptr;
        ZAlertView* view = nullptr;
        if (kind == QLatin1String("box")) {
            // The box's first button carries on ("确定"), its second cancels.
            PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("您确定要退出登录吗?"), go, cancel, {}, {}, nullptr);
            auto* box = qobject_cast<PopupViewController*>(f.top());
            QVERIFY(box);
            panel = box->panel();
            goButton = box->okButton();
            cancelButton = box->cancelButton();
        } else if (kind == QLatin1String("alertView")) {
            // With cancel passed first, index 0 is the cancel button and index 1 the go button.
            view = ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("检测到新版本, 是否更新?"), cancel, go);
            QVERIFY(view);
            panel = view->findChild<QWidget*>(QStringLiteral("alertPanel"));
            cancelButton = view->buttonAtIndex(0);
            goButton = view->buttonAtIndex(1);
        } else {
            // Hosted on the fixture's sample screen, with no callbacks for either button.
            ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("刷卡失败, 是否重新刷卡?"), cancel, go,
                                                           nullptr, nullptr, f.sample());
            auto* alert = hostedAlert(f);
            QVERIFY(alert);
            panel = alert->view()->findChild<QWidget*>(QStringLiteral("alertPanel"));
            cancelButton = alert->buttonAtIndex(0);
            goButton = alert->buttonAtIndex(1);
        }
        QVERIFY(panel && goButton && cancelButton);
        QCOMPARE(goButton->text(), go);
        QCOMPARE(cancelButton->text(), cancel);
        // Strictly left: the go button's right edge must be before the cancel button's left edge,
        // so overlapping buttons fail.
        QVERIFY(goButton->geometry().right() < cancelButton->geometry().left());
        auto* filled = dynamic_cast<FilledView*>(panel);
        QVERIFY(filled);
        // An exact comparison, so every kind of panel must use the same radius of 4.
        QCOMPARE(filled->cornerRadius(), 4.0);
        // Closes whatever this row showed, without animation. The hosted kinds are dismissed from
        // the top screen only when something other than the navigation stack is on top.
        if (view)
            view->dismissWithClickedButtonIndex(0, false);
        else if (auto* shown = f.top(); shown != f.nav)
            shown->dismissViewControllerAnimated(false);
    }

    // Returns the clock to scale 0.001 after the timed tests have switched it to kScale, so later
    // tests are not affected by a test's own scale.
    void cleanup()
    {
        drainHud();
        pos::Clock::instance().setScale(0.001);
    }

    void overlapping_requests_keep_indicator_until_last_hide()
    {
        ScreenFixture f;
        ZUIAction::showDarkHUD(QStringLiteral("加载中..."));
        ZUIAction::showDarkHUD();
        QCOMPARE(ZUIAction::hudCount(), 2);
        ZUIAction::dismissHUD(); // the first request's reply
        // The indicator stays while any request is still counted; one hide out of two leaves it
        // up.
        QVERIFY(ZUIAction::hudView());
        QCOMPARE(ZUIAction::hudCount(), 1);
        ZUIAction::dismissHUD(); // the second
        QVERIFY(!ZUIAction::hudView());
        QCOMPARE(ZUIAction::hudCount(), 0);
        ZUIAction::dismissHUD(); // an extra hide does not go below zero
        QCOMPARE(ZUIAction::hudCount(), 0);
        // A light indicator is counted the same way, so a single hide removes it.
        ZUIAction::showLightHUD();
        QVERIFY(ZUIAction::hudView());
        ZUIAction::dismissHUD();
        QVERIFY(!ZUIAction::hudView());
    }

    void indicator_covers_window_and_stays_above_a_box()
    {
        ScreenFixture f;
        ZUIAction::showDarkHUD(QStringLiteral("请稍候"));
        auto* hud = ZUIAction::hudView();
        // Parented to the window and sized to its whole rect, so the indicator covers every screen
        // in it.
        QCOMPARE(hud->parentWidget(), f.window.get());
        QCOMPARE(hud->geometry(), f.window->rect());
        QCOMPARE(hud->findChild<QLabel*>(QStringLiteral("zHudText"))->text(), QStringLiteral("请稍候"));
        // A screen pushed or presented later still lies under the indicator.
        f.nav->pushViewController(new SampleFormScreen(QStringLiteral("下一页")), false);
        // Probes the window's center after the push. The point must hit the indicator or a child
        // of it, which shows that the newer screen was not raised above it.
        QWidget* hit = f.window->childAt(f.window->rect().center());
        QVERIFY(hit == hud || hud->isAncestorOf(hit));
        ZUIAction::dismissHUD();
    }

    // taps is the number of extra taps the button may receive while the indicator is up: none
    // under the dark indicator, one under the light one.
    void dark_indicator_swallows_tap_light_passes_it_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("taps");
        QTest::newRow("dark") << true << 0;
        QTest::newRow("light") << false << 1;
    }
    void dark_indicator_swallows_tap_light_passes_it()
    {
        QFETCH(bool, dark);
        QFETCH(int, taps);
        ScreenFixture f;
        auto* screen = f.sample();
        // Baseline tap with no indicator, so that a count of 1 proves the button works before any
        // indicator appears.
        f.tapThroughWindow(screen->button);
        QCOMPARE(screen->taps, 1); // the button takes taps without an indicator
        if (dark)
            ZUIAction::showDarkHUD(QStringLiteral("加载中"));
        else
            ZUIAction::showLightHUD(QStringLiteral("加载中"));
        f.tapThroughWindow(screen->button);
        // Dark row: 1 + 0 = 1, because the tap is swallowed. Light row: 1 + 1 = 2, because it
        // passes through.
        QCOMPARE(screen->taps, 1 + taps);
        ZUIAction::dismissHUD();
        f.tapThroughWindow(screen->button);
        // After the hide the button works again: dark reaches 2 and light reaches 3.
        QCOMPARE(screen->taps, 2 + taps);
    }

    // shows is how many dark indicators are started before the notice, and countAfter is the count
    // expected right after it. A success or fail notice ends one request (1 becomes 0, 2 becomes
    // 1), while an info notice ends none (1 stays 1, 0 stays 0).
    void notice_closes_by_itself_and_restores_outstanding_indicator_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("shows");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("success, last request") << "success" << 1 << 0;
        QTest::newRow("fail, last request") << "fail" << 1 << 0;
        QTest::newRow("fail, another request still running") << "fail" << 2 << 1;
        QTest::newRow("info, one request running") << "info" << 1 << 1;
        QTest::newRow("info alone") << "info" << 0 << 0;
    }
    void notice_closes_by_itself_and_restores_outstanding_indicator()
    {
        QFETCH(QString, kind);
        QFETCH(int, shows);
        QFETCH(int, countAfter);
        ScreenFixture f;
        for (int i = 0; i < shows; ++i)
            ZUIAction::showDarkHUD(QStringLiteral("加载中"));
        const QString text = QStringLiteral("提交成功");
        if (kind == QLatin1String("success"))
            ZUIAction::dismissHUDWithSucess(text);
        else if (kind == QLatin1String("fail"))
            ZUIAction::dismissHUDWithFail(text);
        else
            ZUIAction::showInfoHUD(text);
        QCOMPARE(ZUIAction::hudCount(), countAfter);
        auto* hud = ZUIAction::hudView();
        QVERIFY(hud);
        QCOMPARE(hud->findChild<QLabel*>(QStringLiteral("zHudText"))->text(), text);
        QVERIFY(hud->testAttribute(Qt::WA_TransparentForMouseEvents)); // a notice blocks nothing
        // Gone after its time, unless a request is still outstanding: then the indicator is back.
        // Waited for, not slept through: a busy machine may run the notice's
        // timer well after its time.
        if (countAfter > 0) {
            // A QPointer, because the label may be deleted when the notice closes. A deleted label
            // reads as an empty string, so QTRY_COMPARE keeps polling instead of dereferencing
            // freed memory.
            QPointer<QLabel> label = hud->findChild<QLabel*>(QStringLiteral("zHudText"));
            QTRY_COMPARE(label ? label->text() : QString(), QStringLiteral("加载中"));
            QVERIFY(ZUIAction::hudView());
            // The restored dark indicator blocks touches again, unlike the notice before it.
            QVERIFY(!hud->testAttribute(Qt::WA_TransparentForMouseEvents));
            // Ends the requests that are still counted, which lets cleanup's drain start from
            // zero.
            for (int i = 0; i < countAfter; ++i)
                ZUIAction::dismissHUD(); // the outstanding requests end
        } else {
            // With nothing outstanding, the notice must remove the indicator altogether once its
            // time is up.
            QTRY_VERIFY(!ZUIAction::hudView());
        }
    }

    // Three updates to one progress display count as a single request, so one hide clears it.
    void progress_updates_are_not_counted()
    {
        ScreenFixture f;
        ZUIAction::showProgress(0.1f, QStringLiteral("上传中"), true);
        ZUIAction::showProgress(0.5f, QStringLiteral("上传中"), true);
        ZUIAction::showProgress(0.9f, QStringLiteral("上传中"), true);
        QCOMPARE(ZUIAction::hudCount(), 1);
        ZUIAction::dismissHUD();
        QVERIFY(!ZUIAction::hudView());
    }

    // seconds is what the caller asks for, and expectedStay is how long the alert must at least
    // stay. A request below 2 s, such as 0.5, is raised to 2 s; 3 is kept as is.
    void alert_dismissAfter_stays_its_minimum_time_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("expectedStay"); // 0: until tapped
        QTest::newRow("0 stays until tapped") << 0.0 << 0.0;
        QTest::newRow("0.5 stays 2 s") << 0.5 << 2.0;
        QTest::newRow("3 stays 3 s") << 3.0 << 3.0;
    }
    void alert_dismissAfter_stays_its_minimum_time()
    {
        QFETCH(double, seconds);
        QFETCH(double, expectedStay);
        ScreenFixture f;
        // Shortens app seconds in real time so the waits below stay brief; cleanup restores the
        // usual scale.
        pos::Clock::instance().setScale(kScale);
        // Started before the alert is created, so the measured stay can only be longer than the
        // alert's own timer.
        QElapsedTimer t;
        t.start();
        QPointer<ZAlertView> alert = ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("签到成功"), seconds);
        QVERIFY(alert);
        // The overload taking a time shows a single confirm button.
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
        QVERIFY(alert->isVisible());
        if (expectedStay == 0) {
            // Waits 4 app seconds, longer than any timed row, and then requires the untimed alert
            // to still be up.
            QTest::qWait(int(pos::Clock::instance().toRealMs(4.0)));
            QVERIFY(alert && alert->isVisible());
            f.tapThroughWindow(alert->buttonAtIndex(0));
            // The QPointer going null shows that the tap deleted the alert, not merely hid it.
            QTRY_VERIFY(!alert);
            return;
        }
        // 5000 ms is a real-time cap on the wait. A hidden alert counts as closed even if it has
        // not been deleted yet.
        QTRY_VERIFY_WITH_TIMEOUT(!alert || !alert->isVisible(), 5000);
        // Timers may fire a little early (coarse timers, 5 %); never by a whole second.
        QVERIFY2(t.elapsed() >= pos::Clock::instance().toRealMs(expectedStay) * 0.9,
                 qPrintable(QStringLiteral("closed after %1 ms").arg(t.elapsed())));
    }

    void hosted_alert_dismissTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("1.0 closes after 1 s") << 1.0;
        QTest::newRow("0 stays until tapped") << 0.0;
    }
    void hosted_alert_dismissTime()
    {
        QFETCH(double, seconds);
        ScreenFixture f;
        pos::Clock::instance().setScale(kScale);
        // Counts calls from either callback, so any nonzero value means a button action ran.
        int runs = 0;
        QElapsedTimer t;
        t.start();
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("刷卡超时"), QStringLiteral("取消"),
                                                       QStringLiteral("重试"), [&] { ++runs; }, [&] { ++runs; }, f.sample(),
                                                       seconds);
        // Tracks deletion, so the later null checks cannot read a freed controller.
        QPointer<ZAlertController> alert = hostedAlert(f);
        QVERIFY(alert);
        if (seconds == 0) {
            // Waits 3 app seconds, which is past the 1 s row, and then requires the untimed alert
            // to still be on top.
            QTest::qWait(int(pos::Clock::instance().toRealMs(3.0)));
            QVERIFY(hostedAlert(f));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!hostedAlert(f), 5000);
        QVERIFY(t.elapsed() >= pos::Clock::instance().toRealMs(seconds) * 0.9);
        // A short real wait, so that a callback queued by the timed close would have run before
        // the count is read.
        QTest::qWait(10);
        QCOMPARE(runs, 0); // closing by time runs no callback
    }

    void hosted_alert_needs_its_host_on_top()
    {
        ScreenFixture f;
        auto* first = f.sample();
        f.nav->pushViewController(new SampleFormScreen(QStringLiteral("第二页")), false);
        // first is no longer on top after the push, so an alert hosted on it must not appear. The
        // cancel title is empty here.
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("m"), QString(), QStringLiteral("确定"),
                                                       nullptr, nullptr, first, 1.0);
        QVERIFY(!hostedAlert(f));
        // Outside any stack: nothing either.
        SampleFormScreen loose;
        // A screen that was never pushed anywhere cannot host an alert either.
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("m"), QString(), QStringLiteral("确定"),
                                                       nullptr, nullptr, &loose);
        QVERIFY(!hostedAlert(f));
        // No host: the top of the main stack.
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("无宿主"), QString(),
                                                       QStringLiteral("确定"), nullptr, nullptr, nullptr);
        QVERIFY(hostedAlert(f));
        QCOMPARE(hostedAlert(f)->message(), QStringLiteral("无宿主"));
    }

    void hosted_alert_button_closes_then_runs_its_callback_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel first") << 0 << "cancel";
        QTest::newRow("ok second") << 1 << "ok";
    }
    void hosted_alert_button_closes_then_runs_its_callback()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        ScreenFixture f;
        QString ran;
        bool goneFirst = false;
        // Notes which callback ran and whether the alert was already gone when it did, so the test
        // can check that closing comes before the callback.
        auto record = [&](const QString& which) {
            ran = which;
            goneFirst = !hostedAlert(f);
        };
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("是否重新刷卡?"),
                                                       QStringLiteral("取消"), QStringLiteral("确定"),
                                                       [&] { record(QStringLiteral("cancel")); },
                                                       [&] { record(QStringLiteral("ok")); }, f.sample());
        auto* alert = hostedAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->buttonAtIndex(0)->text(), QStringLiteral("取消"));
        QCOMPARE(alert->buttonAtIndex(1)->text(), QStringLiteral("确定"));
        f.tapThroughWindow(alert->buttonAtIndex(index));
        // QTRY, because the callback may run after the close has finished rather than during the
        // tap.
        QTRY_COMPARE(ran, expected);
        QVERIFY(goneFirst);
    }

    void system_alert_with_two_titles_has_no_callbacks()
    {
        ScreenFixture f;
        QPointer<ZAlertView> alert = ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("m"),
                                                                   QStringLiteral("取消"), QStringLiteral("确定"));
        QCOMPARE(alert->numberOfButtons(), 2);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("确定"));
        // It lies over the screens: the sample button under it takes no tap.
        f.tapThroughWindow(f.sample()->button);
        QCOMPARE(f.sample()->taps, 0);
        f.tapThroughWindow(alert->buttonAtIndex(1));
        // Tapping a button with no callback still deletes the alert.
        QTRY_VERIFY(!alert);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn. The moc include
// is required because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestZUIAction)
#include "tst_zuiaction.moc"
