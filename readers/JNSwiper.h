#pragma once
// The base of every card reader: identity, the operation gate (one operation at
// a time: busy 2, not available 8), the 60-second operation time-out (4),
// cancellation (7), the quiet period after a stop, and exactly one completion
// per operation, on the main thread, whatever races with it.
//
// Threads: operation bodies run on the reader's swiper queue; the gate, the
// deferred starts and the time-out on its wrapper queue; completions on the
// main thread. Timers live on the main event loop through pos::Clock.
//
// Teardown: items of both queues and the time-out call into the reader
// (stopSwiper and cancel are virtual). A concrete reader calls stopQueues()
// first thing in its destructor, so that nothing runs on another thread while
// its own members go; the base destructor does it again for readers that
// have nothing to tear down.
#include "JNSwiperFunction.h"

#include "Dispatch.h"

#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class QObject;
#include <QTimer>

// Capability bits.
enum JNSwiperCapability : int {
    JNSwiperCapabilityAudio = 1,
    JNSwiperCapabilityBluetooth = 2,
    JNSwiperCapabilityKeypadPin = 4,
    JNSwiperCapability8 = 8,
    JNSwiperCapability16 = 16,
    JNSwiperCapabilityEmvStep = 32,
};

// Told of connection changes (the connection service).
class JNSwiperConnectObserver {
public:
    virtual ~JNSwiperConnectObserver() = default;
    virtual void connectStateChanged(unsigned state) = 0;
};

class JNSwiper : public JNSwiperFunction {
public:
    // initWithCapability: the queues are named after the concrete class.
    JNSwiper(int capability, const QString& className);
    ~JNSwiper() override;
    JNSwiper(const JNSwiper&) = delete;
    JNSwiper& operator=(const JNSwiper&) = delete;

    // The base has no instance; concrete readers answer their own.
    static JNSwiper* sharedInstance() { return nullptr; }

    // One operation through the gate. The body runs on the swiper queue and
    // answers a result (the operation ends with it) or null (the answer comes
    // later through operationFinishedWithResult).
    using OperationBody = std::function<JNSwiperResultPtr()>;
    void doOperation(OperationBody body, JNSwiperCompletion complete);

    // The same gate for an operation kept as a stored call that can be replayed.
    struct StoredCall {
        QString name;
        std::function<void()> call;
    };
    void beginSwiperOperation(StoredCall invocation, double timeout, JNSwiperCompletion complete);
    void resendOperation();

    // Ends the running operation (none running: only the log lines). The
    // overload with an operation number ends only that operation, so a late
    // answer of an operation that already ended cannot end its successor.
    void operationFinishedWithResult(JNSwiperResultPtr result);
    void operationFinishedWithResult(JNSwiperResultPtr result, quint64 operation);
    // The number of the running operation, 0 when none runs.
    quint64 currentOperation() const;

    void cancelOperation();
    void stopSwiper() override;
    void delay(double seconds);

    bool hasOperation() const;
    int checkSwiperOperation();
    bool hasCapability(int mask) const { return (m_capability & mask) == mask; }
    bool isConnected() override { return false; }
    bool deviceAvailable();
    QString resetFactor();
    virtual void disconnect();
    virtual void disconnected();
    void stopPBOC() override {}

    int capability() const { return m_capability; }
    QString csn() const;
    void setCsn(const QString& csn);
    QString name() const;
    void setName(const QString& name);
    int deviceType() const { return m_deviceType.load(); }
    void setDeviceType(int t) { m_deviceType.store(t); }
    QString uuid() const;
    void setUuid(const QString& uuid);
    bool batteryLow() const { return m_batteryLow.load(); }
    void setBatteryLow(bool low) { m_batteryLow.store(low); }
    // Held weakly (the observer must be a QObject) and read on the main
    // thread only: off it the getter answers null.
    JNSwiperConnectObserver* connectObserver() const;
    void setConnectObserver(QObject* observer);
    // Tells the observer of a connect state, from any thread: on the main
    // thread at once, from another one through the main queue.
    void notifyConnectState(unsigned state);
    QString time() const;
    QString factor() const;
    // Monotonic app seconds before which no operation starts; negative when none.
    double delayDate() const;

    pos::SerialQueue& swiperQueue() { return *m_swiperQueue; }
    pos::SerialQueue& wrapperQueue() { return *m_wrapperQueue; }

protected:
    void startTimer(double timeout, quint64 operation);
    // Cancels the time-out, ends the queues (pending items dropped, the
    // running ones waited for, the reader told to cancel a command in
    // progress) and makes later calls of the gate do nothing. Idempotent.
    void stopQueues();

private:
    void startGated(std::function<void()> start);
    // The gate: 0 when the operation may not start (its completion has then
    // been given the verdict), else the new operation's number.
    quint64 claimOperation(JNSwiperCompletion& complete);
    void gateAndRun(OperationBody body, JNSwiperCompletion complete);
    void gateStoredCall(std::shared_ptr<StoredCall> call, double timeout, JNSwiperCompletion complete);
    // Takes the completion and clears the state; one step under the mutex.
    JNSwiperCompletion takeOperation(quint64 operation, bool any);
    void stopTimerLocked();
    void armTimer(quint64 timerId, double deadline);
    void onTimeout(quint64 timerId);

    const int m_capability;
    mutable std::mutex m_mutex;
    QString m_csn;
    QString m_name;
    QString m_uuid;
    std::atomic<int> m_deviceType{0};
    std::atomic<bool> m_batteryLow{false};
    QPointer<QObject> m_connectObserver;
    QString m_time;
    QString m_factor;
    double m_delayUntil = -1;

    JNSwiperCompletion m_completeBlock;
    std::shared_ptr<StoredCall> m_lastInvocation;
    quint64 m_operation = 0;   // running operation, 0 when none
    quint64 m_operationCounter = 0;
    quint64 m_timerId = 0;     // running timer, 0 when none
    QPointer<QTimer> m_timer; // main thread only
    quint64 m_timerOf = 0;    // the timer id m_timer serves

    // Work posted to the main thread holds this while it touches the reader;
    // teardown takes it to end that work for good.
    struct Life {
        std::mutex mutex;
        bool alive = true;
    };
    std::shared_ptr<Life> m_life;
    std::atomic<bool> m_stopped{false};
    // Last, so they stop before the rest goes.
    std::unique_ptr<pos::SerialQueue> m_wrapperQueue;
    std::unique_ptr<pos::SerialQueue> m_swiperQueue;
};
