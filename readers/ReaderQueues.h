#pragma once
// The concurrent "global queues" of the reader layer: work that may block on
// the reader link, never on the main thread.
//
// At exit (when the application object goes) the queues stop: work not yet
// started is dropped, a command in progress is asked to give up, and the
// running work is waited for, so no reader thread outlives the application.
#include <functional>

namespace readers {
void defaultQueue(std::function<void()> fn);
void backgroundQueue(std::function<void()> fn);
// Stops both queues as at exit; later work is dropped. Idempotent.
void stopQueues();
// True when neither queue holds or runs work (a test waits for this between cases).
bool queuesIdle();
// True once the queues are stopping: a reader command then gives up at once.
bool queuesStopping();
} // namespace readers
