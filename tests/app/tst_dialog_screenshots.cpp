// Pictures of every kind of box, indicator, notice and alert over a sample
// screen, saved under the build tree (screenshots/) for a person to look at.
#include "PopupAction.h"
#include "PopupViewController.h"
#include "ScreenFixture.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QtTest>

class TestDialogScreenshots : public QObject {
    Q_OBJECT
private slots:
    // Dismisses one HUD per pass until hudCount reports zero. A HUD left by a row that failed part
    // way therefore cannot show up in the next row's picture.
    void cleanup()
    {
        while (ZUIAction::hudCount() > 0)
            ZUIAction::dismissHUD();
    }

    // Each row's name is both the kind tested below and the name given to saveSnapshot.
    // "screen_alone" matches no branch, so it pictures the sample screen with nothing over it.
    void each_kind_over_sample_screen_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"screen_alone", "box_one_button", "box_two_buttons", "box_long_message", "hud_dark",
                              "hud_light", "hud_progress", "notice_success", "notice_fail", "notice_info",
                              "alert_view_one_button", "alert_view_two_buttons", "alert_hosted"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void each_kind_over_sample_screen()
    {
        QFETCH(QString, kind);
        ScreenFixture f;
        const QString warm = QStringLiteral("温馨提示");
        const QString ok = QStringLiteral("确定");
        const QString cancel = QStringLiteral("取消");
        QColor expectAtCentre; // a pixel of what was shown, checked in the picture
        if (kind == QLatin1String("box_one_button")) {
            // The one-button box differs from the two-button one only in that its cancel title is
            // a null QString.
            PopupAction::popupWithTitle(warm, QStringLiteral("服务器连接失败, 请稍后重试"), ok, QString(), nullptr, nullptr, nullptr);
        } else if (kind == QLatin1String("box_two_buttons")) {
            PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("您确定要退出登录吗?"), ok, cancel, nullptr, nullptr, nullptr);
        } else if (kind == QLatin1String("box_long_message")) {
            PopupAction::popupWithTitle(warm,
                                        QStringLiteral("您的资料正在审核中，审核通过后即可使用收款功能。如有疑问，请拨打客服热线，"
                                                       "我们将竭诚为您服务。审核一般需要一到三个工作日，请耐心等待。"),
                                        ok, QString(), nullptr, nullptr, nullptr);
        } else if (kind == QLatin1String("hud_dark")) {
            ZUIAction::showDarkHUD(QStringLiteral("正在登录..."));
        } else if (kind == QLatin1String("hud_light")) {
            ZUIAction::showLightHUD(QStringLiteral("加载中"));
        } else if (kind == QLatin1String("hud_progress")) {
            ZUIAction::showProgress(0.65f, QStringLiteral("正在上传签名"), false);
        } else if (kind == QLatin1String("notice_success")) {
            // Notice rows first show a HUD and then end it with a success or failure text. The
            // picture therefore shows the notice that takes the HUD's place.
            ZUIAction::showDarkHUD();
            ZUIAction::dismissHUDWithSucess(QStringLiteral("提交成功"));
        } else if (kind == QLatin1String("notice_fail")) {
            ZUIAction::showDarkHUD();
            ZUIAction::dismissHUDWithFail(QStringLiteral("网络连接失败"));
        } else if (kind == QLatin1String("notice_info")) {
            ZUIAction::showInfoHUD(QStringLiteral("请先连接刷卡器"));
        } else if (kind == QLatin1String("alert_view_one_button")) {
            QVERIFY(ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("签到成功"), 0));
        } else if (kind == QLatin1String("alert_view_two_buttons")) {
            QVERIFY(ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("检测到新版本, 是否更新?"), cancel,
                                                  QStringLiteral("更新")));
        } else if (kind == QLatin1String("alert_hosted")) {
            // The hosted alert is given the fixture's sample screen as its last argument. The
            // check below then requires the fixture's top controller to be a ZAlertController.
            ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("刷卡失败, 是否重新刷卡?"),
                                                           cancel, QStringLiteral("重新刷卡"), nullptr, nullptr, f.sample());
            QVERIFY(qobject_cast<ZAlertController*>(f.top()));
        }
        // The saved file is read back from disk, so the checks cover what was actually written
        // rather than an in-memory image.
        const QString path = f.saveSnapshot(kind);
        QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        // The snapshot is taken at twice the window's size. For example, a 375×667 window gives a
        // 750×1334 image.
        QCOMPARE(img.size(), f.window->size() * 2);
        if (kind.startsWith(QLatin1String("box_"))) {
            // The mask darkens the title bar; the panel's title strip is light grey.
            auto* box = qobject_cast<PopupViewController*>(f.top());
            QVERIFY(box);
            // The panel's point (4, 4) is mapped into window coordinates and then doubled, because
            // image pixels are half the size of window points.
            const QPoint strip = box->panel()->mapTo(f.window.get(), QPoint(4, 4)) * 2;
            QCOMPARE(img.pixelColor(strip), QColor(238, 238, 238));
            // Image pixel (4, 4) is window point (2, 2), which lies on the screen's bar under the
            // mask. A lightness below 40 shows that the mask darkened it.
            const QColor bar = img.pixelColor(QPoint(4, 4));
            QVERIFY(bar.lightness() < 40);
        }
        if (kind == QLatin1String("hud_light") || kind == QLatin1String("hud_dark")) {
            // The corner shows the screen's bar plain (light) or under the gradient (dark).
            const QColor corner = img.pixelColor(QPoint(2, 2));
            if (kind == QLatin1String("hud_light"))
                QCOMPARE(corner, QColor(0, 92, 162));
            else
                QVERIFY(corner.blue() < 162 / 2);
        }
        // What the case showed goes, as its request or its buttons would end it.
        if (kind.startsWith(QLatin1String("hud_")))
            ZUIAction::dismissHUD();
        // Every ZAlertView still under the window is ended through button 0, so no alert carries
        // over into the next row.
        for (auto* alert : f.window->findChildren<ZAlertView*>())
            alert->dismissWithClickedButtonIndex(0, false);
    }
};

QTEST_MAIN(TestDialogScreenshots)
#include "tst_dialog_screenshots.moc"
