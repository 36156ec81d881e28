#pragma once
// The application's touch handling, suspended and resumed app-wide, as the
// phone's application object does it: while suspended no press, release, move,
// wheel or key reaches any widget. Not counted: one resume lifts any suspension.
// Main thread only.
namespace pos {

void beginIgnoringInteractionEvents();
void endIgnoringInteractionEvents();
bool isIgnoringInteractionEvents();

} // namespace pos
