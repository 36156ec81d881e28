#pragma once
// The face-sign wizard's later steps by class name, and its walkthrough.
namespace onboarding {
void registerWizardScreens();
} // namespace onboarding
