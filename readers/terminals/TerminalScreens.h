#pragma once
// The reader selection screen by class name (ScreenRegistry), and the
// walkthrough "reader": log in, open the selection screen, connect the
// simulated reader and watch its terminal set-up finish.
namespace readers {
// Call once at start-up, after the app core has registered the login walkthrough.
void registerTerminalScreens();
} // namespace readers
