#pragma once
// One clock and timer source for every time constant of the app.
//
// Durations are written in the app's own seconds (60 s, 15 s, 0.02 s ...) and
// turned into real milliseconds by the clock's scale, so that a test can run a
// 60-second time-out in 60 ms without sleeping. The wall clock (dates and
// times printed into messages) can be pinned for tests.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <mutex>

class QTimer;

namespace pos {

// Reader threads read the clock while a test changes its scale or pins the
// wall clock: the scale is atomic and the pinned time is read under a lock.
class Clock {
public:
    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Real milliseconds for a duration in app seconds (never negative).
    virtual qint64 toRealMs(double seconds) const;
    // The wall clock; a test may pin it.
    virtual QDateTime now() const;
    // Monotonic milliseconds in app time (real time divided by the scale).
    virtual double monotonicSeconds() const;

    double scale() const { return m_scale.load(std::memory_order_relaxed); }
    void setScale(double scale) { m_scale.store(scale > 0 ? scale : 1.0, std::memory_order_relaxed); }

    // A time-out that waits for a peer's answer (a reader's reply, a link
    // coming up), in app seconds: never shorter than the answer floor. A test
    // that runs the app's pauses fast sets a floor in real milliseconds, so that
    // a loaded machine still has the time to answer; the app's floor is 0.
    double answerWait(double seconds) const;
    void setAnswerFloorMs(qint64 ms) { m_answerFloorMs.store(ms > 0 ? ms : 0, std::memory_order_relaxed); }
    qint64 answerFloorMs() const { return m_answerFloorMs.load(std::memory_order_relaxed); }
    void pinNow(const QDateTime& t);
    void unpinNow();

    static Clock& instance();
    // Replace the process clock (tests); nullptr restores the default one.
    static void setInstance(Clock* clock);

private:
    std::atomic<double> m_scale{1.0};
    std::atomic<qint64> m_answerFloorMs{0};
    mutable std::mutex m_pinnedMutex;
    QDateTime m_pinned;
};

// A one-shot timer on the calling thread's event loop, in app seconds.
// The returned timer is owned by `context` (or by itself when context is null)
// and deletes itself after firing; stop it to cancel.
QPointer<QTimer> afterSeconds(double seconds, QObject* context, std::function<void()> fn);

// Blocks the calling worker thread for a duration in app seconds.
// Never call it on the main thread.
void sleepSeconds(double seconds);

} // namespace pos
