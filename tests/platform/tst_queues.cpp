// The main queue, serial worker queues and the scaled clock.
#include "Clock.h"
#include "Dispatch.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>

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
        QTRY_COMPARE(seen.size(), 50);
        QVERIFY(offMain);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(seen[i], i);
    }

    void dispatchMainDropsWorkOfAGoneGuard()
    {
        bool ran = false;
        auto* guard = new QObject;
        pos::dispatchMain([&] { ran = true; }, guard);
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
        QCOMPARE(pos::Clock::instance().toRealMs(60), qint64(60000 * scale));
        QElapsedTimer t;
        t.start();
        bool fired = false;
        pos::afterSeconds(60, this, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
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
        QVERIFY(pos::Clock::instance().now() != fixed);
    }
};

QTEST_MAIN(TstQueues)
#include "tst_queues.moc"
