#include "Dispatch.h"
#include "Clock.h"
#include "EventInbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace pos {

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool requireWorkerThread(const char* what)
{
    if (!isMainThread())
        return true;
    qCritical("%s refused on the main thread: it blocks, and the main thread never waits", what);
    return false;
}

namespace {
// Work for the main thread waits in an inbox of our own: a report of the
// thread sanitizer is then a race of the app, never of the hand-off.
class MainQueue : public QObject {
public:
    static MainQueue* instance(QCoreApplication* app)
    {
        static MainQueue* q = [app] {
            auto* m = new MainQueue;
            m->moveToThread(app->thread());
            return m;
        }();
        return q;
    }

    void post(std::function<void()> fn) { m_inbox.post(this, std::move(fn)); }

protected:
    bool event(QEvent* e) override { return m_inbox.take(e) || QObject::event(e); }

private:
    EventInbox m_inbox;
};

// The queue is made on the main thread while the application object is being
// built, before any worker can post: the main thread then never reads a queue
// that another thread made and handed over through Qt's event queue, whose
// lock the thread sanitizer cannot see. A worker's later look-up is ordered
// after the making by the static's own guard.
void makeMainQueue()
{
    MainQueue::instance(QCoreApplication::instance());
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(makeMainQueue)

void invokeOn(QObject* context, std::function<void()> fn)
{
    auto* app = QCoreApplication::instance();
    if (!context || !app)
        return;
    QPointer<QObject> g(context);
    MainQueue::instance(app)->post([g, fn = std::move(fn)] {
        if (g)
            fn();
    });
}

void dispatchMain(std::function<void()> fn, QObject* guard)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (guard) {
        QPointer<QObject> g(guard);
        MainQueue::instance(app)->post([g, fn = std::move(fn)] {
            if (g)
                fn();
        });
    } else {
        MainQueue::instance(app)->post(std::move(fn));
    }
}

void dispatchMainAfter(double seconds, std::function<void()> fn, QObject* guard)
{
    QPointer<QObject> g(guard);
    const bool guarded = guard != nullptr;
    dispatchMain([seconds, g, guarded, fn = std::move(fn)]() mutable {
        if (guarded && !g)
            return;
        afterSeconds(seconds, guarded ? g.data() : QCoreApplication::instance(), std::move(fn));
    });
}

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> items;
    bool stop = false;
};

SerialQueue::SerialQueue(QString name)
    : m_name(std::move(name))
    , m_state(std::make_shared<State>())
    , m_thread(&SerialQueue::run, m_state)
    , m_threadId(m_thread.get_id())
{
}

SerialQueue::~SerialQueue()
{
    stop();
}

void SerialQueue::stop()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
        dropped.swap(m_state->items);
    }
    m_state->cv.notify_all();
    // Dropped items may own things whose destructors queue more work: they go
    // outside the lock, and find the queue stopped.
    dropped.clear();
    if (!m_thread.joinable())
        return;
    if (isCurrent())
        m_thread.detach(); // the item that stops its own queue ends the thread on return
    else
        m_thread.join();
}

bool SerialQueue::isStopped() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stop;
}

void SerialQueue::async(std::function<void()> fn)
{
    // Held here: once the item is queued it may run, and destroy this queue,
    // before the notification below.
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard lock(state->mutex);
        if (state->stop)
            return;
        state->items.push_back(std::move(fn));
    }
    state->cv.notify_one();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_threadId;
}

void SerialQueue::run(std::shared_ptr<State> state)
{
    for (;;) {
        std::function<void()> item;
        {
            std::unique_lock lock(state->mutex);
            state->cv.wait(lock, [&] { return state->stop || !state->items.empty(); });
            if (state->stop)
                return;
            item = std::move(state->items.front());
            state->items.pop_front();
        }
        item();
        item = nullptr; // what it captured goes before the next wait
    }
}

} // namespace pos
