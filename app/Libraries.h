#pragma once
// The app's own build: every library's screens registered by class name and
// the hooks between the layers wired, in the one order the app uses. The app's
// main calls it at start-up, and so does the test that opens every screen the
// app opens by name, so the two cannot drift apart. Afterwards a screen opened
// by name that no library registered is an error in the log (ScreenRegistry)
// and fails a walkthrough that meets it.
namespace app {
void registerEveryLibrary();
} // namespace app
