/*
 * Implements the scaled app clock. Durations in app seconds become real milliseconds through the
 * scale, and monotonic time is real elapsed time divided by the scale. instance() returns a clock
 * installed by a test when one is set, and otherwise a process default whose scale may be read
 * once from POS_TIME_SCALE. afterSeconds and sleepSeconds take their durations through the current
 * instance.
 */
#include "Clock.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace pos {

namespace {
Clock& defaultClock()
{
    static Clock clock;
    static std::once_flag scaleFromEnvironment;
    std::call_once(scaleFromEnvironment, [] {
        // POS_TIME_SCALE lets a whole run (demo, tests started as processes) go faster.
        if (const char* s = std::getenv("POS_TIME_SCALE")) {
            char* end = nullptr;
            double v = std::strtod(s, &end);
            // A value that fails to parse, or that is zero or negative, is ignored and the scale
            // stays 1.
            if (end != s && v > 0)
                clock.setScale(v);
        }
    });
    return clock;
}
std::atomic<Clock*> g_clock{nullptr};

QElapsedTimer& monotonic()
{
    // Started on first use, so monotonicSeconds counts from the first call in the process.
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}
} // namespace

qint64 Clock::toRealMs(double seconds) const
{
    // Also catches NaN, because NaN > 0 is false. Example: 60 s at scale 0.001 gives 60 ms.
    if (!(seconds > 0))
        return 0;
    return static_cast<qint64>(std::llround(seconds * 1000.0 * scale()));
}

double Clock::answerWait(double seconds) const
{
    // The floor is turned from real milliseconds into app seconds: a 500 ms floor at scale 0.001
    // is 500 s of app time.
    const double floor = double(answerFloorMs()) / 1000.0 / scale();
    return std::max(seconds, floor);
}

QDateTime Clock::now() const
{
    {
        std::lock_guard lock(m_pinnedMutex);
        if (m_pinned.isValid())
            return m_pinned;
    }
    return QDateTime::currentDateTime();
}

void Clock::pinNow(const QDateTime& t)
{
    std::lock_guard lock(m_pinnedMutex);
    m_pinned = t;
}

void Clock::unpinNow()
{
    std::lock_guard lock(m_pinnedMutex);
    m_pinned = QDateTime();
}

double Clock::monotonicSeconds() const
{
    return monotonic().nsecsElapsed() / 1e9 / scale();
}

Clock& Clock::instance()
{
    Clock* c = g_clock.load();
    return c ? *c : defaultClock();
}

void Clock::setInstance(Clock* clock)
{
    g_clock.store(clock);
}

QPointer<QTimer> afterSeconds(double seconds, QObject* context, std::function<void()> fn)
{
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5% early: a 60 s time-out must not end at 57 s.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(std::min<qint64>(Clock::instance().toRealMs(seconds), INT32_MAX)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start();
    return timer;
}

void sleepSeconds(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(Clock::instance().toRealMs(seconds)));
}

} // namespace pos
