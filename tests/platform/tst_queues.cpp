// The main queue, serial worker queues and the scaled clock.
#include "Clock.h"
#include "DelegateSlot.h"
#include "Dispatch.h"
#include "EventInbox.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// An owner of an inbox as its users write one: every event to the inbox first.
class InboxOwner : public QObject {
public:
    pos::EventInbox inbox;
    // Atomic because the owner's thread increments it while the test thread reads it.
    std::atomic<int> otherEvents{0};

protected:
    bool event(QEvent* e) override
    {
        // The inbox sees each event first. If it consumes the event, the event goes no further;
        // any other event reaches QObject::event as usual.
        if (inbox.take(e))
            return true;
        if (e->type() == QEvent::User)
            ++otherEvents;
        return QObject::event(e);
    }
};
} // namespace

class TstQueues : public QObject {
    Q_OBJECT
private slots:
    void serialQueueRunsInOrderOffTheMainThread()
    {
        pos::SerialQueue q(QStringLiteral("worker"));
        QList<int> seen;
        std::atomic<bool> offMain{true};
        QThread* mainThread = QThread::currentThread();
        for (int i = 0; i < 50; ++i)
            q.async([&, i] {
                if (QThread::currentThread() == mainThread)
                    offMain = false;
                pos::dispatchMain([&seen, i] { seen << i; });
            });
        // QTRY_COMPARE spins the event loop, which is what lets the dispatchMain items run here.
        QTRY_COMPARE(seen.size(), 50);
        QVERIFY(offMain);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(seen[i], i);
    }

    void stoppedQueueDropsPendingWaitsForRunningAndRefusesMore()
    {
        pos::SerialQueue q(QStringLiteral("worker"));
        std::atomic<bool> release{false};
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        std::atomic<int> later{0};
        // The first item spins until released, so the second item is still pending when stop() is
        // called.
        q.async([&] {
            started = true;
            while (!release)
                std::this_thread::yield();
            finished = true;
        });
        q.async([&] { later++; });
        QTRY_VERIFY(started);
        // The release comes from another thread because the main thread is blocked inside stop()
        // for about 20 ms.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
        q.stop();
        // stop() came back only after the running item had ended.
        QVERIFY(finished);
        releaser.join();
        // Posting after stop() is refused. later stays 0, which also shows the pending item was
        // dropped.
        q.async([&] { later++; });
        QVERIFY(q.isStopped());
        // This wait gives any wrongly accepted item time to run before later is checked.
        QTest::qWait(20);
        QCOMPARE(later.load(), 0);
    }

    void queueMayBeDestroyedByItsOwnItem()
    {
        auto* q = new pos::SerialQueue(QStringLiteral("self"));
        std::atomic<bool> done{false};
        q->async([q, &done] {
            delete q; // the owner drops its queue from the queue's own work
            // After the delete, the item touches only the captured flag, not the queue.
            done = true;
        });
        QTRY_VERIFY(done);
    }

    void delegateSlotWaitsForAWorkerCallBeforeTheDelegateGoes()
    {
        struct Delegate {
            std::atomic<bool> inside{false};
            std::atomic<bool> release{false};
            std::atomic<bool> gone{false};
            std::atomic<bool> usedAfterGone{false};
            // told() blocks until released. usedAfterGone records whether the delegate was marked
            // gone while a call was still inside it.
            void told()
            {
                inside = true;
                while (!release)
                    std::this_thread::yield();
                usedAfterGone = gone.load();
            }
        };
        auto d = std::make_unique<Delegate>();
        pos::DelegateSlot<Delegate> slot;
        slot.set(d.get());
        std::thread worker([&] { slot.call([](Delegate& x) { x.told(); }); });
        QTRY_VERIFY(d->inside);
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            d->release = true;
        });
        // This call blocks until told() returns, which happens once the releaser sets release
        // about 20 ms later.
        slot.set(nullptr); // waits for the worker's call
        d->gone = true;
        worker.join();
        releaser.join();
        QVERIFY(!d->usedAfterGone);
        // Once cleared, call() returns false and does not run the lambda.
        QVERIFY(!slot.call([](Delegate&) {}));
        // A delegate that drops itself from its own call does not wait for itself.
        slot.set(d.get());
        // call() still returns true here, because the delegate was set when the call began.
        QVERIFY(slot.call([&](Delegate&) { slot.set(nullptr); }));
        QVERIFY(!slot.get());
    }

    void blockingWorkIsRefusedOnTheMainThread()
    {
        // The refusal on the main thread must log a critical message beginning with this text.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^reader command refused on the main thread")));
        QVERIFY(!pos::requireWorkerThread("reader command"));
        std::atomic<bool> onWorker{false};
        std::thread t([&] { onWorker = pos::requireWorkerThread("reader command"); });
        t.join();
        QVERIFY(onWorker);
    }

    void clockScaleReadByWorkersWhileItChanges()
    {
        // Reader threads turn durations into real time while a test sets the
        // scale: each read sees one of the scales set, never a torn value.
        std::atomic<bool> stop{false};
        std::atomic<bool> odd{false};
        std::atomic<int> reads{0};
        std::thread reader([&] {
            while (!stop) {
                const qint64 ms = pos::Clock::instance().toRealMs(1); // 1000 ms times the scale
                if (ms != 1000 && ms != 2000)
                    odd = true;
                reads++;
            }
        });
        // The loop sets the scale at least 2000 times and continues until the reader has made 100
        // reads, so reads and writes overlap.
        for (int i = 0; i < 2000 || reads.load() < 100; ++i)
            pos::Clock::instance().setScale(i % 2 ? 1.0 : 2.0);
        stop = true;
        reader.join();
        // Clock is a shared instance, so the scale is reset for later tests.
        pos::Clock::instance().setScale(1.0);
        QVERIFY(!odd);
    }

    void inboxRunsEachSendersItemsInOrderOnTheOwnersThread()
    {
        QThread thread;
        thread.start();
        auto* owner = new InboxOwner;
        owner->moveToThread(&thread);
        constexpr int kSenders = 4, kItems = 200;
        std::mutex mutex;
        // The mutex guards these lists, since items append to them on the owner's thread while the
        // test thread reads them.
        QList<int> seen[kSenders];
        std::atomic<bool> onOwnerThread{true};
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back([&, s] {
                // Items from different senders may interleave; only each sender's own order is
                // checked.
                for (int i = 0; i < kItems; ++i)
                    owner->inbox.post(owner, [&, s, i] {
                        if (QThread::currentThread() != &thread)
                            onOwnerThread = false;
                        std::lock_guard l(mutex);
                        seen[s] << i;
                    });
            });
        // Events that are no wake-up still reach the owner.
        QCoreApplication::postEvent(owner, new QEvent(QEvent::User));
        for (auto& t : senders)
            t.join();
        QTRY_COMPARE(owner->otherEvents.load(), 1);
        for (int s = 0; s < kSenders; ++s) {
            QTRY_COMPARE([&] { std::lock_guard l(mutex); return seen[s].size(); }(), kItems);
            std::lock_guard l(mutex);
            for (int i = 0; i < kItems; ++i)
                QCOMPARE(seen[s][i], i);
        }
        QVERIFY(onOwnerThread);
        // An item may destroy the inbox's owner; its later wake-ups go with it.
        // Both are queued before the first runs: the owner's thread waits.
        std::atomic<bool> gone{false}, ranAfter{false};
        // While the mutex is held, the first item blocks on it and stalls the owner's thread, so
        // all three items are queued before the delete runs.
        std::unique_lock hold(mutex);
        owner->inbox.post(owner, [&] { std::lock_guard l(mutex); });
        owner->inbox.post(owner, [&] {
            delete owner;
            gone = true;
        });
        owner->inbox.post(owner, [&] { ranAfter = true; });
        hold.unlock();
        QTRY_VERIFY(gone.load());
        // Stopping and joining the thread lets any remaining wake-up run before ranAfter is
        // checked.
        thread.quit();
        thread.wait();
        QVERIFY(!ranAfter);
    }

    void dispatchMainDropsWorkOfAGoneGuard()
    {
        bool ran = false;
        auto* guard = new QObject;
        pos::dispatchMain([&] { ran = true; }, guard);
        // The guard is deleted before the event loop runs, so the queued work must be dropped.
        delete guard;
        QTest::qWait(20);
        QVERIFY(!ran);
    }

    void clockScalesTimersAndWaits_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("a 60 s time-out in 60 ms") << 0.001;
        QTest::newRow("in 120 ms") << 0.002;
    }
    void clockScalesTimersAndWaits()
    {
        QFETCH(double, scale);
        pos::Clock::instance().setScale(scale);
        // A 60 s duration becomes 60000 × scale ms, so at 0.001 it becomes 60 ms.
        QCOMPARE(pos::Clock::instance().toRealMs(60), qint64(60000 * scale));
        QElapsedTimer t;
        t.start();
        bool fired = false;
        pos::afterSeconds(60, this, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
        // The 1 ms margin allows for timer rounding. The upper bound of 1000 ms shows the scale
        // was applied to the timer.
        QVERIFY(t.elapsed() >= qint64(60000 * scale) - 1);
        QVERIFY(t.elapsed() < 1000);
        pos::Clock::instance().setScale(1.0);
    }

    void wallClockCanBePinned()
    {
        const QDateTime fixed(QDate(2026, 12, 14), QTime(10, 30, 0));
        pos::Clock::instance().pinNow(fixed);
        QCOMPARE(pos::Clock::instance().now(), fixed);
        pos::Clock::instance().unpinNow();
        // Once unpinned, now() follows the real clock again and no longer equals the pinned time.
        QVERIFY(pos::Clock::instance().now() != fixed);
    }
};

QTEST_MAIN(TstQueues)
#include "tst_queues.moc"
