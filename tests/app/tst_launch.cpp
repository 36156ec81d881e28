// Start-up: the launch choice, the guide, and keeping an unsent signature at termination.
#include "AppDelegate.h"
#include "Gestures.h"
#include "GuideViewController.h"
#include "LoginController.h"
#include "PagingScrollView.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SignatureRegistration.h"
#include "NavigationController.h"
#include "PlaceholderViewController.h"
#include "TestEnv.h"
#include "Window.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QtTest>

namespace {
// Stands in for a signature screen: it reports strokes as set in the constructor and hands back a
// plain white 40 by 20 image, so the termination tests can count saves without drawing anything.
// Its landscape answer is what the orientation test relies on.
class FakeSignatureScreen : public ViewController, public SignaturePadSource {
public:
    explicit FakeSignatureScreen(bool strokes) : m_strokes(strokes) {}
    bool hasCompletedLines() const override { return m_strokes; }
    QImage captureImage() const override
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Landscape; }
    // Read by hasCompletedLines; true means the pad counts as drawn on, so a kept image is worth
    // saving.
    bool m_strokes;
};

// Stands in for the upload driver. isSaveImage answers m_saved, which a test can change after
// registering the driver, to show that the answer is read at termination.
class FakeDriver : public QObject, public SignatureUploadState {
public:
    explicit FakeDriver(bool saved) : m_saved(saved) {}
    bool isSaveImage() const override { return m_saved; }
    // Public so terminationSaveAfterTheScreenWent can flip it to true while the driver still lives
    // (afterwards == 2).
    bool m_saved;
};
} // namespace

class TstLaunch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Counts the images the album saver was given; each termination test zeroes it first and then
    // compares it with its expected count.
    int saved = 0;
    AppDelegate* app() { return AppDelegate::shared(); }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        // Replaces the album saver once for the whole test case, so a kept signature increments
        // saved instead of reaching a real album.
        app()->setAlbumSaver([this](const QImage&) { ++saved; });
    }
    // Tears the app down after each test, so the next test's application() call builds a new
    // window and root.
    void cleanup() { app()->tearDown(); }

    // Removing isFirstInstall makes application() treat this as a first launch. The test expects
    // the guide as root, the key then set true, four guide images and a 375 by 667 window.
    void firstLaunchShowsGuideOnceThenLogin()
    {
        pos::Settings::shared().remove(QStringLiteral("isFirstInstall"));
        QVERIFY(app()->application());
        auto* guide = qobject_cast<GuideViewController*>(app()->window()->rootViewController());
        QVERIFY(guide);
        QVERIFY(pos::Settings::shared().boolValue(QStringLiteral("isFirstInstall")));
        QCOMPARE(guide->imageArr().size(), 4);
        QCOMPARE(app()->window()->size(), QSize(375, 667));

        // Pages 1-3 advance by one page on a tap; the last page's area outside the button does nothing.
        auto* scroll = guide->scrollView();
        // A tap on page N moves the offset to N page widths: page 1 gives 375, page 2 gives 750
        // and page 3 gives 1125.
        for (int page = 1; page <= 3; ++page) {
            pos::tap(pos::findByName(scroll->contentView(), QStringLiteral("guidePage%1").arg(page)));
            QCOMPARE(scroll->contentOffsetX(), page * 375);
        }
        // The point (100, 100) on the last page lies above the button, so the offset stays at 3 *
        // 375 = 1125.
        pos::tap(pos::findByName(scroll->contentView(), QStringLiteral("guidePage4")), QPoint(100, 100));
        QCOMPARE(scroll->contentOffsetX(), 3 * 375);
        auto* button = pos::findButton(scroll->contentView(), QStringLiteral("立即体验"));
        QVERIFY(button);
        // The button's top is the window height scaled by 488/568 in integer arithmetic: 667 * 488
        // = 325496, and 325496 / 568 = 573 after truncation. It is full width and 50 high.
        QCOMPARE(button->geometry(), QRect(0, 667 * 488 / 568, 375, 50));
        button->click();
        // The login comes up presented over the guide, inside a sign nav stack, rather than
        // replacing the root.
        auto* nav = qobject_cast<SignNavController*>(guide->presentedViewController());
        QVERIFY(nav);
        QVERIFY(qobject_cast<LoginController*>(nav->topViewController()));
        QCOMPARE(app()->window()->rootViewController(), guide); // the guide stays beneath

        // The next launch goes to the login directly.
        app()->tearDown();
        // isFirstInstall is true by now, so this launch skips the guide and makes the sign nav
        // stack with the login the root.
        app()->application();
        auto* root = qobject_cast<SignNavController*>(app()->window()->rootViewController());
        QVERIFY(root);
        QVERIFY(qobject_cast<LoginController*>(root->topViewController()));
    }

    void swipingSnapsToWholePages()
    {
        pos::Settings::shared().remove(QStringLiteral("isFirstInstall"));
        app()->application();
        auto* guide = qobject_cast<GuideViewController*>(app()->window()->rootViewController());
        QWidget* page = pos::findByName(guide->scrollView()->contentView(), QStringLiteral("guidePage1"));
        // Sends press, move and release straight to the page widget at height 300, so the scroll
        // view sees a drag without waiting for the event loop. Positions are local to the page and
        // mapped to global coordinates for each event.
        auto drag = [&](int fromX, int toX) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(fromX, 300), page->mapToGlobal(QPointF(fromX, 300)), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(page, &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(toX, 300), page->mapToGlobal(QPointF(toX, 300)), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(page, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(toX, 300), page->mapToGlobal(QPointF(toX, 300)), Qt::LeftButton, {}, {});
            QApplication::sendEvent(page, &release);
        };
        // A 150-point drag to the left from the first page moves exactly one page, to offset 375.
        drag(300, 150); // a long drag to the left: next page
        QCOMPARE(guide->scrollView()->contentOffsetX(), 375);
        // A 30-point drag falls short of a page turn, so the offset stays at 375.
        drag(200, 170); // a short one springs back
        QCOMPARE(guide->scrollView()->contentOffsetX(), 375);
    }

    void goToMainTabBeforeLoginDoesNothing()
    {
        // The login stack, with a screen pushed on it: nothing is popped or shown.
        pos::Settings::shared().setValue(QStringLiteral("isFirstInstall"), true);
        // With isFirstInstall true, the root after launch is the login navigation stack.
        QVERIFY(app()->application());
        auto* nav = qobject_cast<NavigationController*>(app()->window()->rootViewController());
        QVERIFY(nav);
        nav->pushViewController(new PlaceholderViewController(QStringLiteral("忘记密码"), QStringLiteral("Pushed")), false);
        const auto stack = nav->viewControllers();
        QCOMPARE(stack.size(), 2);
        // Clearing the home stack first means that any stack goToMainTab registered would show as
        // non-null in the last check.
        app()->setZNaviController(nullptr);
        app()->goToMainTab();
        // Runs any work goToMainTab posted before the checks. Comparing against the stack copied
        // earlier shows that nothing was popped or pushed.
        QCoreApplication::processEvents();
        QCOMPARE(app()->window()->rootViewController(), nav);
        QCOMPARE(nav->viewControllers(), stack);
        QCOMPARE(nav->presentedViewController(), nullptr);
        QCOMPARE(app()->zNaviController(), nullptr);
    }

    // The screen went before termination (the driver closes it after the third
    // refused upload): what it handed over is kept, unless the driver's upload
    // was accepted, as it says while it lives or said when the screen went.
    void terminationSaveAfterTheScreenWent_data()
    {
        QTest::addColumn<bool>("strokes");
        QTest::addColumn<bool>("handedOver"); // the screen handed its drawing over as it went
        QTest::addColumn<int>("driver");      // 1 upload accepted, 2 upload failed
        QTest::addColumn<int>("afterwards");  // 0 driver stays, 1 driver gone, 2 driver accepts later
        QTest::addColumn<int>("expected");
        // A save is expected only when a drawing with strokes was handed over and the driver never
        // reported an accepted upload, whether the driver still lives or is gone.
        QTest::newRow("refused, screen closed") << true << true << 2 << 0 << 1;
        QTest::newRow("refused, screen and driver gone") << true << true << 2 << 1 << 1;
        QTest::newRow("accepted, screen and driver gone") << true << true << 1 << 1 << 0;
        QTest::newRow("accepted after the screen went") << true << true << 2 << 2 << 0;
        QTest::newRow("empty pad") << false << true << 2 << 1 << 0;
        QTest::newRow("nothing handed over") << true << false << 2 << 0 << 0;
    }
    void terminationSaveAfterTheScreenWent()
    {
        QFETCH(bool, strokes);
        QFETCH(bool, handedOver);
        QFETCH(int, driver);
        QFETCH(int, afterwards);
        QFETCH(int, expected);
        saved = 0;
        // Clears any screen left registered by an earlier row.
        app()->setSignatureVC(nullptr);
        auto screen = std::make_unique<FakeSignatureScreen>(strokes);
        auto d = std::make_unique<FakeDriver>(driver == 1);
        app()->setSignatureVC(screen.get());
        app()->setSaveImageProcess(d.get());
        FakeSignatureScreen other(true);
        // The other screen has strokes, so if its handover were kept, the count would show it.
        app()->keepSignature(&other); // not the registered screen: ignored
        if (handedOver)
            app()->keepSignature(screen.get());
        // Destroying the screen is expected to clear the registration, as the next check confirms;
        // whatever keepSignature took has to outlive the screen.
        screen.reset();
        QCOMPARE(app()->signatureVC(), nullptr);
        // With 1 the driver is destroyed before termination. With 2 it turns to accepted after the
        // screen went, and that row expects 0, so a living driver's answer is read at termination
        // time.
        if (afterwards == 1)
            d.reset();
        else if (afterwards == 2)
            d->m_saved = true;
        // Only this call may save; the count must then equal expected.
        app()->applicationWillTerminate();
        QCOMPARE(saved, expected);
    }

    // Which drawn signatures are kept at termination.
    void terminationSave_data()
    {
        QTest::addColumn<int>("screen");  // 0 none, 1 empty pad, 2 strokes
        QTest::addColumn<int>("driver");  // 0 none, 1 upload accepted, 2 upload failed
        QTest::addColumn<bool>("laterSale"); // a new signature screen after the driver registered
        QTest::addColumn<int>("expected");
        // A save needs strokes on the currently registered screen and no accepted upload reported
        // since that screen registered. In the later-sale rows the second screen comes after an
        // accepted driver, so its strokes are kept (1) and an empty pad is not (0).
        QTest::newRow("no sale reached the signature") << 0 << 0 << false << 0;
        QTest::newRow("empty pad") << 1 << 0 << false << 0;
        QTest::newRow("upload accepted") << 2 << 1 << false << 0;
        QTest::newRow("first sale, driver not registered yet") << 2 << 0 << false << 1;
        QTest::newRow("upload failed") << 2 << 2 << false << 1;
        QTest::newRow("later sale after an accepted upload is not lost") << 2 << 1 << true << 1;
        QTest::newRow("later sale with an empty pad") << 1 << 1 << true << 0;
    }
    void terminationSave()
    {
        QFETCH(int, screen);
        QFETCH(int, driver);
        QFETCH(bool, laterSale);
        QFETCH(int, expected);
        saved = 0;
        std::unique_ptr<FakeSignatureScreen> first, second;
        std::unique_ptr<FakeDriver> d;
        app()->setSignatureVC(nullptr);
        if (screen > 0) {
            // With laterSale the first screen always has strokes, so only the second screen's pad,
            // chosen by screen == 2, decides the row.
            first = std::make_unique<FakeSignatureScreen>(laterSale ? true : screen == 2);
            app()->setSignatureVC(first.get());
        }
        if (driver > 0) {
            d = std::make_unique<FakeDriver>(driver == 1);
            app()->setSaveImageProcess(d.get());
        }
        if (laterSale) {
            second = std::make_unique<FakeSignatureScreen>(screen == 2);
            app()->setSignatureVC(second.get());
        }
        app()->applicationWillTerminate();
        QCOMPARE(saved, expected);
        // Other life-cycle notices keep nothing.
        saved = 0;
        // Going to the background and resigning active must not save; saved was zeroed just
        // before.
        app()->applicationDidEnterBackground();
        app()->applicationWillResignActive();
        QCOMPARE(saved, 0);
    }

    // The fake screen asks for landscape. Presenting it in a SignNavController is expected to turn
    // the window to 667 by 375, and dismissing it to return it to portrait.
    void signatureScreenTurnsLandscapeInsideSignNav()
    {
        pos::Settings::shared().setValue(QStringLiteral("isFirstInstall"), true);
        app()->application();
        auto* root = qobject_cast<SignNavController*>(app()->window()->rootViewController());
        auto* sig = new FakeSignatureScreen(false);
        auto* stack = new SignNavController(sig);
        root->topViewController()->presentViewController(stack, false);
        QCOMPARE(app()->window()->orientation(), Orientation::Landscape);
        QCOMPARE(app()->window()->size(), QSize(667, 375));
        stack->dismissViewControllerAnimated(false);
        QCOMPARE(app()->window()->orientation(), Orientation::Portrait);
    }

    void objectStoreKeepsOneTariffRow()
    {
        auto* ctx = app()->managedObjectContext();
        // The store must sit in a file whose path ends in /LYT5.sqlite, not only in memory.
        QVERIFY(ctx->openedOnDisk());
        QVERIFY(ctx->filePath().endsWith(QLatin1String("/LYT5.sqlite")));
        // Each pass deletes every tariff row, saves, inserts one row and saves again. The second
        // id holds a quote, a semicolon and a comment marker and must come back as the very same
        // text, so the entity ends with exactly one row.
        for (const QString& id : {QStringLiteral("T1"), QStringLiteral("T2' OR 1=1; --")}) {
            for (const auto& row : ctx->fetch(AppDelegate::kTariffEntity))
                ctx->remove(row);
            QVERIFY(ctx->save());
            ctx->insert(AppDelegate::kTariffEntity, {{QStringLiteral("terminalID"), id}, {QStringLiteral("fee"), QStringLiteral("0.006_25")}});
            QVERIFY(ctx->hasChanges());
            QVERIFY(ctx->save());
        }
        const auto rows = ctx->fetch(AppDelegate::kTariffEntity);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("terminalID")), QStringLiteral("T2' OR 1=1; --"));
        // A second context over the same file sees the saved row.
        pos::ObjectContext other(ctx->filePath(), app()->managedObjectModel());
        QCOMPARE(other.fetch(AppDelegate::kTariffEntity).size(), 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot. The .moc include supplies
// the meta code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TstLaunch)
#include "tst_launch.moc"
