/*
 * Registers the "resubmit" scripted run. From a first launch it logs in as the rejected demo
 * merchant, opens the resubmission form, retakes one photograph, signs, and ends on the
 * under-review screen. Each step names the screen class it waits for and the action to run on it;
 * the last step has no action.
 */
#include "AppSetup.h"
#include "ImagePickerController.h"
#include "LoginWalkthrough.h"
#include "OnboardingScreens.h"
#include "PatchBoltModel.h"
#include "PatchBoltViewController.h"
#include "PopupViewController.h"
#include "RegistrationFormViews.h"
#include "ReviewResultScreens.h"
#include "SignViewController.h"
#include "Walkthrough.h"
#include "ZSignView.h"

#include <QtMath>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace onboarding {

namespace {
// The rejected demo merchant of the simulated back end.
const QString kRejectedMobile = QStringLiteral("13800000006");
const QString kDemoPassword = QStringLiteral("pass1234");

// A name in two strokes across the pad.
void sign(ZSignView* pad)
{
    // Points are fractions of the pad's size, so the strokes fit any pad. The wave runs 41 points
    // from 15% to 55% of the width around mid-height. The loop runs 41 points round a circle at
    // 66% of the width, drifting half a point down per point.
    const double w = pad->width(), h = pad->height();
    // Each stroke is delivered as one touch: begin at the first point, move through the rest, then
    // end.
    const auto stroke = [pad](const QList<QPointF>& points) {
        pad->touchesBegan({points.first()});
        pad->touchesMoved(points.mid(1));
        pad->touchesEnded();
    };
    QList<QPointF> wave, loop;
    for (int i = 0; i <= 40; ++i)
        wave << QPointF(w * (0.15 + 0.4 * i / 40.0), h * (0.5 + 0.16 * qSin(i / 4.0)));
    for (int i = 0; i <= 40; ++i)
        loop << QPointF(w * 0.66 + w * 0.07 * qCos(i / 6.0), h * 0.45 + h * 0.18 * qSin(i / 6.0) + i * 0.5);
    stroke(wave);
    stroke(loop);
}
} // namespace

void registerResubmitWalkthrough()
{
    pos::Scenario s;
    s.name = QStringLiteral("resubmit");
    s.description = QStringLiteral("log in as %1 (rejected), 查看结果, 重新提交认证, the stored record prefilled and "
                                   "locked, retake the identity card's front, 下一步, sign, 完 成, the under-review screen")
                        .arg(kRejectedMobile);
    s.length = 8;
    s.setup = app::startFirstLaunch;
    s.steps = {
        {QStringLiteral("GuideViewController"), app::walkThroughGuide},
        {QStringLiteral("LoginController"), app::logInAs(kRejectedMobile, kDemoPassword)},
        // The home's question: "查看结果". A box with one button (a login that
        // found no back end) is left up, so the run stops on it with its name.
        {QStringLiteral("PopupViewController"),
         [](ViewController* vc) {
             if (QPushButton* check = static_cast<PopupViewController*>(vc)->cancelButton())
                 check->click();
         }},
        {QStringLiteral("NotPassCheckingViewController"),
         [](ViewController* vc) { static_cast<NotPassCheckingViewController*>(vc)->againButton()->click(); }},
        {QStringLiteral("PatchBoltViewController"),
         [](ViewController* vc) {
             auto* patch = static_cast<PatchBoltViewController*>(vc);
             // Waits until the slots exist and the footer shows a place, so the first snapshot has
             // the prefilled form and its position.
             pos::whenReady(patch, [patch] { return patch->numberCell() > 0 && !patch->footer()->locationLabel()->text().isEmpty(); },
                            [patch] {
                                pos::Walkthrough::snapshot();
                                // The identity card's front again.
                                patch->collectionView()->ensureWidgetVisible(patch->cells().value(1), 0, 10);
                                patch->didSelectItem(1);
                                // Waits for the camera picker to appear, shoots, then waits until
                                // nothing is presented over the form. Only then does it scroll to
                                // the bottom, where "下一步" is, and press it.
                                pos::whenReady(patch, [patch] { return patch->picker() && patch->picker()->isAppeared(); }, [patch] {
                                    patch->picker()->takePicture();
                                    pos::whenReady(patch, [patch] { return !patch->presentedViewController(); }, [patch] {
                                        QScrollBar* bar = patch->collectionView()->verticalScrollBar();
                                        bar->setValue(bar->maximum());
                                        pos::Walkthrough::snapshot();
                                        patch->nextButtonAction();
                                    });
                                });
                            });
         }},
        {QStringLiteral("SignViewController"),
         [](ViewController* vc) {
             auto* signScreen = static_cast<SignViewController*>(vc);
             // Draws two strokes, snapshots the signed pad, then saves.
             sign(signScreen->signatureView());
             pos::Walkthrough::snapshot();
             signScreen->saveButtonAction();
         }},
        {QStringLiteral("NowCheckingController"), nullptr},
    };
    pos::Walkthrough::add(s);
}

} // namespace onboarding
