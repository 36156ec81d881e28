#pragma once
class QApplication;

namespace app {
// Application-wide look: the CJK font, style, names.
void setupApplication(QApplication& qa);
// Screens and walkthroughs of the app core.
void registerAppCore();
} // namespace app
