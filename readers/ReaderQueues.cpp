#include "ReaderQueues.h"
#include "AppleDeviceInterface.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <mutex>

namespace readers {
namespace {
std::atomic<bool> g_stopping{false};

// A pool and the work waiting for it. The work waits in a list of our own,
// under a lock the thread sanitizer sees; the pool's own queue (whose lock it
// cannot see) only carries a call without payload that takes the next item.
struct Pool {
    QThreadPool* pool = nullptr;
    std::mutex mutex;
    std::deque<std::function<void()>> items;
};
std::mutex g_poolsMutex;
Pool g_pools[2];

Pool& pool(bool background)
{
    Pool& p = g_pools[background ? 1 : 0];
    std::lock_guard lock(g_poolsMutex);
    if (!p.pool) {
        p.pool = new QThreadPool;
        p.pool->setMaxThreadCount(background ? 3 : 6);
        p.pool->setExpiryTimeout(5000);
        static std::once_flag atExit;
        std::call_once(atExit, [] { qAddPostRoutine(stopQueues); });
    }
    return p;
}

// The pool once made, else null (a queue never used).
QThreadPool* poolOf(Pool& p)
{
    std::lock_guard lock(g_poolsMutex);
    return p.pool;
}

void runNext(Pool* p)
{
    std::function<void()> fn;
    {
        std::lock_guard lock(p->mutex);
        if (p->items.empty())
            return;
        fn = std::move(p->items.front());
        p->items.pop_front();
    }
    fn();
}

void start(bool background, std::function<void()> fn)
{
    if (g_stopping.load())
        return;
    Pool& p = pool(background);
    {
        std::lock_guard lock(p.mutex);
        p.items.push_back(std::move(fn));
    }
    Pool* at = &p;
    p.pool->start([at] { runNext(at); });
}
} // namespace

void defaultQueue(std::function<void()> fn) { start(false, std::move(fn)); }
void backgroundQueue(std::function<void()> fn) { start(true, std::move(fn)); }

bool queuesStopping() { return g_stopping.load(); }

bool queuesIdle()
{
    for (Pool& p : g_pools) {
        QThreadPool* pool = poolOf(p);
        if (!pool)
            continue;
        {
            std::lock_guard lock(p.mutex);
            if (!p.items.empty())
                return false;
        }
        if (pool->activeThreadCount() > 0)
            return false;
    }
    return true;
}

void stopQueues()
{
    if (g_stopping.exchange(true))
        return;
    AppleDeviceInterface::transCommandStop();
    for (Pool& p : g_pools) {
        QThreadPool* pool = poolOf(p);
        if (!pool)
            continue;
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(p.mutex);
            dropped.swap(p.items);
        }
        dropped.clear();
        pool->clear();
        pool->waitForDone();
    }
}
} // namespace readers
