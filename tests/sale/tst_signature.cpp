// The signature pad and screen: strokes as segments, undo and redo per stroke,
// capture at one pixel per point, the empty confirm, one delivery per 10 s,
// the touch suspension, the registration with the application delegate.
#include "SaleFixture.h"

#include "DefaultMessage.h"
#include "NavigationController.h"
#include "SaleHooks.h"
#include "ZSignView.h"
#include "ZSignatureController.h"

#include <QLabel>
#include <QtTest>

namespace {
// Stands in for the sale driver: each didGetSignature call appends the image and the sending
// screen, so entry i of images and of screens belong to the same delivery, and the list size
// counts deliveries.
class RecordingDriver : public QObject, public SignatureDelegate {
public:
    void didGetSignature(const QImage& image, ZSignatureController* screen) override
    {
        images << image;
        screens << screen;
    }
    QList<QImage> images;
    QList<ZSignatureController*> screens;
};

// One stroke: down at the first point, a move to each further point, up.
void stroke(ZSignView* v, const QList<QPointF>& points)
{
    // The list must hold at least one point; with a single point mid(1) is empty, so the stroke is
    // a tap that leaves no segment.
    v->touchesBegan({points.first()});
    v->touchesMoved(points.mid(1));
    v->touchesEnded();
}
} // namespace

// env lives for the whole program and sets the clock once; fx and driver are made fresh in init()
// and dropped in cleanup(), so each case starts with no presented screen and no recorded
// deliveries.
class TstSignature : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SaleFixture> fx;
    std::unique_ptr<RecordingDriver> driver;

    // Shows a signature screen for the amount 000000002058 and a 19-digit card, with the recording
    // driver as its delegate, and returns once the screen has appeared.
    ZSignatureController* present()
    {
        auto* screen = new ZSignatureController;
        screen->setStrAmount(QStringLiteral("000000002058"));
        screen->setStrCardNumber(QStringLiteral("6222021234567890123"));
        screen->setDelegate(driver.get());
        fx->nav->presentViewController(new SignNavController(screen), false);
        // QTRY_VERIFY returns from its function on failure, which a function returning a pointer
        // cannot do, so the check runs inside a lambda returning void; a failure is still
        // recorded, but present() goes on and returns the screen.
        [&] { QTRY_VERIFY(screen->isAppeared()); }();
        return screen;
    }
    // Null when nothing is presented over the screen's navigation controller, or when what is
    // presented is not an alert, since qobject_cast yields null on a type mismatch.
    ZAlertController* alertOn(ZSignatureController* s) const
    {
        return qobject_cast<ZAlertController*>(s->navigationController()->presentedViewController());
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init()
    {
        // Set before each case because the information line quotes this name.
        DefaultMessage::shareDefaultMessage()->setScompany(QStringLiteral("上海测试商户"));
        fx = std::make_unique<SaleFixture>();
        driver = std::make_unique<RecordingDriver>();
    }
    // Dismisses anything left presented before the boxes are closed and the fixture is destroyed;
    // driver goes last, so the delegate of any screen the fixture still holds stays alive while it
    // is torn down.
    void cleanup()
    {
        if (fx->nav->presentedViewController())
            fx->nav->dismissViewControllerAnimated(false);
        fx->closeAllBoxes();
        fx.reset();
        driver.reset();
    }

    // Moves after the first point; n moves should give n segments.
    void strokes_become_segments_data()
    {
        QTest::addColumn<int>("moves");
        QTest::newRow("tap") << 0;
        QTest::newRow("one move") << 1;
        QTest::newRow("five moves") << 5;
    }
    // Points rise by (10, 5) per move: with five moves they run (10,10), (20,15) … (60,35), and
    // segment 0 goes from (10,10) to (20,15); a tap gives no segment.
    void strokes_become_segments()
    {
        QFETCH(int, moves);
        ZSignView v;
        v.resize(300, 200);
        QList<QPointF> pts{{10, 10}};
        for (int i = 1; i <= moves; ++i)
            pts << QPointF(10 + 10 * i, 10 + 5 * i);
        stroke(&v, pts);
        QCOMPARE(v.linesCompleted().size(), moves);
        for (int i = 0; i < moves; ++i) {
            QCOMPARE(v.linesCompleted()[i]->begin, pts[i]);
            QCOMPARE(v.linesCompleted()[i]->end, pts[i + 1]);
            QCOMPARE(v.linesCompleted()[i]->color, QColor(Qt::black));
        }
    }

    // Undo and redo work on whole strokes: the first stroke's three points make two segments and
    // the second's four make three, so one undo leaves 2 ending at (20,0), and one redo brings all
    // three back.
    void undo_and_redo_a_stroke_at_a_time()
    {
        ZSignView v;
        v.resize(300, 200);
        stroke(&v, {{0, 0}, {10, 0}, {20, 0}});
        stroke(&v, {{0, 50}, {10, 50}, {20, 50}, {30, 50}});
        QCOMPARE(v.linesCompleted().size(), 5);
        v.undo();
        QCOMPARE(v.linesCompleted().size(), 2);
        QCOMPARE(v.linesCompleted().last()->end, QPointF(20, 0));
        v.redo();
        QCOMPARE(v.linesCompleted().size(), 5);
        QCOMPARE(v.linesCompleted().last()->end, QPointF(30, 50));
        v.undo();
        v.undo();
        QVERIFY(v.linesCompleted().isEmpty());
        v.undo(); // nothing left to undo
        // Each redo restores one stroke in order, so two redos return to 5 segments.
        v.redo();
        v.redo();
        QCOMPARE(v.linesCompleted().size(), 5);
        // After a clear, undoing an earlier stroke finds none of its segments.
        v.cleanSign();
        QVERIFY(v.linesCompleted().isEmpty());
        v.undo();
        QVERIFY(v.linesCompleted().isEmpty());
        // A new stroke drops the redo history.
        stroke(&v, {{5, 5}, {6, 6}});
        // The two-point stroke made one segment; with the history dropped, redo adds nothing.
        v.redo();
        QCOMPARE(v.linesCompleted().size(), 1);
    }

    // The cancelled stroke's two segments form one group: after the later one-segment stroke, the
    // first undo removes 1 (3 to 2) and the second removes the cancelled pair.
    void a_cancelled_stroke_still_closes_its_group()
    {
        ZSignView v;
        v.resize(300, 200);
        v.touchesBegan({{0, 0}});
        v.touchesMoved({{5, 5}, {9, 9}});
        v.touchesCancelled();
        stroke(&v, {{50, 50}, {60, 60}});
        QCOMPARE(v.linesCompleted().size(), 3);
        v.undo();
        QCOMPARE(v.linesCompleted().size(), 2);
        v.undo();
        QVERIFY(v.linesCompleted().isEmpty());
    }

    // All touches feed one open segment in the order given: the second began point (100,100)
    // replaces the first as its start, then (1,1) closes it and opens the next, which (101,101)
    // closes, giving two segments across both fingers.
    void two_fingers_share_one_open_segment()
    {
        ZSignView v;
        v.resize(300, 200);
        v.touchesBegan({{0, 0}, {100, 100}});
        v.touchesMoved({{1, 1}, {101, 101}});
        v.touchesEnded();
        QCOMPARE(v.linesCompleted().size(), 2);
        QCOMPARE(v.linesCompleted()[0]->begin, QPointF(100, 100));
        QCOMPARE(v.linesCompleted()[0]->end, QPointF(1, 1));
        QCOMPARE(v.linesCompleted()[1]->begin, QPointF(1, 1));
        QCOMPARE(v.linesCompleted()[1]->end, QPointF(101, 101));
    }

    // A press at x=20 and moves to 30, 40, 50 and 60 give four segments; each move event is built
    // to report the left button as held. A click with no move adds nothing, like a tap.
    void the_mouse_draws_strokes()
    {
        ZSignView v;
        v.resize(300, 200);
        v.show();
        QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(20, 20));
        for (int x = 30; x <= 60; x += 10) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 20), v.mapToGlobal(QPointF(x, 20)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&v, &move);
        }
        QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(v.linesCompleted().size(), 4);
        QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(v.linesCompleted().size(), 4);
    }

    void capture_is_one_pixel_per_point_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("300x200") << QSize(300, 200);
        QTest::newRow("657x325") << QSize(657, 325);
    }
    // The 100-point line along y=20 must land on pixel row 20 of an image the size of the pad in
    // points: pixel (70,20) lies on it and is black, (70,60) lies off it and is white.
    void capture_is_one_pixel_per_point()
    {
        QFETCH(QSize, size);
        // Drawn on a screen of two pixels per point, captured at one.
        auto* screen = present();
        screen->signView()->resize(size);
        stroke(screen->signView(), {{20, 20}, {120, 20}});
        const QImage img = screen->signView()->captureImage();
        QCOMPARE(img.size(), size);
        QCOMPARE(img.devicePixelRatio(), 1.0);
        QCOMPARE(img.pixelColor(70, 20), QColor(Qt::black));
        QCOMPARE(img.pixelColor(70, 60), QColor(Qt::white));
    }

    // On appearing, the screen is registered as the delegate's signature screen and armed
    // (isOnce). The pad sits 5 points in from each side and leaves 50 below: in a window W by H it
    // is QRect(5, 0, W−10, H−50).
    void screen_is_landscape_and_registered()
    {
        auto* screen = present();
        QVERIFY(fx->window->width() > fx->window->height());
        QCOMPARE(AppDelegate::shared()->signatureVC(), screen);
        QVERIFY(screen->isOnce());
        QCOMPARE(screen->signView()->geometry(),
                 QRect(5, 0, fx->window->width() - 10, fx->window->height() - 50));
        QTRY_VERIFY(screen->lblSignTip()->text().contains(QStringLiteral("手写输入您的签名并确认")));
        stroke(screen->signView(), {{100, 100}, {140, 80}, {180, 120}, {220, 90}, {260, 110}});
        stroke(screen->signView(), {{300, 80}, {320, 150}, {350, 100}});
        fx->saveSnapshot(QStringLiteral("sale-signature"));
        fx->verifyNothingLeft();
    }

    void empty_confirm_asks_for_a_signature_and_stays_armed()
    {
        auto* screen = present();
        screen->signView()->touchesBegan({{10, 10}});
        screen->signView()->touchesEnded(); // a tap leaves no stroke
        // With no segment on the pad, confirm puts up a one-button alert instead of delivering.
        screen->submitBtn()->click();
        QVERIFY(alertOn(screen));
        QCOMPARE(alertOn(screen)->title(), QStringLiteral("提示"));
        QCOMPARE(alertOn(screen)->message(), QStringLiteral("请进行签名"));
        QCOMPARE(alertOn(screen)->actions().size(), 1);
        QCOMPARE(alertOn(screen)->actions()[0].title, QStringLiteral("确认"));
        alertOn(screen)->buttonAtIndex(0)->click();
        QTRY_VERIFY(!alertOn(screen));
        // Dismissing the alert delivers nothing and leaves the screen armed.
        QVERIFY(driver->images.isEmpty());
        // Drawn now: delivered at once.
        stroke(screen->signView(), {{10, 10}, {50, 40}});
        screen->submitBtn()->click();
        QCOMPARE(driver->images.size(), 1);
        QCOMPARE(driver->screens.first(), screen);
        QCOMPARE(driver->images.first().size(), screen->signView()->size());
        // Cleared: asked again.
        pos::endIgnoringInteractionEvents();
        screen->setIsOnce(true);
        screen->cleanSignBtn()->click();
        screen->submitBtn()->click();
        QVERIFY(alertOn(screen));
        // Still only the one earlier delivery.
        QCOMPARE(driver->images.size(), 1);
    }

    // The first capture delivers, disarms the screen and suspends touch; a second one at once is
    // dropped. Once the re-arm fires on the test clock, a third capture delivers again.
    void two_confirms_within_ten_seconds_deliver_once()
    {
        auto* screen = present();
        stroke(screen->signView(), {{10, 10}, {50, 40}});
        screen->captureSign();
        // Touch handling is suspended until the driver starts the upload.
        QVERIFY(pos::isIgnoringInteractionEvents());
        screen->captureSign();
        QCOMPARE(driver->images.size(), 1);
        QVERIFY(!screen->isOnce());
        // Re-armed 10 seconds later (milliseconds on the test clock).
        QTRY_VERIFY(screen->isOnce());
        screen->captureSign();
        QCOMPARE(driver->images.size(), 2);
        // Lifted by hand so the suspension does not outlast the case.
        pos::endIgnoringInteractionEvents();
    }

    void the_suspension_swallows_taps_and_leaving_lifts_it()
    {
        auto* screen = present();
        stroke(screen->signView(), {{10, 10}, {50, 40}});
        screen->captureSign();
        QVERIFY(pos::isIgnoringInteractionEvents());
        // Mouse input during the suspension must leave this segment count unchanged.
        const int before = int(screen->signView()->linesCompleted().size());
        QTest::mousePress(screen->signView(), Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(screen->signView(), QPoint(150, 100));
        QTest::mouseRelease(screen->signView(), Qt::LeftButton, {}, QPoint(150, 100));
        QCOMPARE(int(screen->signView()->linesCompleted().size()), before);
        // The driver dismisses the screen: the suspension goes with it.
        fx->nav->dismissViewControllerAnimated(false);
        QVERIFY(!pos::isIgnoringInteractionEvents());
        fx->verifyNothingLeft();
    }

    // The line stays hidden until the button is pressed, and the button then hides itself, so the
    // line cannot be closed again. Amount 000000002058 reads as ￥20.58; of the 19 card digits the
    // first 6 and the last 4 show, with 9 asterisks between.
    void information_button_reveals_the_line_for_good()
    {
        auto* screen = present();
        QVERIFY(!screen->lblAmountTip()->isVisible());
        screen->btnAmountInfo()->click();
        QVERIFY(!screen->btnAmountInfo()->isVisible());
        QVERIFY(screen->lblAmountTip()->isVisible());
        // The card number is for the merchant's information: masked.
        QCOMPARE(screen->lblAmountTip()->text(),
                 QStringLiteral("商户名称: 上海测试商户; 交易金额: ￥20.58元; 交易卡号: 622202*********0123"));
    }

    // saveImage stores nothing for an empty pad and one pad-sized image once a stroke is drawn.
    // The saver is unset at the end because its lambda holds a reference to the local list, which
    // dies when the case returns.
    void unsent_signature_is_kept_at_termination()
    {
        QList<QImage> saved;
        AppDelegate::shared()->setAlbumSaver([&saved](const QImage& img) { saved << img; });
        auto* screen = present();
        AppDelegate::shared()->saveImage();
        QVERIFY(saved.isEmpty()); // nothing drawn
        stroke(screen->signView(), {{10, 10}, {50, 40}});
        AppDelegate::shared()->saveImage();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().size(), screen->signView()->size());
        AppDelegate::shared()->setAlbumSaver({});
    }
};

QTEST_MAIN(TstSignature)
#include "tst_signature.moc"
