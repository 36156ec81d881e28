#pragma once
// The Bluetooth reader driver's hooks (ReaderDriverHooks) answered by the
// terminal binding, the engine's parameter download and tariff step, the
// app's busy indicator and its main stack. app/main.cpp calls it at start-up;
// tests that run the driver's set-up call it too.
namespace readers {
void wireReaderDriver();
} // namespace readers
