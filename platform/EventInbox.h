#pragma once
// Work handed to a QObject's thread from any thread. The work waits in a list
// under a lock of our own; Qt's event queue only carries a wake-up without
// payload. Qt's own queue lock is invisible to the thread sanitizer (Qt is not
// built with it), so handing the work itself through Qt would make every
// hand-off look like a race; through this inbox a report is a race of the app.
#include <deque>
#include <functional>
#include <mutex>

class QEvent;
class QObject;

namespace pos {

class EventInbox {
public:
    // Queues fn and posts `target` a wake-up; callable from any thread. The
    // owner's event() hands every event to take() first.
    void post(QObject* target, std::function<void()> fn);
    // True when `e` is a wake-up: the oldest waiting item has then run (one
    // item per wake-up, in the order they came). False for any other event,
    // which the owner handles as usual. Touches nothing of this inbox once the
    // item runs, so the item may destroy the inbox's owner.
    bool take(QEvent* e);

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_items;
};

} // namespace pos
