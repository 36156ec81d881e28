#include "EventInbox.h"

#include <QCoreApplication>
#include <QEvent>

namespace pos {

namespace {
struct Wake : QEvent {
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 731);
    Wake() : QEvent(kType) {}
    // Qt deletes a wake-up on the receiver's thread, or at exit one it never
    // delivered: a lock of the process orders the deletion after the making,
    // whichever thread made it.
    ~Wake() override { std::lock_guard guard(lock()); }
    static std::mutex& lock()
    {
        static auto* m = new std::mutex; // kept for the process: Qt deletes wake-ups at exit
        return *m;
    }
};
} // namespace

void EventInbox::post(QObject* target, std::function<void()> fn)
{
    Wake* wake = nullptr;
    {
        // Made under the lock its destructor takes, and under the inbox's
        // lock, which take() holds before it looks at the event.
        std::lock_guard lock(m_mutex);
        std::lock_guard wakeLock(Wake::lock());
        wake = new Wake;
        m_items.push_back(std::move(fn));
    }
    QCoreApplication::postEvent(target, wake);
}

bool EventInbox::take(QEvent* e)
{
    // The lock comes first: it orders the wake-up's making on the posting
    // thread before any look at it here.
    std::function<void()> fn;
    {
        std::lock_guard lock(m_mutex);
        if (e->type() != Wake::kType)
            return false;
        if (!m_items.empty()) {
            fn = std::move(m_items.front());
            m_items.pop_front();
        }
    }
    if (fn)
        fn();
    return true;
}

} // namespace pos
