// The standard message box: geometry and texts, its host, the box dropped when
// the host already presents one, and the order "close, then run the block".
#include "FilledView.h"
#include "PopupAction.h"
#include "PopupViewController.h"
#include "ScreenFixture.h"
#include "WebErrProcessor.h"

#include <QtTest>
#include <cmath>

class TestPopup : public QObject {
    Q_OBJECT
private:
    // Gives null when the fixture's top controller is not a PopupViewController, because
    // qobject_cast yields null on a type mismatch; several cases rely on that null to see that no
    // box is up.
    static PopupViewController* shownBox(const ScreenFixture& f)
    {
        return qobject_cast<PopupViewController*>(f.top());
    }

private slots:
    // An empty cancel text asks for a one-button box and a non-empty one for two buttons; the
    // 320x568 row checks that the panel keeps its size while its top and centre follow the screen.
    void box_geometry_and_texts_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("one button, 375x667") << QSize(375, 667) << QString();
        QTest::newRow("two buttons, 375x667") << QSize(375, 667) << QStringLiteral("取消");
        QTest::newRow("two buttons, 320x568") << QSize(320, 568) << QStringLiteral("取消");
    }
    void box_geometry_and_texts()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, cancel);
        ScreenFixture f(screen);
        // Both blocks and the host are null here, so the box goes over whatever is on top of the
        // main stack, as box_without_host_goes_on_top_of_main_stack shows.
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("交易成功"), QStringLiteral("确定"), cancel,
                                    nullptr, nullptr, nullptr);
        auto* box = shownBox(f);
        QVERIFY(box);

        // Panel: 200 high, 2600/9 wide, centred, top at (H - 200) * 90 / 218.
        const QRectF exact = PopupViewController::panelFrame(QSizeF(screen));
        QCOMPARE(exact.width(), 2600.0 / 9);
        QCOMPARE(exact.height(), 200.0);
        QCOMPARE(exact.top(), (screen.height() - 200) * 90.0 / 218.0);
        QCOMPARE(exact.center().x(), screen.width() / 2.0);
        // The laid-out panel sits on whole pixels: the width 288.89 becomes 289 and the top 192.80
        // rounds to 193, which the lround comparison below checks.
        const QRect panel = box->panel()->geometry();
        QCOMPARE(panel.width(), 289);
        QCOMPARE(panel.height(), 200);
        QCOMPARE(panel.y(), int(std::lround((screen.height() - 200) * 90.0 / 218.0)));
        // QRect::center() of a 289-wide rect lands at left + 144, half a pixel short of the true
        // middle, so 0.5 is added before comparing with a one-pixel tolerance.
        QVERIFY(std::abs(panel.center().x() + 0.5 - screen.width() / 2.0) <= 1.0);

        QCOMPARE(box->titleLabel()->text(), QStringLiteral("温馨提示"));
        // The title takes rows 0 to 47 and row 48 is a gap; the message starts at 49 with a
        // 10-point side margin (289 - 2 * 10 = 269) and ends at 149; the buttons fill 150 to 199,
        // the panel's last row.
        QCOMPARE(box->titleLabel()->geometry(), QRect(0, 0, 289, 48));
        QCOMPARE(box->messageLabel()->text(), QStringLiteral("交易成功"));
        QCOMPARE(box->messageLabel()->geometry(), QRect(10, 49, 269, 101));
        QCOMPARE(box->messageLabel()->font().pixelSize(), 16);
        QVERIFY(box->messageLabel()->wordWrap());
        QCOMPARE(box->okButton()->text(), QStringLiteral("确定"));
        if (cancel.isEmpty()) {
            QVERIFY(!box->cancelButton());
            // With one button, ok spans the whole panel width.
            QCOMPARE(box->okButton()->geometry(), QRect(0, 150, 289, 50));
        } else {
            QCOMPARE(box->cancelButton()->text(), cancel);
            const QRect ok = box->okButton()->geometry();
            const QRect cn = box->cancelButton()->geometry();
            // With two buttons, ok covers x 0 to 143, pixel 144 is the gap and cancel covers 145
            // to 288, which is panel.width() - 1 for a 289-wide panel.
            QCOMPARE(ok, QRect(0, 150, 144, 50));
            QCOMPARE(cn.left(), ok.right() + 2); // one point of gap
            QCOMPARE(cn.width(), ok.width());
            QCOMPARE(cn.right(), panel.width() - 1);
        }
        // The box covers the screen with the dark mask; the host stays under it, still appeared.
        QCOMPARE(box->view()->geometry(), f.window->rect());
        auto* mask = dynamic_cast<FilledView*>(box->view());
        QVERIFY(mask);
        QCOMPARE(mask->color(), QColor(0, 0, 0, 217)); // black at 0.85
        QVERIFY(f.sample()->isAppeared());
        QVERIFY(f.sample()->view()->isVisible());
    }

    // At the default pixel size of 16 this repeated text cannot fit the 269x101 message area, so
    // the box has to pick a smaller size at which the wrapped, centred text fits the label's
    // height.
    void long_message_shrinks_to_fit()
    {
        ScreenFixture f;
        const QString text = QString(QStringLiteral("服务器连接失败, 请稍后重试。")).repeated(12);
        PopupAction::popupWithTitle(QStringLiteral("提示"), text, QStringLiteral("确定"), QString(), nullptr, nullptr, nullptr);
        auto* label = shownBox(f)->messageLabel();
        QVERIFY(label->font().pixelSize() < 16);
        // The rectangle is 10000 high so that only the label's width limits the wrapping, and the
        // measured height is what the text really needs.
        const QRect needed = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 10000),
                                                                      Qt::TextWordWrap | Qt::AlignCenter, text);
        QVERIFY(needed.height() <= label->height());
    }

    void box_without_host_goes_on_top_of_main_stack()
    {
        ScreenFixture f;
        // Pushed without animation, so the second screen is already the top of the stack when the
        // box appears.
        auto* second = new SampleFormScreen(QStringLiteral("第二页"));
        f.nav->pushViewController(second, false);
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("m"), QStringLiteral("确定"), QString(), nullptr,
                                    nullptr, nullptr);
        auto* box = shownBox(f);
        QVERIFY(box);
        // The shared PopupAction keeps the box it has shown as alert(), and the window reports
        // that box as its top visible controller.
        QCOMPARE(PopupAction::defaultPopupAction()->alert(), box);
        QCOMPARE(f.window->topVisibleViewController(), box);
        // A box over the current context leaves the screen under it appeared.
        QCOMPARE(second->disappearances, 0);
        QVERIFY(second->isAppeared());
    }

    void second_box_on_same_host_is_dropped()
    {
        ScreenFixture f;
        int secondRuns = 0;
        PopupAction::popupWithTitle(QStringLiteral("第一"), QStringLiteral("a"), QStringLiteral("确定"), QString(), nullptr,
                                    nullptr, f.sample());
        auto* first = shownBox(f);
        // Both blocks of the second call increment secondRuns, so a run of either one would show
        // up in the count.
        PopupAction::popupWithTitle(QStringLiteral("第二"), QStringLiteral("b"), QStringLiteral("确定"), QStringLiteral("取消"),
                                    [&] { ++secondRuns; }, [&] { ++secondRuns; }, f.sample());
        // The first box stays on top with its own title and remains the shared action's alert; the
        // second call adds no controller under the navigation controller.
        QCOMPARE(shownBox(f), first);
        QCOMPARE(first->title(), QStringLiteral("第一"));
        QCOMPARE(PopupAction::defaultPopupAction()->alert(), first);
        QCOMPARE(f.nav->findChildren<PopupViewController*>().size(), 1); // the dropped box is gone
        QPointer<PopupViewController> gone(first);
        // Closing the first box runs its ok block, which is null, so secondRuns can only change if
        // a block of the dropped box runs.
        f.tapThroughWindow(first->okButton());
        // A button's callback is posted as the box goes: once the box is
        // destroyed, one more turn of the event loop has run any callback.
        QTRY_VERIFY(!gone);
        QCoreApplication::processEvents();
        QCOMPARE(secondRuns, 0);
    }

    void button_closes_box_then_runs_its_block_data()
    {
        QTest::addColumn<bool>("twoButtons");
        QTest::addColumn<bool>("tapOk");
        QTest::addColumn<bool>("okSet");
        QTest::addColumn<bool>("cancelSet");
        QTest::addColumn<QString>("expected");
        // okSet and cancelSet say which blocks are given; expected lists the blocks that ran,
        // joined with commas, and is empty when the tapped button has no block.
        QTest::newRow("one button, ok runs") << false << true << true << false << "ok";
        QTest::newRow("one button, no block") << false << true << false << false << "";
        QTest::newRow("two buttons, ok runs ok") << true << true << true << true << "ok";
        QTest::newRow("two buttons, cancel runs cancel") << true << false << true << true << "cancel";
        QTest::newRow("two buttons, cancel without block") << true << false << true << false << "";
    }
    void button_closes_box_then_runs_its_block()
    {
        QFETCH(bool, twoButtons);
        QFETCH(bool, tapOk);
        QFETCH(bool, okSet);
        QFETCH(bool, cancelSet);
        QFETCH(QString, expected);
        ScreenFixture f;
        QStringList ran;
        // Starts true and is and-ed on every run, so one run while a PopupViewController is still
        // the fixture's top makes it false for good.
        bool boxGoneWhenRun = true;
        auto check = [&](const QString& which) {
            ran << which;
            boxGoneWhenRun = boxGoneWhenRun && !qobject_cast<PopupViewController*>(f.top());
        };
        // An empty std::function stands for "no block"; the rows without a block check that
        // tapping that button runs nothing.
        std::function<void()> ok, cancel;
        if (okSet)
            ok = [&] { check(QStringLiteral("ok")); };
        if (cancelSet)
            cancel = [&] { check(QStringLiteral("cancel")); };
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("确定要退出吗?"), QStringLiteral("确定"),
                                    twoButtons ? QStringLiteral("取消") : QString(), ok, cancel, nullptr);
        auto* box = shownBox(f);
        QVERIFY(box);
        QPointer<PopupViewController> guard(box);
        // The cancel button is tapped only in rows with twoButtons true, so it exists whenever it
        // is used here.
        f.tapThroughWindow(tapOk ? box->okButton() : box->cancelButton());
        // Waits until the box is destroyed, then turns the event loop once more so that a posted
        // block has had its chance to run.
        QTRY_VERIFY(!guard);
        QCoreApplication::processEvents();
        QCOMPARE(ran.join(','), expected);
        QVERIFY(boxGoneWhenRun);
        // Once the box has gone the navigation controller is the top again, and the sample screen
        // under it stayed appeared throughout.
        QCOMPARE(f.top(), f.nav);
        QVERIFY(f.sample()->isAppeared());
    }

    // dismissPopupView takes the box off the top at once, before any event is processed, while the
    // object itself is destroyed later; neither block runs.
    void dismissPopupView_closes_without_callback()
    {
        ScreenFixture f;
        int runs = 0;
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("m"), QStringLiteral("确定"), QStringLiteral("取消"),
                                    [&] { ++runs; }, [&] { ++runs; }, nullptr);
        QPointer<PopupViewController> gone(shownBox(f));
        QVERIFY(gone);
        PopupAction::defaultPopupAction()->dismissPopupView();
        QVERIFY(!shownBox(f));
        QTRY_VERIFY(!gone);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }

    // popupWithTitle returns without waiting for a tap, so work posted to the main thread
    // meanwhile still runs while the box is up.
    void reply_arriving_while_box_is_up_is_handled()
    {
        ScreenFixture f;
        QStringList order;
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("m"), QStringLiteral("确定"), QString(),
                                    [&] { order << QStringLiteral("ok"); }, nullptr, nullptr);
        order << QStringLiteral("returned");
        // The reply block is posted rather than run in place: "returned" is already in the list
        // when it lands, and QTRY_COMPARE spins the loop until it has.
        pos::dispatchMain([&] { order << QStringLiteral("reply"); });
        QTRY_COMPARE(order.size(), 2);
        QVERIFY(shownBox(f)); // still up, nothing waited for it
        f.tapThroughWindow(shownBox(f)->okButton());
        // The ok block comes last, after the box has been tapped, behind both the return and the
        // reply.
        QTRY_COMPARE(order.join(','), QStringLiteral("returned,reply,ok"));
    }

    void web_error_shows_warm_notice()
    {
        ScreenFixture f;
        WebErrProcessor p;
        // A no-reply status with an empty text shows a one-button box whose message is whatever
        // textFor gives for the same arguments, not a fixed string.
        p.handleErrStatus(WebErrNoReply, QString());
        auto* box = shownBox(f);
        QVERIFY(box);
        QCOMPARE(box->title(), QStringLiteral("温馨提示"));
        QCOMPARE(box->okButton()->text(), QStringLiteral("确定"));
        QVERIFY(!box->cancelButton());
        QCOMPARE(box->message(), WebErrProcessor::textFor(WebErrNoReply, QString()));
    }
};

QTEST_MAIN(TestPopup)
#include "tst_popup.moc"
