/*
 * Registers the review screens and the resubmission screen with the screen registry under their
 * class names, each with a factory that builds a new instance, then adds the resubmission
 * walkthrough. The names match those the review screens open by class name: the approved, rejected
 * and resubmission openings.
 */
#include "NoCheckController.h"
#include "OnboardingScreens.h"
#include "PatchBoltViewController.h"
#include "ReviewResultScreens.h"
#include "ScreenRegistry.h"

namespace onboarding {

void registerReviewScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("NowCheckingController"), [] { return new NowCheckingController; });
    ScreenRegistry::registerScreen(QStringLiteral("PassCheckController"), [] { return new PassCheckController; });
    ScreenRegistry::registerScreen(QStringLiteral("NotPassCheckingViewController"),
                                   [] { return new NotPassCheckingViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("NoCheckController"), [] { return new NoCheckController; });
    ScreenRegistry::registerScreen(QStringLiteral("PatchBoltViewController"), [] { return new PatchBoltViewController; });
    registerResubmitWalkthrough();
}

} // namespace onboarding
