#pragma once
class QApplication;
class ViewController;

namespace app {
// Application-wide look: the CJK font, style, names.
void setupApplication(QApplication& qa);
// Screens and walkthroughs of the app core.
void registerAppCore();
// The payment engine's screen side: busy indicator, boxes, the merchant's
// identifier and the tariff store.
void wireEngine();

// For walkthroughs: work on a scratch copy of the settings file, as a first
// launch (the guide shows) or as a later one.
void useScratchSettings(bool firstLaunch);
// On the guide: page through it and tap "立即体验".
void walkThroughGuide(ViewController* guide);
} // namespace app
