#pragma once
// A delegate that worker threads call while its owner may replace or drop it.
//
// Calls never hand the raw pointer out of the slot: call() runs the callback
// with the delegate, counting the call, and set() waits until no call on
// another thread still uses the delegate it replaces. After set(nullptr)
// returns, the old delegate may go.
//
// No lock is held during a call, so a delegate may block (on a reader command
// that waits for the main thread). The one rule: do not replace the delegate
// on the main thread while a worker call of it waits for the main thread.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pos {

template <class T>
class DelegateSlot {
public:
    DelegateSlot() = default;
    DelegateSlot(const DelegateSlot&) = delete;
    DelegateSlot& operator=(const DelegateSlot&) = delete;

    void set(T* delegate)
    {
        std::unique_lock lock(m_mutex);
        m_delegate = delegate;
        // A call on this very thread (a delegate that replaces itself) is not
        // waited for: it is the caller.
        const auto me = std::this_thread::get_id();
        m_done.wait(lock, [&] {
            return std::all_of(m_callers.begin(), m_callers.end(), [&](std::thread::id t) { return t == me; });
        });
    }

    // The current delegate, for a test on the thread that owns it. Worker
    // threads use call().
    T* get() const
    {
        std::lock_guard lock(m_mutex);
        return m_delegate;
    }

    // Runs fn(delegate) when one is set; answers whether it ran.
    template <class F>
    bool call(F&& fn)
    {
        T* d = nullptr;
        const auto me = std::this_thread::get_id();
        {
            std::lock_guard lock(m_mutex);
            d = m_delegate;
            if (!d)
                return false;
            m_callers.push_back(me);
        }
        fn(*d);
        {
            std::lock_guard lock(m_mutex);
            m_callers.erase(std::find(m_callers.begin(), m_callers.end(), me));
        }
        m_done.notify_all();
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    T* m_delegate = nullptr;
    std::vector<std::thread::id> m_callers;
};

} // namespace pos
