// Boxes, alerts and the busy indicator over a landscape screen (the
// signatures') and a portrait one: each lies wholly inside the window as it is
// shown, centred, also when the window turns while it is up.
#include "PopupAction.h"
#include "PopupViewController.h"
#include "ScreenFixture.h"

#include <QImage>
#include <QtTest>
#include <cmath>

namespace {

// A landscape-only screen, as the signature screens are.
class LandscapeScreen : public ViewController {
public:
    // Presenting a stack with this screen on top turns the window to landscape.
    Orientation supportedInterfaceOrientations() const override { return Orientation::Landscape; }
};

// The rectangle, in window points, of the pixels of exactly this colour.
QRectF pixelsOf(const QImage& shot, const QColor& colour)
{
    // Each pixel must equal the whole colour value exactly, so shaded or blended edge pixels do
    // not count.
    const QRgb want = colour.rgba();
    // The bounds start inverted, with left past the right edge and right at -1, so the first match
    // sets all four.
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (line[x] != want)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right is still -1 only when no pixel matched. That gives an empty rectangle, which the
    // caller reports as nothing shown.
    if (right < 0)
        return {};
    const double dpr = shot.devicePixelRatio();
    // Pixels become window points through the device pixel ratio: at ratio 2, columns 100 to 299
    // give x 50 and width 100.
    return QRectF(left / dpr, top / dpr, (right - left + 1) / dpr, (bottom - top + 1) / dpr);
}

QRectF inWindow(QWidget* w, Window* window)
{
    // The widget's origin is mapped into window coordinates. A null widget gives an empty
    // rectangle, so a missing panel fails as nothing shown.
    return w ? QRectF(QRect(w->mapTo(window, QPoint(0, 0)), w->size())) : QRectF();
}

} // namespace

class TestDialogPlacement : public QObject {
    Q_OBJECT
private slots:
    void lies_inside_the_window_centred_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("landscape"); // shown over the landscape screen
        QTest::addColumn<bool>("turned");    // the window turns while it is up
        // Five kinds times three placements give fifteen rows. turned occurs only with landscape,
        // since it is the landscape stack that turns.
        for (const char* kind : {"box", "two-button box", "alert", "alert view", "busy indicator"}) {
            QTest::addRow("%s over a portrait screen", kind) << QString::fromLatin1(kind) << false << false;
            QTest::addRow("%s over a landscape screen", kind) << QString::fromLatin1(kind) << true << false;
            QTest::addRow("%s, the window turns to portrait under it", kind) << QString::fromLatin1(kind) << true << true;
        }
    }
    void lies_inside_the_window_centred()
    {
        QFETCH(QString, kind);
        QFETCH(bool, landscape);
        QFETCH(bool, turned);
        // A 375 by 667 portrait window with the sample form on the main stack. Its destructor
        // fails the case if an alert or the busy indicator is still up.
        ScreenFixture f;
        ViewController* host = f.sample();
        SignNavController* signNav = nullptr;
        if (landscape) {
            // As the sale shows its signature screen: a stack of its own, over the main one.
            host = new LandscapeScreen;
            signNav = new SignNavController(host);
            // Presenting over the main stack must swap the window to 667 by 375.
            f.nav->presentViewController(signNav, false);
            QCOMPARE(f.window->orientation(), Orientation::Landscape);
            QCOMPARE(f.window->size(), QSize(667, 375));
        }

        QPointer<PopupViewController> box;
        QPointer<ZAlertController> alert;
        QPointer<ZAlertView> alertView;
        // Both box kinds end with "box"; only the two-button box passes a cancel title, and the
        // other passes an empty string.
        if (kind.endsWith(QLatin1String("box"))) {
            PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("商户信息提交失败"), QStringLiteral("确定"),
                                        kind.startsWith(QLatin1String("two")) ? QStringLiteral("取消") : QString(),
                                        nullptr, nullptr, host);
            box = qobject_cast<PopupViewController*>(f.top());
            QVERIFY(box);
        } else if (kind == QLatin1String("alert")) {
            ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("签名上传失败"), QStringLiteral("取消"),
                                         QStringLiteral("确定"), nullptr, nullptr, host);
            alert = qobject_cast<ZAlertController*>(f.top());
            QVERIFY(alert);
        } else if (kind == QLatin1String("alert view")) {
            alertView = ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("正在上传签名"), 0);
            QVERIFY(alertView);
        } else {
            // No handle is kept for the indicator; it is found later through hudView.
            ZUIAction::showDarkHUD(QStringLiteral("正在提交"));
        }

        if (turned) {
            // A portrait screen comes on top of the landscape stack under the dialog.
            signNav->pushViewController(new SampleFormScreen(QStringLiteral("竖屏")), false);
            QCOMPARE(f.window->orientation(), Orientation::Portrait);
        }
        // Lets the layout and resize events after a turn reach the dialog before it is measured.
        QCoreApplication::processEvents();
        const QSize screen = f.window->size();
        QCOMPARE(screen, landscape && !turned ? QSize(667, 375) : QSize(375, 667));

        QRectF shown;
        QList<QWidget*> buttons;
        if (box) {
            shown = inWindow(box->panel(), f.window.get());
            buttons << box->okButton();
            if (box->cancelButton())
                buttons << box->cancelButton();
        } else if (alert) {
            // The panel is looked up by its object name inside the alert's view.
            shown = inWindow(alert->view()->findChild<QWidget*>(QStringLiteral("alertPanel")), f.window.get());
            buttons << alert->buttonAtIndex(0) << alert->buttonAtIndex(1);
        } else if (alertView) {
            shown = inWindow(alertView->findChild<QWidget*>(QStringLiteral("alertPanel")), f.window.get());
            buttons << alertView->buttonAtIndex(0);
        } else {
            // The indicator's box is painted: find its colour in the overlay's picture.
            QWidget* hud = ZUIAction::hudView();
            QVERIFY(hud);
            // The overlay spans the whole window. The box inside it is only painted, so its place
            // comes from the pixels of colour 24,24,24.
            QCOMPARE(hud->geometry(), QRect(QPoint(0, 0), f.window->size()));
            shown = pixelsOf(hud->grab().toImage(), QColor(24, 24, 24));
        }
        // Spaces become dashes: the two-button box over a landscape screen that turns is saved as
        // placement-two-button-box-landscape-turned.
        const QString name = QStringLiteral("placement-%1-%2%3")
                                 .arg(kind, landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                                      turned ? QStringLiteral("-turned") : QString())
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        f.saveSnapshot(name);

        QVERIFY2(!shown.isEmpty(), "nothing shown");
        // The window in its own coordinates, at its size after any turn.
        const QRectF window(QPointF(0, 0), QSizeF(screen));
        QVERIFY2(window.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 leaves the window %5x%6")
                                                       .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                                       .arg(screen.width()).arg(screen.height())));
        // Every button must also be visible and lie inside the window, not just the panel.
        for (QWidget* b : buttons) {
            QVERIFY(b && b->isVisible());
            QVERIFY(window.contains(inWindow(b, f.window.get())));
        }
        // The horizontal centre must be within one point of the middle, which allows for rounding.
        QVERIFY2(std::abs(shown.center().x() - screen.width() / 2.0) <= 1.0, qPrintable(QString::number(shown.center().x())));
        // Worked through the formula: a portrait height of 667 puts the top at about 192.8, and a
        // landscape height of 375 puts it at about 72.2.
        if (box) {
            // The box stands a little above the middle: its top at (H - 200) * 90 / 218.
            QVERIFY(std::abs(shown.top() - (screen.height() - 200) * 90.0 / 218.0) <= 1.0);
        } else {
            QVERIFY2(std::abs(shown.center().y() - screen.height() / 2.0) <= 1.0, qPrintable(QString::number(shown.center().y())));
        }
        // The mask behind a box or an alert covers the whole window.
        if (box)
            QCOMPARE(box->view()->geometry(), QRect(QPoint(0, 0), screen));
        if (alert)
            QCOMPARE(alert->view()->geometry(), QRect(QPoint(0, 0), screen));

        // Each kind is closed again so that the fixture's end-of-case check finds nothing left up.
        if (box) {
            box->okButtonAction();
            QTRY_VERIFY(!box);
        } else if (alert) {
            alert->dismissViewControllerAnimated(false);
            QTRY_VERIFY(!alert);
        } else if (alertView) {
            alertView->dismissWithClickedButtonIndex(0, false);
        } else {
            // One dismiss balances the one show, which brings the indicator count back to zero.
            ZUIAction::dismissHUD();
        }
    }
};

// QTEST_MAIN gives this widget test a QApplication.
QTEST_MAIN(TestDialogPlacement)
#include "tst_dialog_placement.moc"
