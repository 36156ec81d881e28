#pragma once
// Registers the withdrawal screens by class name with ScreenRegistry and the
// "withdrawal" walkthrough; called once when the app starts.
namespace withdrawal {
void registerScreens();
void registerWalkthrough();
} // namespace withdrawal
