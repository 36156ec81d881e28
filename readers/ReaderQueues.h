#pragma once
// The concurrent "global queues" of the reader layer: work that may block on
// the reader link, never on the main thread.
#include <functional>

namespace readers {
void defaultQueue(std::function<void()> fn);
void backgroundQueue(std::function<void()> fn);
} // namespace readers
