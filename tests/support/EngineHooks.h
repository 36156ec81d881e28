#pragma once
// The payment engine's screen hooks as the app wires them (app::wireEngine),
// for tests that drive the engine under the real screens. Header only: a test
// that includes it links pos_app itself.
#include <AppSetup.h>

namespace testsupport {
inline void wireEngine()
{
    app::wireEngine();
}
} // namespace testsupport
