/*
 * Runs each reader operation through one gated lifecycle. A start first waits out any quiet
 * period, then is claimed on the wrapper queue under m_mutex: it gets a new operation number, its
 * completion is stored and a main-thread timer is armed. Its body then runs on the swiper queue.
 * Every ending (a body's result, the time-out, a cancel, a disconnect) goes through takeOperation,
 * which hands the stored completion out at most once and clears the shared state; deliver then
 * posts it to the main thread. Main-thread work first checks the shared Life record, so stopQueues
 * can end it.
 */
#include "JNSwiper.h"
#include "JNSwiperUtil.h"
#include "LogManager.h"
#include "ReadersLog.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QMap>
#include <QTimer>
#include <algorithm>

namespace {
// A floor as well as a default: startTimer takes the larger of this and the caller's time-out, so
// 30 gives 60 s and 90 gives 90 s.
constexpr double kOperationTimeout = 60.0;
// How far stopSwiper pushes back the start of the next operation.
constexpr double kQuietPeriod = 2.22;
constexpr double kTimerRepeat = 10.0; // a repeat that never comes into play

// A null completion is dropped. Otherwise the call is posted through pos::dispatchMain, so the
// completion runs on the main thread and not on the queue that ended the operation.
void deliver(JNSwiperCompletion complete, JNSwiperResultPtr result)
{
    if (!complete)
        return;
    pos::dispatchMain([complete = std::move(complete), result = std::move(result)] { complete(result); });
}
} // namespace

// The wrapper queue's name is the class name plus "Wrapper": a class name X gives "XWrapper".
JNSwiper::JNSwiper(int capability, const QString& className)
    : m_capability(capability)
    , m_life(std::make_shared<Life>())
    , m_wrapperQueue(std::make_unique<pos::SerialQueue>(className + QStringLiteral("Wrapper")))
    , m_swiperQueue(std::make_unique<pos::SerialQueue>(className))
{
    Q_UNUSED(kTimerRepeat);
}

JNSwiper::~JNSwiper()
{
    stopQueues();
}

void JNSwiper::stopQueues()
{
    // The exchange lets only the first call tear down; the base destructor's second call returns
    // here.
    if (m_stopped.exchange(true))
        return;
    {
        // Main-thread work of this reader ends here: what runs finishes first.
        std::lock_guard life(m_life->mutex);
        // Main-thread items passed through whileAlive skip their body from now on. Taking the
        // mutex waits for any such item that is running.
        m_life->alive = false;
    }
    {
        std::lock_guard lock(m_mutex);
        // Clearing m_timerId now makes an onTimeout already queued return early, because its id no
        // longer matches.
        stopTimerLocked();
    }
    // The gate and the time-out first (they queue bodies and stop the
    // reader), then the bodies; a command in progress is asked to give up.
    cancel();
    m_wrapperQueue->stop();
    m_swiperQueue->stop();
    // Clears whatever queue items set before they stopped; a stored completion is dropped without
    // being called.
    std::lock_guard lock(m_mutex);
    m_completeBlock = nullptr;
    m_lastInvocation.reset();
    m_operation = 0;
    stopTimerLocked();
}

namespace {
// Runs fn when the reader's life is not over, holding it meanwhile.
template <class Life, class F>
void whileAlive(const std::shared_ptr<Life>& life, F&& fn)
{
    // The lock is held for all of fn, which is what lets stopQueues wait for a running main-thread
    // item.
    std::lock_guard lock(life->mutex);
    if (life->alive)
        fn();
}
} // namespace

// ---- The gate ----------------------------------------------------------------

void JNSwiper::startGated(std::function<void()> start)
{
    double wait = 0;
    {
        std::lock_guard lock(m_mutex);
        // A negative m_delayUntil means no quiet period. With m_delayUntil 100.0 and now 98.5, the
        // start is posted to the main thread after 1.5 s and then onto the wrapper queue; a past
        // deadline gives 0.
        if (m_delayUntil >= 0)
            wait = std::max(0.0, m_delayUntil - pos::Clock::instance().monotonicSeconds());
    }
    if (wait <= 0) {
        m_wrapperQueue->async(std::move(start));
        return;
    }
    // The capture of this is used only inside whileAlive, so a start still deferred when
    // stopQueues runs is dropped.
    pos::dispatchMainAfter(wait, [this, life = m_life, start = std::move(start)]() mutable {
        whileAlive(life, [&] { m_wrapperQueue->async(std::move(start)); });
    });
}

void JNSwiper::doOperation(OperationBody body, JNSwiperCompletion complete)
{
    // The claim itself happens later on the wrapper queue, not on the caller's thread.
    startGated([this, body = std::move(body), complete = std::move(complete)]() mutable {
        gateAndRun(std::move(body), std::move(complete));
    });
}

quint64 JNSwiper::claimOperation(JNSwiperCompletion& complete)
{
    // Computed before taking m_mutex: checkSwiperOperation locks it itself (through csn and
    // hasOperation), and std::mutex is not recursive. Because the verdict may be stale by then,
    // m_operation is tested again under the lock.
    const int verdict = checkSwiperOperation();
    quint64 op = 0;
    {
        std::lock_guard lock(m_mutex);
        if (verdict == 0 && m_operation == 0) {
            // The counter is pre-incremented, so the first operation is 1 and 0 stays free to mean
            // "none".
            op = m_operation = ++m_operationCounter;
            m_completeBlock = std::move(complete);
        }
    }
    if (op == 0)
        deliver(std::move(complete), JNSwiperResult::failResultWithCode(verdict ? verdict : JNSwiperResultBusy));
    return op;
}

void JNSwiper::gateAndRun(OperationBody body, JNSwiperCompletion complete)
{
    const quint64 op = claimOperation(complete);
    if (op == 0)
        return;
    // Armed before the body is queued, so time spent waiting on the swiper queue counts toward the
    // time-out.
    startTimer(kOperationTimeout, op);
    m_swiperQueue->async([this, op, body = std::move(body)] {
        // Passing op means a late result can end only this operation, never a later one.
        JNSwiperResultPtr result = body ? body() : JNSwiperResult::failResultWithCode(JNSwiperResultFail);
        if (result)
            operationFinishedWithResult(result, op);
    });
}

void JNSwiper::beginSwiperOperation(StoredCall invocation, double timeout, JNSwiperCompletion complete)
{
    auto call = std::make_shared<StoredCall>(std::move(invocation));
    {
        std::lock_guard lock(m_mutex);
        // Recorded at once, before the gate runs, so resendOperation replays this call.
        m_lastInvocation = call;
    }
    startGated([this, call, timeout, complete = std::move(complete)]() mutable {
        gateStoredCall(call, timeout, std::move(complete));
    });
}

void JNSwiper::gateStoredCall(std::shared_ptr<StoredCall> call, double timeout, JNSwiperCompletion complete)
{
    const quint64 op = claimOperation(complete);
    if (op == 0)
        return;
    startTimer(timeout, op);
    // Nothing ends the operation here: the stored call has to end it through
    // operationFinishedWithResult, or the time-out does.
    m_swiperQueue->async([call] {
        LogManager::log(QStringLiteral("invocation %1").arg(call->name));
        if (call->call)
            call->call();
    });
}

// A replay takes no gate, no new number and no new timer. It does nothing once an ending has
// cleared m_lastInvocation through takeOperation.
void JNSwiper::resendOperation()
{
    std::shared_ptr<StoredCall> call;
    {
        std::lock_guard lock(m_mutex);
        call = m_lastInvocation;
    }
    if (!call)
        return;
    m_swiperQueue->async([call] {
        if (call->call)
            call->call();
    });
}

int JNSwiper::checkSwiperOperation()
{
    // Not available only once a csn is known and the reader is not connected; with no csn this
    // check passes.
    if (!csn().isEmpty() && !deviceAvailable())
        return JNSwiperResultNotAvailable;
    if (hasOperation())
        return JNSwiperResultBusy;
    return 0;
}

bool JNSwiper::hasOperation() const
{
    std::lock_guard lock(m_mutex);
    return m_timerId != 0 || m_operation != 0;
}

quint64 JNSwiper::currentOperation() const
{
    std::lock_guard lock(m_mutex);
    return m_operation;
}

// ---- The time-out ------------------------------------------------------------

void JNSwiper::startTimer(double timeout, quint64 operation)
{
    const double seconds = std::max(timeout, kOperationTimeout);
    // The deadline is absolute on the monotonic clock, so every re-arm in armTimer aims at the
    // same moment.
    const double deadline = pos::Clock::instance().monotonicSeconds() + seconds;
    {
        std::lock_guard lock(m_mutex);
        // An ending from another thread (a cancel, a disconnect, an answer)
        // may have taken the operation since it was claimed: a timer set now
        // would keep the gate busy until it fired.
        if (m_operation != operation)
            return;
        // Releases any earlier timer id before this operation's number becomes the timer id.
        stopTimerLocked();
        m_timerId = operation;
    }
    armTimer(operation, deadline);
}

void JNSwiper::armTimer(quint64 id, double deadline)
{
    pos::dispatchMain([this, life = m_life, id, deadline] {
        whileAlive(life, [&] {
            // Recomputed on the main thread, because the dispatch itself takes time: a deadline of
            // 160 reached at 100.2 gives 59.8 s.
            const double left = std::max(0.0, deadline - pos::Clock::instance().monotonicSeconds());
            // The QPointer reads null once stopTimerLocked has deleted the timer.
            QPointer<QTimer> t = pos::afterSeconds(left, QCoreApplication::instance(), [this, life, id, deadline] {
                whileAlive(life, [&] {
                    // A coarse timer may fire a little early: the time-out never does.
                    if (pos::Clock::instance().monotonicSeconds() < deadline) {
                        std::lock_guard lock(m_mutex);
                        if (m_timerId == id) {
                            m_timer.clear();
                            m_timerOf = 0;
                            // Re-arming posts a new main-thread item, so the new timer is not
                            // built while m_mutex is held here.
                            armTimer(id, deadline);
                        }
                        return;
                    }
                    // The ending runs on the wrapper queue, off the main thread.
                    m_wrapperQueue->async([this, id] { onTimeout(id); });
                });
            });
            std::lock_guard lock(m_mutex);
            // The timer is recorded only if its id is still current. If stopTimerLocked ran while
            // the timer was being made, the timer is deleted below.
            if (m_timerId == id) {
                m_timer = t;
                m_timerOf = id;
            } else if (t) { // stopped before it was made
                t->deleteLater();
            }
        });
    });
}

void JNSwiper::stopTimerLocked()
{
    // The id is cleared at once under the caller's lock; the QTimer itself is handled later on the
    // main thread.
    const quint64 stopped = m_timerId;
    m_timerId = 0;
    if (stopped == 0)
        return;
    // The timer object is the main thread's: only there is it looked at.
    pos::dispatchMain([this, life = m_life, stopped] {
        whileAlive(life, [&] {
            QPointer<QTimer> t;
            {
                std::lock_guard lock(m_mutex);
                // Operation numbers serve as timer ids, so a timer armed after this stop has a
                // different m_timerOf and is left alone.
                if (m_timerOf != stopped)
                    return;
                t = m_timer;
                m_timer.clear();
                m_timerOf = 0;
            }
            if (t) {
                t->stop();
                t->deleteLater();
            }
        });
    });
}

void JNSwiper::onTimeout(quint64 timerId)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_timerId != timerId)
            return; // the operation ended meanwhile
    }
    LogManager::log(QStringLiteral("operationTimeout"));
    // Ends only the operation this timer belonged to; stopSwiper then cancels the reader and
    // starts the quiet period.
    operationFinishedWithResult(JNSwiperResult::failResultWithCode(JNSwiperResultTimeout), timerId);
    stopSwiper();
}

// ---- Ending ------------------------------------------------------------------

JNSwiperCompletion JNSwiper::takeOperation(quint64 operation, bool any)
{
    std::lock_guard lock(m_mutex);
    // With any set, whatever is running is taken. When nothing runs, the returned completion is
    // empty and deliver drops it.
    if (!any && operation != m_operation)
        return {};
    JNSwiperCompletion c = std::move(m_completeBlock);
    m_completeBlock = nullptr;
    m_lastInvocation.reset();
    m_operation = 0;
    stopTimerLocked();
    return c;
}

void JNSwiper::operationFinishedWithResult(JNSwiperResultPtr result)
{
    LogManager::log(QStringLiteral("resultCode:%1 value:%2").arg(result ? result->code() : 0).arg(JNSwiperUtil::describeForLog(result ? result->value() : QVariant())));
    LogManager::log(QStringLiteral("\n\n\n\n"));
    deliver(takeOperation(0, true), std::move(result));
}

void JNSwiper::operationFinishedWithResult(JNSwiperResultPtr result, quint64 operation)
{
    LogManager::log(QStringLiteral("resultCode:%1 value:%2").arg(result ? result->code() : 0).arg(JNSwiperUtil::describeForLog(result ? result->value() : QVariant())));
    LogManager::log(QStringLiteral("\n\n\n\n"));
    // 0 means no operation was ever claimed, so only the log lines are written.
    if (operation == 0)
        return;
    deliver(takeOperation(operation, false), std::move(result));
}

void JNSwiper::cancelOperation()
{
    // The cancel result is handed out first; stopSwiper then finds no completion left to drop.
    operationFinishedWithResult(JNSwiperResult::failResultWithCode(JNSwiperResultCancel));
    stopSwiper();
}

void JNSwiper::stopSwiper()
{
    cancel();
    // Clears the gate even when the reader's cancel did not end the operation, so the next start
    // waits only for the quiet period.
    takeOperation(0, true); // dropped uncalled
    delay(kQuietPeriod);
}

void JNSwiper::delay(double seconds)
{
    LogManager::log(QStringLiteral("delay:%1").arg(seconds, 0, 'f', 6));
    const double now = pos::Clock::instance().monotonicSeconds();
    std::lock_guard lock(m_mutex);
    // Only lengthens the wait. If the wait runs to 105 and now is 100, a 2.22 s delay keeps 105,
    // while an 8 s delay moves it to 108.
    if (m_delayUntil >= 0 && m_delayUntil - now >= seconds)
        return;
    m_delayUntil = now + seconds;
}

double JNSwiper::delayDate() const
{
    std::lock_guard lock(m_mutex);
    return m_delayUntil;
}

// ---- Identity ----------------------------------------------------------------

bool JNSwiper::deviceAvailable()
{
    return isConnected() && !csn().isEmpty();
}

QString JNSwiper::resetFactor()
{
    // The timestamp is read once, and both fields are set under one lock, so the time and factor
    // read by others always come from the same timestamp.
    const QString t = JNSwiperUtil::getNowDateTime();
    std::lock_guard lock(m_mutex);
    m_time = t;
    m_factor = t + QStringLiteral("80");
    return m_factor;
}

void JNSwiper::disconnect()
{
    // Forgets the identity only; a running operation is left to its own ending.
    setCsn(QString());
}

void JNSwiper::disconnected()
{
    setCsn(QString());
    // Unlike disconnect, a running operation is ended with not-available.
    if (hasOperation())
        operationFinishedWithResult(JNSwiperResult::failResultWithCode(JNSwiperResultNotAvailable));
}

QString JNSwiper::csn() const { std::lock_guard lock(m_mutex); return m_csn; }
void JNSwiper::setCsn(const QString& csn) { std::lock_guard lock(m_mutex); m_csn = csn; }
QString JNSwiper::name() const { std::lock_guard lock(m_mutex); return m_name; }
void JNSwiper::setName(const QString& name) { std::lock_guard lock(m_mutex); m_name = name; }
QString JNSwiper::uuid() const { std::lock_guard lock(m_mutex); return m_uuid; }
void JNSwiper::setUuid(const QString& uuid) { std::lock_guard lock(m_mutex); m_uuid = uuid; }
QString JNSwiper::time() const { std::lock_guard lock(m_mutex); return m_time; }
QString JNSwiper::factor() const { std::lock_guard lock(m_mutex); return m_factor; }

JNSwiperConnectObserver* JNSwiper::connectObserver() const
{
    // A weak reference to a main-thread object means something on the main
    // thread only: elsewhere it may go between the test and the use.
    if (!pos::isMainThread()) {
        qCWarning(lcReaders) << "connect observer asked for off the main thread";
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    // Stored as a QObject. One that does not implement JNSwiperConnectObserver gives null, as does
    // one already destroyed.
    return dynamic_cast<JNSwiperConnectObserver*>(m_connectObserver.data());
}

void JNSwiper::setConnectObserver(QObject* observer)
{
    std::lock_guard lock(m_mutex);
    m_connectObserver = observer;
}

void JNSwiper::notifyConnectState(unsigned state)
{
    // Off the main thread connectObserver answers null, hence the hop through the main queue.
    if (pos::isMainThread()) {
        if (JNSwiperConnectObserver* o = connectObserver())
            o->connectStateChanged(state);
        return;
    }
    pos::dispatchMain([this, life = m_life, state] {
        whileAlive(life, [&] {
            if (JNSwiperConnectObserver* o = connectObserver())
                o->connectStateChanged(state);
        });
    });
}
