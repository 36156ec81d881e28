#include "Dispatch.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace pos {

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void dispatchMain(std::function<void()> fn, QObject* guard)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (guard) {
        QPointer<QObject> g(guard);
        QMetaObject::invokeMethod(app, [g, fn = std::move(fn)] { if (g) fn(); }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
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

SerialQueue::SerialQueue(QString name)
    : m_name(std::move(name))
    , m_thread([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_items.clear();
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_items.push_back(std::move(fn));
    }
    m_cv.notify_one();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> item;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop || !m_items.empty(); });
            if (m_stop)
                return;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        item();
    }
}

} // namespace pos
