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
// Runs fn on the main thread after a duration in app seconds.
void dispatchMainAfter(double seconds, std::function<void()> fn, QObject* guard = nullptr);
bool isMainThread();

// A serial queue on a thread of its own: work items run one after another, in
// order. Work that blocks (a reader command polling its link) may block here,
// never on the main thread. Destruction drains nothing: pending items are
// dropped, the running one is waited for.
class SerialQueue {
public:
    explicit SerialQueue(QString name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> fn);
    // True when called from this queue's own thread.
    bool isCurrent() const;
    const QString& name() const { return m_name; }

private:
    void run();
    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_items;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace pos
