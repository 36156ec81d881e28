// The audio-jack link and driver against a simulated reader on a simulated
// audio route: framing, answers, time-outs, wait and resend frames, stop,
// chained answers, the device check and its parameter commands.
#include <AudioJackPort.h>
#include <ReaderPeripheral.h>
#include <SimAudioRoute.h>

#include <AppleAudioDriver.h>
#include <AppleAudioManager.h>
#include <AppleAudioInstall.h>
#include <AppleCoreDriver.h>
#include <AppleDeviceInterface.h>
#include <AudioQueues.h>
#include <Clock.h>
#include <DiffManchester.h>
#include <Settings.h>

#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <random>

using namespace sim::audio;

namespace {

// Runs a blocking driver call on a worker thread, as the reader layer does.
template <class F>
auto offMain(F f)
{
    // Waits on the worker in 1 ms steps while pumping this thread's events, because the simulated
    // route answers through this thread's event loop; a bare get() would leave it unanswered.
    auto fut = std::async(std::launch::async, f);
    while (fut.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return fut.get();
}

// Device notices, from whichever thread the route reports on.
struct StateLog {
    // The state listener may run on the route's thread, so every access locks.
    mutable std::mutex m;
    std::vector<QString> v;
    void push(const QString& s) { std::lock_guard l(m); v.push_back(s); }
    std::vector<QString> all() const { std::lock_guard l(m); return v; }
    QString last() const { std::lock_guard l(m); return v.empty() ? QString() : v.back(); }
};

// For frame {FF, 07, 05} and payload {90, 00} the answer is {FF, 07, 90, 00}; a frame shorter than
// two bytes gets sequence 0.
std::vector<uint8_t> okAnswer(const std::vector<uint8_t>& frame, std::vector<uint8_t> payload)
{
    // Numbered frames are answered FF, the frame's sequence byte, the payload.
    std::vector<uint8_t> out{0xFF, frame.size() > 1 ? frame[1] : uint8_t(0)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace

class TstAudioLink : public QObject {
    Q_OBJECT
    std::unique_ptr<sim::AudioJackPort> port;
    // Owned by the port; cleanup clears it before the port goes.
    AudioJackReader* reader = nullptr;
    QTemporaryDir dir;

    // A link with frame numbering on, as after a good device check.
    int exchange(const std::vector<uint8_t>& cmd, std::vector<uint8_t>& answer, double timeOut = 3.0)
    {
        // Room for up to 300 bytes during the call, then cut to the returned count, or left empty
        // for a negative result.
        answer.assign(300, 0);
        const int n = offMain([&] {
            return AppleCoreDriver::transCommand(cmd.data(), int(cmd.size()), answer.data(), 3, timeOut);
        });
        answer.resize(std::size_t(std::max(0, n)));
        return n;
    }

private slots:
    void init()
    {
        // Settings are reset before the values below, so each case starts from the same link
        // set-up whatever the case before changed.
        AppleCoreDriver::resetSettings();
        AppleCoreDriver::setAbsZeroValue(3000);
        AppleCoreDriver::setFrameID(true);
        AppleCoreDriver::setRunningPreambleBit(73);
        AppleCoreDriver::setPreambleTime(10, 3);
        // Restarting the sequence makes each case's first frame carry sequence byte 0, as
        // framesAndAnswer checks.
        DiffManchester::resetSequence();
        // The simulated reader on a loopback port, the phone's route to it.
        port = std::make_unique<sim::AudioJackPort>();
        // Port 0 takes any free port; the route is then pointed at the port actually bound.
        QVERIFY(port->listen(QHostAddress::LocalHost, 0));
        reader = port->reader();
        // The reader's timing runs on the same scaled clock as the phone side.
        reader->setTimeSource([] { return pos::Clock::instance().monotonicSeconds(); },
                              [](double s) { pos::sleepSeconds(s); });
        // Silent unless a case says otherwise.
        reader->setScript([](const std::vector<uint8_t>&) { return Reply{}; });
        AudioSession::setCurrent(std::make_shared<SimAudioRoute>(QStringLiteral("127.0.0.1:%1").arg(port->serverPort())));
        // Cases that change the scale have it put back to 1.0 in cleanup.
        pos::Clock::instance().setScale(0.3);
    }
    void cleanup()
    {
        // The shared player may keep this route a while: its going-away notice
        // (the reader unplugged) must not reach the next case.
        if (auto route = AudioSession::current())
            route->setRouteListener(nullptr);
        // Listeners are dropped before the route, so no notice from this case's route reaches a
        // listener of the next case.
        AppleAudioDriver::setStateListener(nullptr);
        AudioSession::setCurrent(nullptr);
        reader = nullptr;
        port.reset();
        pos::Clock::instance().setScale(1.0);
    }

    void framesAndAnswer()
    {
        reader->setScript([](const std::vector<uint8_t>& f) {
            return Reply{Reply::Answer, okAnswer(f, {0x41, 0x90, 0x00})};
        });
        std::vector<uint8_t> answer;
        // The answer comes back without the FF and sequence prefix from okAnswer: three payload
        // bytes.
        QCOMPARE(exchange({0x01, 0x02}, answer), 3);
        QCOMPARE(answer, (std::vector<uint8_t>{0x41, 0x90, 0x00}));
        QCOMPARE(exchange({0x03}, answer), 3);
        const auto frames = reader->frames();
        QCOMPARE(frames.size(), std::size_t(2));
        QCOMPARE(frames[0], (std::vector<uint8_t>{0xFF, 0x00, 0x01, 0x02}));
        // The phone's frames carry FF, the sequence byte (0, then 1) and the command.
        QCOMPARE(frames[1], (std::vector<uint8_t>{0xFF, 0x01, 0x03}));
        QCOMPARE(reader->badCrcFrames(), 0);
    }

    void sequenceWraps()
    {
        reader->setScript([](const std::vector<uint8_t>& f) { return Reply{Reply::Answer, okAnswer(f, {0x90, 0x00})}; });
        // Real sockets between the two ends: a scale that leaves the reader time.
        pos::Clock::instance().setScale(0.15);
        std::vector<uint8_t> answer;
        // 257 exchanges make the one-byte sequence count through 255 and wrap to 0 on the 257th
        // frame.
        for (int i = 0; i < 257; ++i)
            QCOMPARE(exchange({0x05}, answer), 2);
        const auto frames = reader->frames();
        QCOMPARE(frames[255][1], uint8_t(255));
        QCOMPARE(frames[256][1], uint8_t(0));
    }

    void badCrcIgnored()
    {
        // A corrupted answer is dropped and the wait goes on to the good one.
        reader->setScript([](const std::vector<uint8_t>& f) {
            Reply bad{Reply::Answer, okAnswer(f, {0x90, 0x01})};
            bad.badCrc = true;
            // The good answer follows 0.2 s after the bad one; a single play time shows the phone
            // neither resent nor gave up.
            bad.then = {Reply{Reply::Answer, okAnswer(f, {0x90, 0x00}), 0.2}};
            return bad;
        });
        std::vector<uint8_t> answer;
        QCOMPARE(exchange({0x07}, answer), 2);
        QCOMPARE(answer, (std::vector<uint8_t>{0x90, 0x00}));
        QCOMPARE(reader->playTimes().size(), std::size_t(1));
    }

    void answerFrame_data()
    {
        // The frame as the reader sends it (its CRC appended unless spoiled)
        // and the exchange's numbering; whether the link takes it, and what a
        // caller with room for 3 bytes receives (-1: refused).
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("goodCrc");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("received");
        QTest::newRow("numbered") << QByteArray("\xFF\x05\x90\x00", 4) << true << true << true << 2;
        QTest::newRow("numbered, any second byte") << QByteArray("\xFF\xA7\x90\x00", 4) << true << true << true << 2;
        // A payload of 01 02 03 04 with room for 3 yields only the first three bytes.
        QTest::newRow("numbered, payload past the room") << QByteArray("\xFF\x05\x01\x02\x03\x04", 6) << true << true << true << 3;
        // A numbered frame that does not start with FF passes the CRC check but takePayload
        // refuses it with -1.
        QTest::newRow("numbered, no FF first") << QByteArray("\x00\x05\x90\x00", 4) << true << true << true << -1;
        QTest::newRow("numbered, one byte") << QByteArray("\xFF", 1) << true << true << true << -1;
        QTest::newRow("bad CRC") << QByteArray("\xFF\x05\x90\x00", 4) << false << true << false << 0;
        // An empty body leaves a frame of only the CRC, which is not accepted.
        QTest::newRow("CRC alone") << QByteArray() << true << false << false << 0;
        QTest::newRow("unnumbered, any first byte") << QByteArray("\x04\x90\x00", 3) << true << false << true << 3;
        // The body plus its two CRC bytes passes the buffer size by one, so the frame is not
        // accepted.
        QTest::newRow("longer than the answer buffer") << QByteArray(DiffManchester::kResponseBufSize - 1, 'a') << true << false << false << 0;
    }
    void answerFrame()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, goodCrc);
        QFETCH(bool, numbered);
        QFETCH(bool, accepted);
        QFETCH(int, received);
        std::vector<uint8_t> frame(body.begin(), body.end());
        // XOR with 0x0101 changes both CRC bytes when the row asks for a spoiled CRC.
        const uint16_t crc = crc16(frame.data(), frame.size()) ^ (goodCrc ? 0 : 0x0101);
        frame.push_back(uint8_t(crc & 0xFF));
        frame.push_back(uint8_t(crc >> 8));
        QCOMPARE(DiffManchester::acceptsAnswer(frame.data(), int(frame.size())), accepted);
        if (!accepted)
            return;
        std::vector<uint8_t> room(3, 0);
        // n counts the frame without its two CRC bytes.
        const int n = int(frame.size()) - 2;
        QCOMPARE(DiffManchester::takePayload(frame.data(), n, numbered, room.data(), int(room.size())), received);
        // A numbered payload starts after FF and the sequence byte, so received byte i is frame
        // byte i + 2.
        const int skip = numbered ? 2 : 0;
        for (int i = 0; i < received; ++i)
            QCOMPARE(room[std::size_t(i)], frame[std::size_t(i + skip)]);
    }

    void silentReader_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<int>("plays");
        QTest::newRow("numbered: four plays") << true << 4;
        QTest::newRow("unnumbered: one play") << false << 1;
    }
    void silentReader()
    {
        QFETCH(bool, numbered);
        QFETCH(int, plays);
        // At scale 0.05 the 1 s time-out passes quickly; with no answer the call returns -3.
        pos::Clock::instance().setScale(0.05);
        AppleCoreDriver::setFrameID(numbered);
        reader->setEcho(0.8); // the phone hears itself: never an answer
        std::vector<uint8_t> answer;
        QCOMPARE(exchange({0x11, 0x22}, answer, 1.0), -3);
        const auto times = reader->playTimes();
        // With numbering the same frame is played four times in all, without it once, and
        // successive plays lie at least 0.9 s apart.
        QCOMPARE(int(times.size()), plays);
        for (std::size_t i = 1; i < times.size(); ++i)
            // On the reader's side of a socket: a few milliseconds of jitter.
            QVERIFY2(times[i] - times[i - 1] >= 0.9, qPrintable(QString::number(times[i] - times[i - 1])));
    }

    void waitFrameExtends()
    {
        // Waits every 0.7 s hold a 1 s time-out open for 2.1 s, with no resend.
        reader->setScript([](const std::vector<uint8_t>& f) {
            // The reply delays add up to 0.1 + 0.6 + 0.6 + 0.6 = 1.9 s, beyond the 1 s time-out,
            // yet a single play time shows that no resend was needed.
            Reply w1{Reply::Wait, {}, 0.1};
            Reply w2{Reply::Wait, {}, 0.6};
            Reply w3{Reply::Wait, {}, 0.6};
            Reply a{Reply::Answer, okAnswer(f, {0x90, 0x00}), 0.6};
            w3.then = {a};
            w2.then = {w3};
            w1.then = {w2};
            return w1;
        });
        std::vector<uint8_t> answer;
        QCOMPARE(exchange({0x21}, answer, 1.0), 2);
        QCOMPARE(reader->playTimes().size(), std::size_t(1));
    }

    void resendFrameReplays()
    {
        int calls = 0;
        reader->setScript([&calls](const std::vector<uint8_t>& f) {
            // The first reply asks for a resend; the second play must come more than 2 s after the
            // first.
            if (calls++ == 0)
                return Reply{Reply::Resend, {}};
            return Reply{Reply::Answer, okAnswer(f, {0x90, 0x00})};
        });
        std::vector<uint8_t> answer;
        QCOMPARE(exchange({0x31}, answer, 5.0), 2);
        const auto times = reader->playTimes();
        QCOMPARE(times.size(), std::size_t(2));
        QVERIFY(times[1] - times[0] > 2.0);
        // The same frame, sequence number included.
        QCOMPARE(reader->frames()[0], reader->frames()[1]);
    }

    // A reader that numbers its own answers: their second byte is never the
    // frame's sequence number, and every exchange still takes its answer.
    void answerOwnNumbering()
    {
        // own starts at 0x80 and overwrites the sequence byte of each answer. The payload's first
        // byte is the command plus 0x10, so 0x61 is answered 0x71.
        uint8_t own = 0x80;
        reader->setScript([&own](const std::vector<uint8_t>& f) {
            std::vector<uint8_t> a = okAnswer(f, {uint8_t(f.back() + 0x10), 0x90, 0x00});
            a[1] = own++;
            return Reply{Reply::Answer, a};
        });
        std::vector<uint8_t> answer;
        for (uint8_t cmd = 0x61; cmd < 0x64; ++cmd) {
            QCOMPARE(exchange({cmd}, answer), 3);
            QCOMPARE(answer, (std::vector<uint8_t>{uint8_t(cmd + 0x10), 0x90, 0x00}));
        }
        const auto frames = reader->frames();
        QCOMPARE(frames.size(), std::size_t(3));
        for (std::size_t i = 0; i < frames.size(); ++i)
            QCOMPARE(frames[i][1], uint8_t(i));
        QCOMPARE(reader->playTimes().size(), std::size_t(3)); // no resend
    }

    // The phone's own control frames: one bit after the preamble and a sync,
    // played off the calling thread; no answer is awaited.
    void controlFramesFromPhone_data()
    {
        QTest::addColumn<bool>("resend");
        QTest::newRow("resend request: bit 1") << true;
        QTest::newRow("wait request: bit 0") << false;
    }
    void controlFramesFromPhone()
    {
        QFETCH(bool, resend);
        // Rate code 3, as the expected buffer size below assumes.
        auto link = std::make_unique<DiffManchester>(3);
        // The send runs off the main thread like a driver call, because the route needs this
        // thread's events.
        offMain([&] {
            resend ? link->sendControlFrameResend() : link->sendControlFrameWait();
            return 0;
        });
        // QTRY, because the reader hears the frame on its own thread some time after the send
        // returns.
        QTRY_COMPARE(reader->controlFrames(), std::vector<int>{resend ? 1 : 0});
        // At rate code 3 with a 73-bit preamble: (73 + 6) x 6 samples.
        QCOMPARE(reader->bufferBytes(), std::vector<int>{474 * 2});
        // A control frame is neither stored as a data frame nor counted bad.
        QVERIFY(reader->frames().empty());
        QCOMPARE(reader->badCrcFrames(), 0);
        // Destroyed off the main thread too, for the same event-loop reason.
        offMain([&] { link.reset(); return 0; });
    }

    void stopEndsAtOnce()
    {
        // Real time, with a 60 s time-out: only transCommandStop can end the call within the 5 s
        // checked below.
        pos::Clock::instance().setScale(1.0);
        auto fut = std::async(std::launch::async, [] {
            std::vector<uint8_t> answer(300);
            const uint8_t cmd[] = {0x41};
            return AppleCoreDriver::transCommand(cmd, 1, answer.data(), 3, 60.0);
        });
        // The stop is sent once the frame has started playing, so it interrupts a wait already
        // under way.
        QTRY_COMPARE(reader->playTimes().size(), std::size_t(1));
        QElapsedTimer t;
        t.start();
        AppleCoreDriver::transCommandStop();
        // A 10 s bound keeps a call that ignores the stop from hanging the test.
        QCOMPARE(int(fut.wait_for(std::chrono::seconds(10))), int(std::future_status::ready));
        QCOMPARE(fut.get(), DiffManchester::kStoppedResult);
        QVERIFY(t.elapsed() < 5000);
    }

    void channelSweep_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<double>("snr");
        QTest::addColumn<double>("skew");
        QTest::addColumn<int>("delay");
        QTest::newRow("quiet") << 0.25 << false << 0.0 << 0.0 << 0;
        // 2205 samples of delay is 0.05 s at 44100 Hz.
        QTest::newRow("inverted, delayed") << 0.9 << true << 0.0 << 0.0 << 2205;
        QTest::newRow("20 dB") << 0.8 << false << 20.0 << 0.0 << 10;
        // 0.004 is the +0.4% skew named in the row.
        QTest::newRow("skew +0.4%") << 1.0 << false << 0.0 << 0.004 << 0;
        QTest::newRow("skew -0.4%, 26 dB, inverted") << 0.6 << true << 26.0 << -0.004 << 333;
    }
    void channelSweep()
    {
        QFETCH(double, gain);
        QFETCH(bool, invert);
        QFETCH(double, snr);
        QFETCH(double, skew);
        QFETCH(int, delay);
        // The fields follow the row's columns; the other values are the same for every row.
        reader->setChannel(Channel{gain, invert, 0.02, snr, skew, delay, 0, 3});
        // A weak echo of the phone's own frame is mixed into what it hears.
        reader->setEcho(0.3);
        // A fixed seed gives the same 20 commands on every run.
        std::mt19937 rng(42);
        std::vector<uint8_t> expected;
        reader->setScript([&](const std::vector<uint8_t>& f) {
            // Echo the command back, reversed, as the payload.
            // A reader turns round within a few milliseconds of the frame's end.
            std::vector<uint8_t> payload(f.rbegin(), f.rend() - 2);
            return Reply{Reply::Answer, okAnswer(f, payload), 0.005};
        });
        int good = 0;
        int wrong = 0;
        const int trials = 20;
        // Real sockets between the two ends: a scale that leaves seconds of real time.
        pos::Clock::instance().setScale(0.25);
        for (int t = 0; t < trials; ++t) {
            // Each command is 1 to 200 random bytes.
            std::vector<uint8_t> cmd(1 + rng() % 200);
            for (auto& b : cmd)
                b = uint8_t(rng());
            std::vector<uint8_t> answer;
            const int n = exchange(cmd, answer);
            // A failed exchange is skipped and only a wrong answer fails outright; the check below
            // allows one failure on a noisy channel.
            if (n < 0)
                continue;
            (answer == std::vector<uint8_t>(cmd.rbegin(), cmd.rend()) ? good : wrong)++;
        }
        QCOMPARE(wrong, 0);
        QVERIFY2(good >= trials - (snr > 0 ? 1 : 0), qPrintable(QString::number(good)));
    }

    void playbackBuffers()
    {
        // bufferSizes cuts PCM into buffers of at most 8192 bytes: 9576 = 8192 + 1384.
        QCOMPARE(playAudio::bufferSizes(9576), (std::vector<int>{8192, 1384}));
        QCOMPARE(playAudio::bufferSizes(8192), (std::vector<int>{8192}));
        QCOMPARE(playAudio::bufferSizes(100), (std::vector<int>{100}));
        // Off the main thread: the route answers through this thread's event loop.
        auto player = offMain([] { return playAudio::init(); });
        QVERIFY(player);
        QTest::ignoreMessage(QtInfoMsg, "pcmData is empty");
        // Empty PCM is refused with a log line, and nothing reaches the reader.
        QVERIFY(!player->initWithAudio({}));
        QVERIFY(reader->bufferBytes().empty());
        QTest::ignoreMessage(QtInfoMsg, "StartRecord Bad Argument!");
        // A null sink is refused with a log line.
        player->startRecord(nullptr);
    }

    void driverDeviceCheckAndChain()
    {
        QTemporaryDir cache;
        AppleCoreDriver::resetSettings();
        AppleAudioManager::setCacheFolder(cache.path());
        AppleAudioManager::resetForTest();
        AppleAudioDriver::resetForTest();
        StateLog states;
        AppleAudioDriver::setStateListener([&](const QString& s) { states.push(s); });
        // Before a driver is chosen, calls do nothing.
        uint8_t buf[300] = {};
        const uint8_t cmd[] = {0x80, 0x01};
        // With no driver chosen yet, transCommand returns 0.
        QCOMPARE(AppleAudioManager::transCommand(cmd, 2, buf), 0);

        reader->setScript([](const std::vector<uint8_t>& f) {
            // Frames starting with FE form the device check and are answered without numbering;
            // their bytes 41 42 43 come back as the device info "ABC".
            if (f[0] == 0xFE)
                return Reply{Reply::Answer, {0x00, 0x03, 0x41, 0x42, 0x43, 0x90, 0x00}};
            // The answer to 80 01 comes in two parts: AA BB here, then CC when the phone asks with
            // F0 80.
            if (f.size() > 3 && f[2] == 0x80 && f[3] == 0x01)
                return Reply{Reply::Answer, okAnswer(f, {0xAA, 0xBB, 0x01, 0x02, 0x88, 0x81})};
            if (f.size() > 3 && f[2] == 0xF0 && f[3] == 0x80)
                return Reply{Reply::Answer, okAnswer(f, {0xCC, 0x00, 0x00, 0x88, 0x81})};
            return Reply{Reply::Answer, okAnswer(f, {0x90, 0x00})};
        });
        AppleAudioManager::initAudio();
        QCOMPARE(AppleAudioManager::driverClass(), QStringLiteral("AppleAudioDriver"));
        QVERIFY(offMain([] { return AppleAudioManager::connectDevice(); }));
        QCOMPARE(AppleAudioDriver::getDevInfo(), QStringLiteral("ABC"));
        QCOMPARE(states.all(), (std::vector<QString>{AppleAudioDriver::kDeviceInState}));
        auto frames = reader->frames();
        QCOMPARE(frames.size(), std::size_t(3));
        // The device check, followed by the two parameter commands F0 C6 and F0 C7.
        QCOMPARE(frames[0], (std::vector<uint8_t>{0xFE, 0x01, 0x01, 0x03, 0x00}));
        QCOMPARE(std::vector<uint8_t>(frames[1].begin() + 2, frames[1].end()),
            (std::vector<uint8_t>{0xF0, 0xC6, 0x00, 0x00, 0x02, 0x00, 0x00}));
        QCOMPARE(std::vector<uint8_t>(frames[2].begin() + 2, frames[2].end()),
            (std::vector<uint8_t>{0xF0, 0xC7, 0x00, 0x00, 0x02, 0x00, 0x0A}));
        QCOMPARE(AppleCoreDriver::preambleFor(3), 73);
        // The device check at the full preamble: 9576 bytes of PCM in two buffers.
        const auto sizes = reader->bufferBytes();
        QCOMPARE(sizes[0], 8192);
        QCOMPARE(sizes[1], 1384);

        const int n = offMain([&] { return AppleAudioManager::transCommand(cmd, 2, buf); });
        QCOMPARE(n, 3);
        // The chained parts joined: AA BB from the first answer and CC from the F0 80 follow-up.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), 3), QByteArray::fromHex("aabbcc"));
        frames = reader->frames();
        QCOMPARE(std::vector<uint8_t>(frames.back().begin() + 2, frames.back().end()),
            (std::vector<uint8_t>{0xF0, 0x80, 0x00, 0x00, 0x12}));

        // A buffer too small for the whole chain is an error, not an overrun.
        uint8_t small[4] = {};
        // With room for only 4 bytes, the call fails with -1 instead of writing past the buffer.
        QCOMPARE(offMain([&] { return AppleAudioManager::transCommand(cmd, 2, small, 4); }), -1);

        AppleAudioDriver::InitAudioRouteListener();
        // Switching the route away from the headset counts as the reader being unplugged: a
        // device-out notice, no device present, and -4 for the next command.
        reader->setRoute(QStringLiteral("SpeakerAndMicrophone"));
        QTRY_COMPARE(states.last(), AppleAudioDriver::kDeviceOutState);
        QVERIFY(!AppleAudioDriver::isDevicePresent());
        QCOMPARE(offMain([&] { return AppleAudioManager::transCommand(cmd, 2, buf); }), -4);
        AppleAudioDriver::setStateListener(nullptr);
    }

    void simulatedReaderOwnHandling()
    {
        // No script: the device check, the parameter commands, the command set
        // through the simulated Bluetooth reader's handling, chained answers,
        // and resend and wait frames on demand.
        QTemporaryDir cache;
        AppleAudioManager::setCacheFolder(cache.path());
        AppleAudioManager::resetForTest();
        AppleAudioDriver::resetForTest();
        AppleDeviceInterface::resetForTests();
        // With no script, the reader answers through its own handling.
        reader->setScript(nullptr);
        reader->setDeviceInfo("AJ-01");
        installAudioTransport();
        offMain([] { AppleDeviceInterface::initDevice(1); return 0; });
        QCOMPARE(AppleAudioDriver::getDevInfo(), QStringLiteral("AJ-01"));
        QCOMPARE(AppleDeviceInterface::getDeviceStatus(), 1);
        // After the device check the reader holds these values, matching the table's ResponseDelay
        // 0 and ResponsePreLength 10.
        QCOMPARE(reader->responseDelay(), 0);
        QCOMPARE(reader->responsePreLength(), 10);

        // The serial number, as the Bluetooth reader answers it.
        const QByteArray serial = QByteArray::fromHex("5A54303030303432");
        QVERIFY(!port->peripheral()->control(QStringLiteral("config"), {{QStringLiteral("serial"), QString::fromLatin1(serial.toHex())}})
                     .contains(QStringLiteral("error")));
        const uint8_t cmd[] = {0xFE, 0x01, 0x01, 0x06, 0x00};
        uint8_t buf[300] = {};
        int n = offMain([&] { return AppleDeviceInterface::transCommand(cmd, 5, buf, 300); });
        QVERIFY2(n >= 4, qPrintable(QString::number(n)));
        // The answer is 00, a length byte, the serial and two closing bytes 90 00, so the length
        // byte equals n - 4.
        QCOMPARE(buf[0], uint8_t(0x00));
        QCOMPARE(int(buf[1]), n - 4);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf) + n - 2, 2), QByteArray::fromHex("9000"));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf) + 2, n - 4), serial);
        const QByteArray whole(reinterpret_cast<char*>(buf), n);

        // Chunks of 4: the phone gathers the same answer with F0 80.
        const std::size_t before = reader->frames().size();
        // With 4-byte chunks the answer arrives in parts and the phone's second frame is an F0 80
        // request; the joined result equals the whole answer.
        reader->setChunkBytes(4);
        std::memset(buf, 0, sizeof buf);
        QCOMPARE(offMain([&] { return AppleDeviceInterface::transCommand(cmd, 5, buf, 300); }), n);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), n), whole);
        const auto frames = reader->frames();
        QVERIFY(frames.size() - before >= 2);
        QCOMPARE(frames[before + 1][2], uint8_t(0xF0));
        QCOMPARE(frames[before + 1][3], uint8_t(0x80));
        reader->setChunkBytes(AudioJackReader::kChunkBytes);

        // A resend request, then wait frames that hold a 3 s wait open for longer.
        pos::Clock::instance().setScale(0.1);
        // One resend request plus wait frames before the answers; two new plays show the frame and
        // its single resend.
        reader->resendNext(1);
        reader->waitBeforeAnswers(3, 1.5);
        const std::size_t plays = reader->playTimes().size();
        std::memset(buf, 0, sizeof buf);
        QCOMPARE(offMain([&] { return AppleDeviceInterface::transCommand(cmd, 5, buf, 300); }), n);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), n), whole);
        QCOMPARE(reader->playTimes().size(), plays + 2); // the frame and its resend
        // Wait frames are switched off again for later cases.
        reader->waitBeforeAnswers(0, 0);

        // The entries are cleared and the interface reset, so this transport does not carry into
        // other cases.
        AppleDeviceInterface::setAudioEntries({});
        AppleDeviceInterface::resetForTests();
    }

    void facadeDoesNothingBeforeInitDevice()
    {
        // Installed at start-up, as the app does; no reader type has chosen a transport yet.
        QTemporaryDir cache;
        AppleAudioManager::setCacheFolder(cache.path());
        AppleAudioManager::resetForTest();
        AppleAudioDriver::resetForTest();
        AppleDeviceInterface::resetForTests();
        StateLog states;
        AppleAudioDriver::setStateListener([&](const QString& s) { states.push(s); });
        reader->setScript([](const std::vector<uint8_t>& f) { return Reply{Reply::Answer, okAnswer(f, {0x90, 0x00})}; });
        installAudioTransport();
        uint8_t buf[300] = {};
        const uint8_t cmd[] = {0x80, 0x02};
        // Before initDevice: transCommand gives 0, connect is refused, stop and disconnect do
        // nothing, no audio plays, no notice arrives, the status stays 0 and no driver is chosen.
        QCOMPARE(offMain([&] { return AppleDeviceInterface::transCommand(cmd, 2, buf, 300); }), 0);
        QVERIFY(!offMain([] { return AppleDeviceInterface::connectDevice(pos::ble::Peripheral()); }));
        AppleDeviceInterface::transCommandStop();
        AppleDeviceInterface::disConnectDevice();
        QVERIFY(reader->playTimes().empty());
        QVERIFY(states.all().empty());
        QCOMPARE(AppleDeviceInterface::getDeviceStatus(), 0);
        QVERIFY(AppleAudioManager::driverClass().isEmpty());
        AppleDeviceInterface::setAudioEntries({});
        AppleAudioDriver::setStateListener(nullptr);
        AppleDeviceInterface::resetForTests();
    }

    void facadeChoosesAudio()
    {
        QTemporaryDir cache;
        AppleCoreDriver::resetSettings();
        AppleAudioManager::setCacheFolder(cache.path());
        AppleAudioManager::resetForTest();
        AppleAudioDriver::resetForTest();
        AppleDeviceInterface::resetForTests();
        reader->setScript([](const std::vector<uint8_t>& f) {
            if (f[0] == 0xFE)
                return Reply{Reply::Answer, {0x00, 0x02, 0x51, 0x52, 0x90, 0x00}};
            return Reply{Reply::Answer, okAnswer(f, {0x62, 0x90, 0x00})};
        });
        installAudioTransport();
        offMain([] { AppleDeviceInterface::initDevice(1); return 0; });
        QCOMPARE(AppleDeviceInterface::getDeviceStatus(), 1);
        QCOMPARE(AppleAudioDriver::getDevInfo(), QStringLiteral("QR"));
        uint8_t buf[300] = {};
        const uint8_t cmd[] = {0x80, 0x02};
        // Payload 62 90 00: three bytes once the prefix is stripped.
        QCOMPARE(offMain([&] { return AppleDeviceInterface::transCommand(cmd, 2, buf, 300); }), 3);
        QCOMPARE(buf[0], uint8_t(0x62));
        reader->setRoute(QStringLiteral("SpeakerAndMicrophone"));
        // The route change reaches the status asynchronously, hence QTRY; status 2 follows the
        // reader leaving the headset route.
        QTRY_COMPARE(AppleDeviceInterface::getDeviceStatus(), 2);
        AppleDeviceInterface::setAudioEntries({});
        AppleAudioDriver::setStateListener(nullptr);
        AppleDeviceInterface::resetForTests();
    }
};

QTEST_GUILESS_MAIN(TstAudioLink)
#include "tst_audio_link.moc"
