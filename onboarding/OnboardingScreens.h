#pragma once
// Registers the onboarding screens by class name with ScreenRegistry and the
// "registration" walkthrough; called once when the app starts.
namespace onboarding {
void registerScreens();
void registerWalkthrough();
// The review-result screens, the resubmission and the "resubmit" walkthrough.
void registerReviewScreens();
void registerResubmitWalkthrough();
} // namespace onboarding
