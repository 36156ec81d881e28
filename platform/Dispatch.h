#pragma once
// The main queue is Qt's event loop; serial queues are dedicated threads.
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace pos {

// Runs fn on the main thread, asynchronously (also when called from it).
// When `guard` is given and destroyed before fn runs, fn is dropped.
void dispatchMain(std::function<void()> fn, QObject* guard = nullptr);
// Runs fn on the main thread, asynchronously, while `context` (a main-thread
// object) lives. Use it (not QMetaObject::invokeMethod) to hand work from a
// worker thread.
void invokeOn(QObject* context, std::function<void()> fn);
// Runs fn on the main thread after a duration in app seconds.
void dispatchMainAfter(double seconds, std::function<void()> fn, QObject* guard = nullptr);
bool isMainThread();
// For work that blocks: false, with a critical log line naming `what`, when
// called on the main thread (which must never wait on a worker or a link).
bool requireWorkerThread(const char* what);

// A serial queue on a thread of its own: work items run one after another, in
// order. Work that blocks (a reader command polling its link) may block here,
// never on the main thread. Stopping drains nothing: pending items are
// dropped, the running one is waited for, and later items are refused.
class SerialQueue {
public:
    explicit SerialQueue(QString name);
    ~SerialQueue(); // stops the queue
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Dropped once the queue has stopped.
    void async(std::function<void()> fn);
    // Drops the pending items, waits for the running one (unless called from
    // it) and refuses any later item. An owner calls it before the members its
    // items use go away; calling it again does nothing.
    void stop();
    bool isStopped() const;
    // True when called from this queue's own thread.
    bool isCurrent() const;
    const QString& name() const { return m_name; }

private:
    struct State;
    static void run(std::shared_ptr<State> state);
    QString m_name;
    // Shared with the thread, which may outlive this object when the queue is
    // destroyed from one of its own items.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace pos
