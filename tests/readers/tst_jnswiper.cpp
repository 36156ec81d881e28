// The reader base class (gate, time-out, cancel, quiet period, one completion
// per operation) and the connection service (transport check, notification).
#include "JNSwiper.h"
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "ReaderPeripheral.h"
#include "SimBleCentral.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Settings.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <thread>

namespace {
// The app clock and the simulated radio both run at this scale. A 60 s time-out then takes about
// 0.6 s of real time, and a 2 s quiet period about 20 ms, so the waits below fit inside the usual
// QTRY and waitFor timeouts.
constexpr double kScale = 0.01;

// A reader whose link state, connect answer and cancel count the cases set and read directly. Only
// the abstract hooks are filled in, so everything else under test is the real base class.
class FakeSwiper : public JNSwiper {
public:
    FakeSwiper() : JNSwiper(30, QStringLiteral("FakeSwiper")) {}
    // Queued bodies can read linkUp and connectResult, so the queues are stopped here, before
    // these members are destroyed.
    ~FakeSwiper() override { stopQueues(); }
    bool isConnected() override { return linkUp.load(); }
    // Only counts. The cases check that the base calls it once for each cancelOperation or
    // time-out, and also when no operation runs.
    void cancel() override { cancels++; }
    void connect(JNSwiperCompletion complete, const QString&) override
    {
        // The body answers at once with connectResult, so a case picks the outcome of the
        // service's connect by setting that field (see
        // connect_result_posts_connected_failed_or_nothing).
        doOperation([this] { return connectResult; }, std::move(complete));
    }
    std::atomic<bool> linkUp{false};
    std::atomic<int> cancels{0};
    JNSwiperResultPtr connectResult = JNSwiperResult::successResult(QStringLiteral("5a54"));
};

// Collects the codes of every completion it hands out, how often they ran, and whether every run
// was on the main thread. onMain starts true and stays true only if no call came from another
// thread.
struct Outcomes {
    QList<int> codes;
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{true};
    JNSwiperCompletion completion()
    {
        // Captures this, so an Outcomes must outlive any completion still queued for it. That is
        // why the destruction race keeps them in a std::list.
        return [this](JNSwiperResultPtr r) {
            calls++;
            onMain = onMain && pos::isMainThread();
            codes << r->code();
        };
    }
};

// App seconds, not real time, so the cases compare against the spec's figures (60 s, 2 s) whatever
// the scale.
double appNow() { return pos::Clock::instance().monotonicSeconds(); }

// The "state" numbers the connection service posted, in order.
QList<uint> postedStates(const QSignalSpy& spy)
{
    QList<uint> posted;
    for (const auto& args : spy)
        posted << args.at(0).toMap().value(QStringLiteral("state")).toUInt();
    return posted;
}

// The app clock, except that it holds the thread for which holdHere answers
// true the first time that thread reads the monotonic time, until released:
// a thread that a busy machine leaves without a core at the worst moment.
class HoldingClock : public pos::Clock {
public:
    double monotonicSeconds() const override
    {
        // Stalls only while holdHere is set, not yet released and answering true. Since released
        // stays true once set, every later read passes straight through. held lets the test thread
        // wait until the stall has really begun.
        if (holdHere && !released && holdHere()) {
            held = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // After the stall the real reading is returned, so time has moved on by however long the
        // thread was held.
        return pos::Clock::monotonicSeconds();
    }
    std::function<bool()> holdHere;
    mutable std::atomic<bool> held{false};
    std::atomic<bool> released{false};
};

// Turns the event loop in 1 ms steps until pred holds or ms run out. The last pred() is returned
// rather than a flag, so a condition that turns true right at the deadline still counts. It is
// used where a bool is needed, such as in loops and helpers, instead of QTRY.
template <class P>
bool waitFor(P pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QTest::qWait(1);
    return pred();
}
} // namespace

class TestJNSwiper : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The simulated reader that every Central made by useRadio attaches to. It lives for the whole
    // run.
    std::unique_ptr<sim::ReaderPeripheral> radio;
    std::unique_ptr<FakeSwiper> fake;
    HoldingClock holdingClock; // outlives every reader thread that may read it

    // Runs everything queued on the reader's wrapper queue so far.
    bool drainWrapper(FakeSwiper& s)
    {
        // Shared, so the marker task can still set it safely if waitFor gives up and this frame
        // returns first. The queue runs its tasks in order, so once the marker has run, so has
        // everything posted before it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        s.wrapperQueue().async([done] { *done = true; });
        return waitFor([&] { return done->load(); });
    }

    void quiet(FakeSwiper& s)
    {
        // Wait out any quiet period left by an earlier case.
        const double until = s.delayDate();
        // A negative delayDate means no quiet period is pending.
        while (until >= 0 && appNow() < until)
            QTest::qWait(1);
    }

    // Centrals made from now on talk to the simulated reader's radio.
    void useRadio()
    {
        sim::ReaderPeripheral* r = radio.get();
        pos::ble::Central::setFactory([r](QObject* parent) -> pos::ble::Central* {
            // Each new Central is joined in-process to the radio: attach gets this side's sink and
            // returns the sink for messages going the other way.
            return pos::ble::SimBleCentral::inProcess([r](pos::ble::SimBleCentral::Sink to) { return r->attach(to); }, parent);
        });
    }

private slots:
    void initTestCase()
    {
        // The scale is set before the radio is made and given the same scale, so the reader and
        // the app agree on how long a second is.
        pos::Clock::instance().setScale(kScale);
        // A settings file in a temporary directory, so serials and choices written by the cases go
        // nowhere else.
        pos::Settings::useFile(dir.path() + QStringLiteral("/pos.ini"));
        radio = std::make_unique<sim::ReaderPeripheral>();
        radio->setTimeScale(kScale);
        useRadio();
    }
    void init()
    {
        // A fresh reader for every case, so no running operation, serial or quiet deadline carries
        // over between cases.
        fake = std::make_unique<FakeSwiper>();
    }
    void cleanup()
    {
        // Frees any thread still held by the holding clock, before the default clock comes back
        // and the reader is destroyed.
        holdingClock.released = true;
        pos::Clock::setInstance(nullptr);
        // Cases change the scale (to 0.0001 or 1.0), so it is set back on the restored clock.
        pos::Clock::instance().setScale(kScale);
        useRadio(); // also after a case that failed with a silent radio
        // The service is reset before the reader goes, because the registered factory hands out
        // this raw pointer.
        JNSwiperService::resetForTests();
        fake.reset();
        // Powers the radio back on (state 5) for cases that turned it off.
        radio->control(QStringLiteral("radio"), {{QStringLiteral("state"), 5}});
    }

    // ---- The base class ----

    void second_operation_while_one_runs_is_busy()
    {
        Outcomes first, second;
        std::atomic<bool> bodyRan{false};
        // An empty result from the body leaves the operation open until
        // operationFinishedWithResult ends it. That keeps the gate taken for the second call,
        // which gets code 2.
        fake->doOperation([&] { bodyRan = true; return JNSwiperResultPtr(); }, first.completion());
        QTRY_VERIFY(bodyRan);
        fake->doOperation([] { return JNSwiperResult::successResult(QVariant()); }, second.completion());
        QTRY_COMPARE(second.codes, QList<int>{2});
        QCOMPARE(first.calls.load(), 0);
        // Called without an operation id, it ends whichever operation is current.
        fake->operationFinishedWithResult(JNSwiperResult::successResult(QVariant()));
        QTRY_COMPARE(first.codes, QList<int>{1});
        QVERIFY(first.onMain && second.onMain);
        QVERIFY(!fake->hasOperation());
    }

    void serial_known_but_link_down_is_not_available()
    {
        fake->setCsn(QStringLiteral("5a54"));
        fake->linkUp = false;
        Outcomes o;
        std::atomic<bool> bodyRan{false};
        fake->doOperation([&] { bodyRan = true; return JNSwiperResultPtr(); }, o.completion());
        // With a serial known but the link down, the gate answers 8 and the body never runs.
        QTRY_COMPARE(o.codes, QList<int>{8});
        QVERIFY(!bodyRan);
        fake->linkUp = true;
        // With the serial set and the link now up, the reader counts as available.
        QVERIFY(fake->deviceAvailable());
    }

    void body_failing_at_once_ends_with_its_result_and_no_timer()
    {
        Outcomes o;
        // A body that returns a result at once ends the operation with that code. The gate is free
        // immediately afterwards, with no time-out left to clear.
        fake->doOperation([] { return JNSwiperResult::failResultWithCode(3); }, o.completion());
        QTRY_COMPARE(o.codes, QList<int>{3});
        QVERIFY(!fake->hasOperation());
    }

    void unanswered_operation_times_out_after_60_seconds()
    {
        Outcomes o;
        const double t0 = appNow();
        fake->doOperation([] { return JNSwiperResultPtr(); }, o.completion());
        // 60 app seconds is about 600 ms of real time at kScale, well inside the 5000 ms given.
        QTRY_COMPARE_WITH_TIMEOUT(o.codes, QList<int>{4}, 5000);
        QVERIFY(appNow() - t0 >= 60.0);
        // The time-out also stops the reader through its virtual cancel, exactly once.
        QTRY_COMPARE(fake->cancels.load(), 1);
        // The quiet deadline lies at least 2 s past the 60 s time-out. The message prints the
        // deadline, the start and now, in case it fails.
        QTRY_VERIFY2(fake->delayDate() >= t0 + 62.0, qPrintable(QStringLiteral("%1 %2 %3").arg(fake->delayDate()).arg(t0).arg(appNow()))); // the quiet period follows
    }

    void stored_call_with_a_shorter_timeout_still_waits_60_seconds()
    {
        Outcomes o;
        std::atomic<bool> called{false};
        const double t0 = appNow();
        // The stored call does run, but the 30 s time-out asked for is raised: the case requires
        // 60 s to pass before code 4.
        fake->beginSwiperOperation({QStringLiteral("swipe"), [&] { called = true; }}, 30.0, o.completion());
        QTRY_COMPARE_WITH_TIMEOUT(o.codes, QList<int>{4}, 5000);
        QVERIFY(called);
        QVERIFY(appNow() - t0 >= 60.0);
    }

    void cancel_ends_with_7_and_defers_the_next_start()
    {
        Outcomes o, next;
        fake->doOperation([] { return JNSwiperResultPtr(); }, o.completion());
        QTRY_VERIFY(fake->hasOperation());
        // Taken before the cancel: the quiet period runs from the cancel.
        const double t0 = appNow();
        fake->cancelOperation();
        QTRY_COMPARE(o.codes, QList<int>{7});
        QCOMPARE(fake->cancels.load(), 1);
        // Written by the body on the reader's thread and read here on the main thread.
        std::atomic<double> started{0};
        fake->doOperation([&] { started = appNow(); return JNSwiperResult::successResult(QVariant()); }, next.completion());
        // The next operation is deferred, not refused: it still completes with 1, just no earlier
        // than 2 app seconds after t0.
        QTRY_COMPARE(next.codes, QList<int>{1});
        QVERIFY(started - t0 >= 2.0);
    }

    void cancel_while_idle_calls_nothing_but_still_stops_the_reader()
    {
        Outcomes o;
        const double t0 = appNow();
        fake->cancelOperation();
        QCOMPARE(fake->cancels.load(), 1);
        // Gives any wrongly posted completion a chance to run before the count is checked.
        QTest::qWait(5);
        QCOMPARE(o.calls.load(), 0);
        // Even with nothing running, a cancel sets the 2.22 s quiet period.
        QVERIFY(fake->delayDate() >= t0 + 2.22);
    }

    void the_later_quiet_deadline_wins()
    {
        // delay only ever moves the deadline later. A shorter delay leaves the earlier-set, later
        // deadline in place, and a longer one replaces it.
        fake->delay(2.22);
        const double first = fake->delayDate();
        fake->delay(1.0);
        QCOMPARE(fake->delayDate(), first);
        fake->delay(5.0);
        QVERIFY(fake->delayDate() > first);
    }

    void disconnect_during_an_operation_ends_it_with_8()
    {
        fake->setCsn(QStringLiteral("5a54"));
        fake->linkUp = true;
        Outcomes o;
        fake->doOperation([] { return JNSwiperResultPtr(); }, o.completion());
        QTRY_VERIFY(fake->hasOperation());
        // disconnected ends the running operation with 8 and also forgets the serial.
        fake->disconnected();
        QTRY_COMPARE(o.codes, QList<int>{8});
        QVERIFY(fake->csn().isEmpty());
    }

    void a_late_answer_does_not_end_the_next_operation()
    {
        Outcomes a, b;
        fake->doOperation([] { return JNSwiperResultPtr(); }, a.completion());
        // currentOperation is 0 while nothing runs. Each operation gets its own nonzero id, which
        // answers carry.
        QTRY_VERIFY(fake->currentOperation() != 0);
        const quint64 first = fake->currentOperation();
        fake->operationFinishedWithResult(JNSwiperResult::failResultWithCode(3), first);
        QTRY_COMPARE(a.codes, QList<int>{3});
        fake->doOperation([] { return JNSwiperResultPtr(); }, b.completion());
        QTRY_VERIFY(fake->currentOperation() != 0);
        // An answer still tagged with the first id arrives while the second operation runs. It is
        // ignored, so b stays uncalled until its own id is used.
        fake->operationFinishedWithResult(JNSwiperResult::successResult(QVariant()), first); // late
        QTest::qWait(5);
        QCOMPARE(b.calls.load(), 0);
        fake->operationFinishedWithResult(JNSwiperResult::successResult(QVariant()), fake->currentOperation());
        QTRY_COMPARE(b.codes, QList<int>{1});
    }

    void an_operation_ended_before_its_timer_is_set_leaves_the_gate_free()
    {
        // The wrapper thread has claimed the operation and is stalled before
        // it sets the time-out; meanwhile the operation ends from outside.
        FakeSwiper* reader = fake.get();
        holdingClock.setScale(kScale);
        holdingClock.held = false;
        holdingClock.released = false;
        // Only the wrapper queue's thread is held. The main thread and the other threads read the
        // clock normally.
        holdingClock.holdHere = [reader] { return reader->wrapperQueue().isCurrent(); };
        pos::Clock::setInstance(&holdingClock);
        Outcomes a, b;
        fake->doOperation([] { return JNSwiperResultPtr(); }, a.completion());
        // From here on, the wrapper thread has claimed the operation and sits before the time-out
        // is armed.
        QTRY_VERIFY(holdingClock.held);
        const quint64 op = fake->currentOperation();
        QVERIFY(op != 0);
        // Ends the operation from outside while the wrapper thread is still stalled.
        fake->operationFinishedWithResult(JNSwiperResult::failResultWithCode(3), op);
        QTRY_COMPARE(a.codes, QList<int>{3});
        holdingClock.released = true;
        // After the release, the stalled task finishes its remaining steps. Draining waits for
        // that before the gate is checked.
        QVERIFY(drainWrapper(*fake));
        // The default clock comes back before the next operation, so it is not stalled.
        pos::Clock::setInstance(nullptr);
        // No time-out is left running for the ended operation, so the next
        // one is not turned away as busy.
        QVERIFY(!fake->hasOperation());
        fake->doOperation([] { return JNSwiperResult::successResult(QVariant()); }, b.completion());
        QTRY_COMPARE(b.codes, QList<int>{1});
    }

    void exactly_one_completion_when_endings_race()
    {
        for (int round = 0; round < 100; ++round) {
            // Each round's cancel or disconnect leaves a quiet period that would defer the next
            // start, so it is waited out first.
            quiet(*fake);
            Outcomes o;
            fake->setCsn(QString());
            fake->doOperation([] { return JNSwiperResultPtr(); }, o.completion());
            QVERIFY(waitFor([&] { return fake->currentOperation() != 0; }));
            // The three ways an operation can end are started at once on separate threads. Over
            // 100 rounds the interleavings vary, and every round must give exactly one completion.
            std::thread t1([&] { fake->operationFinishedWithResult(JNSwiperResult::successResult(QVariant())); });
            std::thread t2([&] { fake->cancelOperation(); });
            std::thread t3([&] { fake->disconnected(); });
            t1.join();
            t2.join();
            t3.join();
            QVERIFY(waitFor([&] { return o.calls.load() == 1; }));
            // One more loop turn, so a second completion already posted would be caught.
            QTest::qWait(1);
            QCOMPARE(o.calls.load(), 1);
        }
    }

    void reader_goes_while_its_queues_and_time_out_are_busy()
    {
        // A time-out of a few milliseconds, so that it fires (and stops the
        // reader through its virtual cancel) around the moment the reader goes.
        pos::Clock::instance().setScale(0.0001);
        // A std::list keeps every Outcomes at a fixed address as more are added. Completions
        // posted before a reader went can still write into them safely.
        std::list<Outcomes> outcomes; // completions already posted may still run
        for (int round = 0; round < 40; ++round) {
            auto reader = std::make_unique<FakeSwiper>();
            auto& a = outcomes.emplace_back();
            auto& b = outcomes.emplace_back();
            FakeSwiper* r = reader.get();
            // linkUp is never set, so this body leaves the operation open, and the second
            // doOperation runs into a taken gate.
            reader->doOperation([r] { return r->linkUp.load() ? JNSwiperResult::successResult(QVariant()) : JNSwiperResultPtr(); },
                                a.completion());
            reader->doOperation([] { return JNSwiperResultPtr(); }, b.completion());
            std::thread canceller([r] { r->cancelOperation(); });
            // Destroys the reader 0 to 7 ms in, around the time the 6 ms time-out (60 s at 0.0001)
            // fires.
            QTest::qWait(round % 8);
            canceller.join();
            reader.reset();
        }
        // Lets completions posted by the destroyed readers land before they are inspected.
        QTest::qWait(20);
        pos::Clock::instance().setScale(kScale);
        for (const auto& o : outcomes) {
            QVERIFY(o.calls.load() <= 1);
            QVERIFY(o.onMain);
        }
    }

    void connect_state_from_a_reader_thread_reaches_the_service_on_its_thread()
    {
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        s->reloadSwiper(1);
        QSignalSpy spy(s, &JNSwiperService::stateChangeNotification);
        bool observerSeenOffMain = true;
        std::thread t([&] {
            // Read on the reader's thread right after the reload: the case requires that no
            // observer is seen there yet.
            observerSeenOffMain = fake->connectObserver() != nullptr;
            fake->notifyConnectState(JNSwiperStateConnecting);
        });
        t.join();
        QVERIFY(!observerSeenOffMain);
        // Connecting is posted as state 3, on the service's own thread, even though it was
        // reported from another thread.
        QTRY_COMPARE(postedStates(spy), QList<uint>{3});
        QVERIFY(fake->connectObserver());
    }

    void notice_and_busy_hooks_run_on_the_main_thread()
    {
        // They build widgets: a reader thread's call is handed to the main thread.
        std::atomic<int> onMain{0}, offMain{0};
        // Each hook call counts toward the main-thread or other-thread tally, depending on where
        // it runs.
        auto count = [&] { (pos::isMainThread() ? onMain : offMain)++; };
        JNSwiperUtil::setToastHandler([&](const QString&, const QString&, double) { count(); });
        JNSwiperUtil::setHudHandler([&](bool) { count(); });
        // One toast, one show and one hide make three calls, and all must be handed to the main
        // thread.
        std::thread t([] {
            JNSwiperUtil::showToast(QStringLiteral("提示"), QStringLiteral("签到成功"));
            JNSwiperUtil::showHud();
            JNSwiperUtil::hideHud();
        });
        t.join();
        QTRY_COMPARE(onMain.load(), 3);
        QCOMPARE(offMain.load(), 0);
        JNSwiperUtil::setToastHandler(nullptr);
        JNSwiperUtil::setHudHandler(nullptr);
    }

    void service_is_made_once_on_first_concurrent_use()
    {
        // Resets first, so the racing threads are the ones that make the instance.
        JNSwiperService::resetForTests();
        std::atomic<bool> go{false};
        // Each thread writes only its own slot, so the list needs no lock.
        QList<JNSwiperService*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                // All eight spin until go, so their first calls overlap as much as possible.
                while (!go)
                    std::this_thread::yield();
                seen[i] = JNSwiperService::sharedInstance();
            });
        go = true;
        for (auto& t : threads)
            t.join();
        QVERIFY(seen[0]);
        for (auto* p : seen)
            QCOMPARE(p, seen[0]);
        // Even when made from a worker thread, the service belongs to the application's thread.
        QCOMPARE(seen[0]->thread(), QCoreApplication::instance()->thread());
    }

    void capability_bits_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("has");
        // A mask of 0 is always had. Bits 2 and 4 (mask 6) are had, but bit 32 is not.
        QTest::newRow("none") << 0 << true;
        QTest::newRow("2 and 4") << 6 << true;
        QTest::newRow("EMV step") << 32 << false;
    }
    void capability_bits()
    {
        QFETCH(int, mask);
        QFETCH(bool, has);
        QCOMPARE(fake->hasCapability(mask), has);
    }

    void factor_is_utc_time_and_80()
    {
        // Pins the wall clock to a known UTC instant. Both strings are taken from it.
        pos::Clock::instance().pinNow(QDateTime(QDate(2026, 12, 13), QTime(21, 30, 5), Qt::UTC));
        // The factor is that instant's 14 digits, year to second, followed by "80". time() gives
        // the same 14 digits.
        QCOMPARE(fake->resetFactor(), QStringLiteral("2026121321300580"));
        QCOMPARE(fake->time(), QStringLiteral("20261213213005"));
        pos::Clock::instance().unpinNow();
    }

    // ---- The connection service ----

    void reload_of_an_unknown_type_changes_nothing()
    {
        auto* s = JNSwiperService::sharedInstance();
        // Type 2 is never registered, and cleanup resets the service, so no reader is selected.
        s->reloadSwiper(2);
        QVERIFY(!s->currentSwiper());
    }

    void connect_without_a_reader_is_answered()
    {
        auto* s = JNSwiperService::sharedInstance();
        Outcomes o;
        // With no reader selected, the connect is still answered, with 8.
        s->connectSwiper(o.completion());
        QTRY_COMPARE(o.codes, QList<int>{8});
    }

    void bluetooth_state_decides_the_connect_data()
    {
        QTest::addColumn<int>("radioState");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<uint>>("states");
        // Radio state 5 (powered on) connects and posts state 4. The other radio states end the
        // connect with their own codes (10, 9 or 11) and post nothing.
        QTest::newRow("powered on: connected") << 5 << 1 << QList<uint>{4};
        QTest::newRow("powered off") << 4 << 10 << QList<uint>{};
        QTest::newRow("unsupported") << 2 << 9 << QList<uint>{};
        QTest::newRow("unauthorised") << 3 << 11 << QList<uint>{};
    }
    void bluetooth_state_decides_the_connect()
    {
        QFETCH(int, radioState);
        QFETCH(int, code);
        QFETCH(QList<uint>, states);
        // The service waits 2 s for the radio's first report. The report is two
        // event-loop turns away; on a busy machine the main thread can miss a
        // 20 ms window, so this case runs the window in real seconds.
        pos::Clock::instance().setScale(1.0);
        // Set before the reload, so the service's first radio report already carries this state.
        radio->control(QStringLiteral("radio"), {{QStringLiteral("state"), radioState}});
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        QSignalSpy spy(s, &JNSwiperService::stateChangeNotification);
        s->reloadSwiper(1);
        QCOMPARE(s->currentSwiper(), reader);
        Outcomes o;
        s->connectSwiper(o.completion()); // waits for the first state report
        QTRY_COMPARE(o.codes, QList<int>{code});
        // A post that arrives late would still be in the spy before the list is compared.
        QTest::qWait(5);
        QCOMPARE(postedStates(spy), states);
    }

    void connect_result_posts_connected_failed_or_nothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<uint>>("states");
        // The reader's connect answer decides the posting: success posts 4, failure posts 5, and a
        // cancel (7) posts nothing.
        QTest::newRow("success") << 1 << QList<uint>{4};
        QTest::newRow("failure") << 3 << QList<uint>{5};
        QTest::newRow("cancelled") << 7 << QList<uint>{};
    }
    void connect_result_posts_connected_failed_or_nothing()
    {
        QFETCH(int, code);
        QFETCH(QList<uint>, states);
        fake->connectResult = JNSwiperResult::resultWithCode(code);
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        s->reloadSwiper(1);
        // Waits for the powered-on report, so the connect below is not held for the radio's first
        // answer.
        QTRY_COMPARE(s->bleState(), 5);
        // Created after the reload, so only posts caused by the connect are counted.
        QSignalSpy spy(s, &JNSwiperService::stateChangeNotification);
        Outcomes o;
        s->connectSwiper(o.completion());
        QTRY_COMPARE(o.codes, QList<int>{code});
        QTest::qWait(5);
        QCOMPARE(postedStates(spy), states);
    }

    void connected_reader_answers_at_once_with_its_serial()
    {
        fake->setCsn(QStringLiteral("5a54"));
        fake->linkUp = true;
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        s->reloadSwiper(1);
        QSignalSpy spy(s, &JNSwiperService::stateChangeNotification);
        JNSwiperResultPtr got;
        // Answered synchronously: got is checked below with no wait, and it carries the known
        // serial.
        s->connectSwiper([&](JNSwiperResultPtr r) { got = r; });
        QVERIFY(got && got->isSuccess());
        QCOMPARE(got->value().toString(), QStringLiteral("5a54"));
        QTest::qWait(5);
        // Nothing is posted for an answer from a reader that is already connected.
        QCOMPARE(spy.count(), 0);
    }

    void no_state_report_within_two_seconds_gives_4()
    {
        // A central whose radio never answers.
        pos::ble::Central::setFactory([](QObject* parent) -> pos::ble::Central* {
            // The attach hands back a sink that drops every byte, so no state report ever arrives.
            return pos::ble::SimBleCentral::inProcess([](pos::ble::SimBleCentral::Sink) { return [](const QByteArray&) {}; }, parent);
        });
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        s->reloadSwiper(1);
        Outcomes first, second;
        s->connectSwiper(first.completion());
        // The second connect takes over the wait: the first gets 2 and the second gets 4 once the
        // 2 s wait for a report runs out.
        s->connectSwiper(second.completion()); // displaces the first
        QTRY_COMPARE(first.codes, QList<int>{2});
        QTRY_COMPARE(second.codes, QList<int>{4});
    }

    void bluetooth_off_while_connected_posts_2_and_ends_the_operation()
    {
        fake->setCsn(QStringLiteral("5a54"));
        fake->linkUp = true;
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        s->reloadSwiper(1);
        QTRY_COMPARE(s->bleState(), 5);
        Outcomes o;
        fake->doOperation([] { return JNSwiperResultPtr(); }, o.completion());
        QTRY_VERIFY(fake->hasOperation());
        QSignalSpy spy(s, &JNSwiperService::stateChangeNotification);
        // Radio state 4 (off) ends the running operation with 8, posts state 2 exactly once, and
        // clears the serial.
        radio->control(QStringLiteral("radio"), {{QStringLiteral("state"), 4}});
        QTRY_COMPARE(o.codes, QList<int>{8});
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toMap().value(QStringLiteral("state")).toUInt(), 2u);
        QVERIFY(fake->csn().isEmpty());
    }

    void after_disconnect_a_lost_link_posts_nothing()
    {
        FakeSwiper* reader = fake.get();
        JNSwiperService::registerSwiperType(1, [reader] { return reader; });
        auto* s = JNSwiperService::sharedInstance();
        s->reloadSwiper(1);
        QTRY_COMPARE(s->bleState(), 5);
        s->disConnectSwiper();
        // The disconnect drops the reader's observer, so a radio change no longer reaches the
        // service.
        QVERIFY(!fake->connectObserver());
        QSignalSpy spy(s, &JNSwiperService::stateChangeNotification);
        radio->control(QStringLiteral("radio"), {{QStringLiteral("state"), 4}});
        // 10 ms real is one app second at kScale, time enough for a wrongly posted state to
        // arrive.
        QTest::qWait(10);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_MAIN(TestJNSwiper)
#include "tst_jnswiper.moc"
