#pragma once
namespace app {
// The walkthrough "tabshell": the app started through ZAppInitializer, the
// second login, the four tabs and the account tab's balance.
void registerTabShellWalkthrough();
} // namespace app
