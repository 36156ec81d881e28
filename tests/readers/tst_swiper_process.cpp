// The card-read step machine's choice of the next step and its endings, and
// the encoder's pairing of clear and encrypted fields, over a scripted reader.
#include <JNSwiper.h>
#include <JNSwiperEncoder.h>
#include <JNSwiperProcess.h>
#include <JNSwiperService.h>
#include <SaleScreenHooks.h>

#include <SwipeInfo.h>

#include <Clock.h>
#include <Dispatch.h>

#include <SecretText.h>
#include <QtTest>

namespace {
// A reader whose answers the test scripts.
class ScriptedReader : public JNSwiper {
public:
    // Passes the integer capability straight to JNSwiper; the data rows give raw masks such as 4
    // or 4 | 32, while init uses the named keypad-PIN constant.
    explicit ScriptedReader(int capability) : JNSwiper(capability, QStringLiteral("ScriptedReader")) {}
    // Reports the `connected` flag, so a test can set it to false and make the process find no
    // usable reader, as unavailable_reader_starts_nothing does.
    bool isConnected() override { return connected; }
    // Logs "swipe:" plus the amount, then answers with the `next` result copied at call time; the
    // completion goes through pos::dispatchMain, so the tests wait with QTRY before checking
    // state.
    void swipe(const QString& amount, JNSwiperCompletion complete) override
    {
        calls << QStringLiteral("swipe:") + amount;
        JNSwiperResultPtr r = next;
        pos::dispatchMain([complete, r] { complete(r); });
    }
    // Only logs the call and never completes, so a process that reaches the chip step stays there;
    // the chip-step row depends on this to see EMV as the current step.
    void emv(const std::shared_ptr<SwipeInfo>&, JNSwiperCompletion) override { calls << QStringLiteral("emv"); }
    // Logs the clear PIN text and always answers success with the fixed block "PINBLOCK", which
    // the encoder rows see as a "pin:" call.
    void encryptPin(const pos::SecretText& pin, JNSwiperCompletion complete) override
    {
        calls << QStringLiteral("pin:") + pin.copyToString();
        pos::dispatchMain([complete] { complete(JNSwiperResult::successResult(QStringLiteral("PINBLOCK"))); });
    }
    // Logs every field and answers success as "E(field)", so the tests can match each encrypted
    // value to its clear one; a field equal to failOn is answered with a failure instead, e.g.
    // failOn "2712" refuses the expiry date.
    void encryptKeyData(const QString& data, JNSwiperCompletion complete) override
    {
        calls << QStringLiteral("data:") + data;
        const bool fail = data == failOn;
        pos::dispatchMain([complete, data, fail] {
            complete(fail ? JNSwiperResult::failResultWithMsg(QStringLiteral("refused"))
                          : JNSwiperResult::successResult(QStringLiteral("E(%1)").arg(data)));
        });
    }
    // Counts the stops before calling the base, so failed_reads and the cancel test can check how
    // often the process stopped the reader.
    void stopSwiper() override
    {
        ++stops;
        JNSwiper::stopSwiper();
    }
    bool connected = true;
    // The result the next swipe call delivers; a test sets it before start().
    JNSwiperResultPtr next;
    // Every reader call in order, as "swipe:", "emv", "pin:" or "data:" plus its argument.
    QStringList calls;
    QString failOn;
    int stops = 0;
};

// The one reader the registered factory hands out; useReader deletes and replaces it, and the
// factory lambda reads this pointer when called, so the pointer must be set before reloadSwiper.
ScriptedReader* g_reader = nullptr;

// Records each UI prompt as a short tag; notifyInputPin writes the bool after "pin?", which the
// tests expect as "pin?0".
class Alerts : public SwiperAlertDelegate {
public:
    void notifySwipe(JNSwiperProcess*) override { calls << QStringLiteral("swipe"); }
    void notifyReSwipe(JNSwiperProcess*, JNSwiperResultPtr) override { calls << QStringLiteral("reswipe?"); }
    void notifyInputPin(JNSwiperProcess*, bool app) override { calls << QStringLiteral("pin?%1").arg(app); }
    QStringList calls;
};

// Records the process's questions and endings; the read question answers with goOnAfterRead, the
// encrypt question always with false.
class Driver : public JNSwiperProcessDelegate {
public:
    std::optional<bool> processDidGetSwipeInfo(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>&) override
    {
        asked << QStringLiteral("got");
        return goOnAfterRead;
    }
    std::optional<bool> processWillBeginEncrypt(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>&) override
    {
        asked << QStringLiteral("encrypt");
        return false;
    }
    // Stores the result code of each ending, or 0 when the process finishes without a result.
    void processFinished(JNSwiperProcess*, JNSwiperResultPtr r) override { finished << (r ? r->code() : 0); }
    bool goOnAfterRead = true;
    QStringList asked;
    QList<int> finished;
};

// Builds a card read with a fixed account and the given amount; chip reads also get DC data;
// callers map "null" to a null QString, so a missing PIN can be told apart from an empty one.
std::shared_ptr<SwipeInfo> card(bool chip, const QString& encPin, const QString& plainPin, const QString& amount)
{
    auto i = std::make_shared<SwipeInfo>();
    i->setPlainAccount(pos::SecretText::fromString(QStringLiteral("6222021234567890123")));
    i->setPlainAmount(amount);
    i->setIcMode(chip);
    if (chip)
        i->setDcData(pos::SecretText::fromString(QStringLiteral("9F2608")));
    i->setEncPin(pos::SecretText::fromString(encPin));
    i->setPlainPin(pos::SecretText::fromString(plainPin));
    return i;
}
} // namespace

class TstSwiperProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void next_step_after_the_read_data();
    void next_step_after_the_read();
    void driver_stopping_after_the_read_asks_nothing_more();
    void failed_reads_data();
    void failed_reads();
    void cancel_while_stopped_still_finishes();
    void unavailable_reader_starts_nothing();
    void encoder_pairs_data();
    void encoder_pairs();

private:
    void useReader(int capability);
};

// Gives the service a fresh reader of the given capability under type 1; the csn set after the
// reload is the one later expected in the process's swipe info.
void TstSwiperProcess::useReader(int capability)
{
    JNSwiperService::resetForTests();
    delete g_reader;
    g_reader = new ScriptedReader(capability);
    JNSwiperService::registerSwiperType(1, [] { return static_cast<JNSwiper*>(g_reader); });
    JNSwiperService::sharedInstance()->reloadSwiper(1);
    g_reader->setCsn(QStringLiteral("5a54"));
}

void TstSwiperProcess::init()
{
    // Every test starts with the clock at scale 0.001 and a keypad-PIN reader; the data-driven
    // test calls useReader again for its row's capability.
    pos::Clock::instance().setScale(0.001);
    useReader(JNSwiperCapabilityKeypadPin);
}

void TstSwiperProcess::cleanup()
{
    // Resets the service after each test; the ScriptedReader itself is only deleted by the next
    // useReader call.
    JNSwiperService::resetForTests();
}

// encPin "null" means no block, "" an empty block. Example: no PIN entered, capability 4, magnetic
// read, amount 000000001000: the machine stands at InputPIN with Encrypt waiting, the driver was
// asked "got" then "encrypt", and the reader's last call was the swipe.
void TstSwiperProcess::next_step_after_the_read_data()
{
    QTest::addColumn<int>("capability");
    QTest::addColumn<bool>("chip");
    QTest::addColumn<QString>("encPin");   // "null": none
    QTest::addColumn<QString>("plainPin");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<unsigned>("current"); // the step the machine stands at
    QTest::addColumn<unsigned>("next");    // the step it waits to begin (0 once begun)
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("readerCall"); // last call on the reader

    const QStringList toEncrypt{QStringLiteral("got"), QStringLiteral("encrypt")};
    QTest::newRow("no PIN entered (empty block)") << 4 << false << "" << "null" << "000000001000"
                                                  << unsigned(ProcessActionInputPIN) << unsigned(ProcessActionEncrypt) << toEncrypt << "swipe:000000001000";
    QTest::newRow("clear PIN only") << 4 << false << "null" << "123456" << "000000001000"
                                    << unsigned(ProcessActionInputPIN) << unsigned(ProcessActionEncrypt) << toEncrypt << "swipe:000000001000";
    // The same chip read takes the EMV step only when the capability includes 32: 4 | 32 = 36 ends
    // at EMV with nothing waiting and the driver asked only "got", while plain 4 follows the PIN
    // path.
    QTest::newRow("chip read, chip-step reader") << (4 | 32) << true << "ABCD" << "null" << "000000001000"
                                                 << unsigned(ProcessActionEMV) << unsigned(ProcessActionNone) << QStringList{QStringLiteral("got")} << "emv";
    QTest::newRow("chip read, no chip step") << 4 << true << "ABCD" << "null" << "000000001000"
                                             << unsigned(ProcessActionInputPIN) << unsigned(ProcessActionEncrypt) << toEncrypt << "swipe:000000001000";
    // With an empty amount and neither PIN, the machine stays at Swipe with nothing waiting; the
    // reader was called with "swipe:" and no amount.
    QTest::newRow("balance inquiry without PIN") << 4 << false << "null" << "null" << ""
                                                 << unsigned(ProcessActionSwipe) << unsigned(ProcessActionNone) << QStringList{QStringLiteral("got")} << "swipe:";
}

void TstSwiperProcess::next_step_after_the_read()
{
    QFETCH(int, capability);
    QFETCH(bool, chip);
    QFETCH(QString, encPin);
    QFETCH(QString, plainPin);
    QFETCH(QString, amount);
    QFETCH(unsigned, current);
    QFETCH(unsigned, next);
    QFETCH(QStringList, asked);
    QFETCH(QString, readerCall);
    useReader(capability);
    // Turns the row's "null" marker into a null QString and passes every other text, the empty one
    // included, as it is.
    const auto nullable = [](const QString& s) { return s == QLatin1String("null") ? QString() : s; };
    g_reader->next = JNSwiperResult::successResult(QVariant::fromValue(card(chip, nullable(encPin), nullable(plainPin), amount)));
    Alerts alerts;
    Driver driver;
    JNSwiperProcess p;
    p.setAmount(amount);
    p.setDelegate(&driver);
    p.setUiDelegate(&alerts);
    p.start();
    // Waits for the driver's first question, then 20 ms more so that steps posted after it have
    // run before the state is read.
    QTRY_VERIFY(!driver.asked.isEmpty());
    QTest::qWait(20);
    QCOMPARE(p.currentAction(), current);
    QCOMPARE(p.nextAction(), next);
    QCOMPARE(driver.asked, asked);
    QCOMPARE(g_reader->calls.last(), readerCall);
    QCOMPARE(p.swipeInfo()->csn(), QStringLiteral("5a54"));
    QVERIFY(driver.finished.isEmpty());
    if (next == ProcessActionEMV)
        QCOMPARE(alerts.calls, (QStringList{QStringLiteral("swipe"), QStringLiteral("pin?0")}));
}

// With goOnAfterRead false, the process stops after the read: the driver is asked only "got",
// never "encrypt", and no next step is queued.
void TstSwiperProcess::driver_stopping_after_the_read_asks_nothing_more()
{
    g_reader->next = JNSwiperResult::successResult(QVariant::fromValue(card(false, QString(), QString(), QStringLiteral("1"))));
    Driver driver;
    driver.goOnAfterRead = false;
    JNSwiperProcess p;
    p.setAmount(QStringLiteral("000000000001"));
    p.setDelegate(&driver);
    p.start();
    QTRY_COMPARE(driver.asked, QStringList{QStringLiteral("got")});
    QTest::qWait(20);
    QCOMPARE(driver.asked.size(), 1);
    QVERIFY(p.stopped());
    QCOMPARE(p.nextAction(), unsigned(ProcessActionNone));
}

// Read error and time-out offer a reswipe and neither finish nor stop the reader; reader gone and
// cancelled finish with their own code and stop the reader once.
void TstSwiperProcess::failed_reads_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("reswipeOffered");
    QTest::newRow("read error") << int(JNSwiperResultFail) << true;
    QTest::newRow("time-out") << int(JNSwiperResultTimeout) << true;
    QTest::newRow("reader gone") << int(JNSwiperResultNotAvailable) << false;
    QTest::newRow("cancelled") << int(JNSwiperResultCancel) << false;
}

void TstSwiperProcess::failed_reads()
{
    QFETCH(int, code);
    QFETCH(bool, reswipeOffered);
    g_reader->next = JNSwiperResult::resultWithCode(code);
    Alerts alerts;
    Driver driver;
    JNSwiperProcess p;
    p.setAmount(QStringLiteral("000000001000"));
    p.setDelegate(&driver);
    p.setUiDelegate(&alerts);
    p.start();
    // Either ending counts: the two alerts "swipe" then "reswipe?", or a finish reported to the
    // driver.
    QTRY_VERIFY(alerts.calls.size() == 2 || !driver.finished.isEmpty());
    QTest::qWait(20);
    QCOMPARE(alerts.calls.contains(QStringLiteral("reswipe?")), reswipeOffered);
    QCOMPARE(driver.finished, reswipeOffered ? QList<int>() : QList<int>{code});
    QCOMPARE(g_reader->stops, reswipeOffered ? 0 : 1);
}

// Lets the process run until it is stopped, then cancels; the finish is checked right after
// cancel() with no wait, so cancel() must report the Cancel code before it returns.
void TstSwiperProcess::cancel_while_stopped_still_finishes()
{
    g_reader->next = JNSwiperResult::successResult(QVariant::fromValue(card(false, QStringLiteral(""), QString(), QStringLiteral("1"))));
    Driver driver;
    JNSwiperProcess p;
    p.setAmount(QStringLiteral("000000000001"));
    p.setDelegate(&driver);
    p.start();
    QTRY_VERIFY(p.stopped());
    p.cancel();
    QCOMPARE(driver.finished, QList<int>{int(JNSwiperResultCancel)});
    QCOMPARE(g_reader->stops, 1);
}

// A disconnected reader makes start() do nothing visible: no reader call, no prompt and no finish,
// even after 20 ms.
void TstSwiperProcess::unavailable_reader_starts_nothing()
{
    g_reader->connected = false;
    Alerts alerts;
    Driver driver;
    JNSwiperProcess p;
    p.setDelegate(&driver);
    p.setUiDelegate(&alerts);
    p.start();
    QTest::qWait(20);
    QVERIFY(g_reader->calls.isEmpty());
    QVERIFY(alerts.calls.isEmpty());
    QVERIFY(driver.finished.isEmpty());
}

// The encoder calls PIN first when there is no PIN block, then amount, expiry and account. A field
// whose encrypted twin is already set is skipped: with block "BLOCK" and expiry "XX" only amount
// and account go out. A refused field ends the run with failure.
void TstSwiperProcess::encoder_pairs_data()
{
    QTest::addColumn<QString>("encPin"); // "null": none
    QTest::addColumn<QString>("encExpireDate");
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("success");
    QTest::newRow("PIN, then amount, expiry, account")
        << "null" << "" << "" << QStringList{"pin:1234", "data:000000001000", "data:2712", "data:6222021234567890123"} << true;
    // An empty PIN block skips the PIN call, but leaves the clear PIN's twin
    // empty: the clear PIN goes as a field of its own.
    QTest::newRow("empty PIN block") << "" << "" << ""
        << QStringList{"data:000000001000", "data:1234", "data:2712", "data:6222021234567890123"} << true;
    QTest::newRow("twin already filled") << "BLOCK" << "XX" << "" << QStringList{"data:000000001000", "data:6222021234567890123"} << true;
    QTest::newRow("refused field ends the run") << "BLOCK" << "" << "2712" << QStringList{"data:000000001000", "data:2712"} << false;
}

void TstSwiperProcess::encoder_pairs()
{
    QFETCH(QString, encPin);
    QFETCH(QString, encExpireDate);
    QFETCH(QString, failOn);
    QFETCH(QStringList, calls);
    QFETCH(bool, success);
    auto info = std::make_shared<SwipeInfo>();
    info->setPlainAccount(pos::SecretText::fromString(QStringLiteral("6222021234567890123")));
    info->setPlainExpireDate(QStringLiteral("2712"));
    info->setPlainAmount(QStringLiteral("000000001000"));
    info->setPlainPin(pos::SecretText::fromString(QStringLiteral("1234")));
    info->setEncPin(pos::SecretText::fromString(encPin == QLatin1String("null") ? QString() : encPin));
    // An empty row value leaves the encrypted expiry as a null QString, so the encoder sends the
    // clear expiry.
    info->setEncExpireDate(encExpireDate.isEmpty() ? QString() : encExpireDate);
    g_reader->failOn = failOn;
    QList<JNSwiperResultPtr> got;
    // Collects every callback; exactly one is expected, whether the run succeeds or stops at a
    // refused field.
    JNSwiperEncoder::encode(info, [&got](JNSwiperResultPtr r) { got << r; });
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.first()->isSuccess(), success);
    QCOMPARE(g_reader->calls, calls);
    if (success) {
        QCOMPARE(info->encAccount().copyToString(), QStringLiteral("E(6222021234567890123)"));
        QCOMPARE(info->encAmount(), QStringLiteral("E(000000001000)"));
    } else {
        QCOMPARE(info->encAmount(), QStringLiteral("E(000000001000)")); // written before the refusal
        // The account comes after the refused expiry, so it is never encrypted and stays null.
        QVERIFY(info->encAccount().isNull());
    }
}

QTEST_MAIN(TstSwiperProcess)
#include "tst_swiper_process.moc"
