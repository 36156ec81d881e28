// The audio-jack modem over sample buffers: CRC, encoder, both demodulators.
#include <AudioPeer.h>

#include <AppleCoreDriver.h>
#include <Clock.h>
#include <Decode14700.h>
#include <Decode3675.h>
#include <DecodeCallbackInt.h>
#include <DecodeFactory.h>
#include <DiffManchester.h>
#include <PhysicalLayerParam.h>
#include <AudioSession.h>
#include <Encode.h>
#include <MVAudioUtils.h>

#include <QtTest>
#include <mutex>
#include <random>

namespace audiopeer = sim::audio;

namespace {

// Collects every decoded frame and counts the resend, wait and error callbacks; each callback
// returns 0. The mutex guards all of these because threadedIntake polls frameCount from the test
// thread while the decoding thread may still be calling back.
struct Recorder : DecodeCallbackInt {
    std::mutex m;
    std::vector<std::vector<uint8_t>> frames;
    int resends = 0;
    int waits = 0;
    int errors = 0;
    int cbRetResolveData(const uint8_t* d, int n) override
    {
        std::lock_guard l(m);
        // Builds its own vector from the n bytes at d, so a test can compare the frame after feed
        // has returned.
        frames.emplace_back(d, d + n);
        return 0;
    }
    int cbFrameResend() override { std::lock_guard l(m); ++resends; return 0; }
    int cbFrameWait() override { std::lock_guard l(m); ++waits; return 0; }
    int cbDecodeError(const uint8_t*, int, int) override { std::lock_guard l(m); ++errors; return 0; }
    // Takes the lock so QTRY_COMPARE can poll the count safely while another thread appends
    // frames.
    std::size_t frameCount() { std::lock_guard l(m); return frames.size(); }
};

// Gives the value render takes for rate code 0 (12) and for any other code (3). Their ratio of 4
// equals 14700/3675, and each is 44100 divided by that rate.
double halfFor(int rate) { return rate == 0 ? 12.0 : 3.0; }

// Asks the factory for the decoder of the given rate code and hooks the Recorder up as its
// callback. Every caller declares the Recorder before the decoder, so the decoder is destroyed
// first.
std::unique_ptr<AbstractDecode> decoderFor(int rate, Recorder& r)
{
    auto d = DecodeFactory::newInstance()->createDecode(rate);
    d->initCallbackFun(&r);
    return d;
}

// Fills len bytes, each the low 8 bits of the next draw. The same seed always yields the same
// bytes, so a failing row can be reproduced.
std::vector<uint8_t> randomBytes(std::mt19937& rng, int len)
{
    std::vector<uint8_t> v(static_cast<std::size_t>(len));
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

// A decoder that shows its run classification.
template <class D>
struct Classifier : D {
    using D::processCycle;
    // Copies n samples into the decoder's pcmBufOriginal and marks n as the end index. n must fit
    // that buffer; the callers pass 32 and 6.
    void setRaw(const int16_t* raw, int n)
    {
        std::copy(raw, raw + n, this->pcmBufOriginal);
        this->mEndIndex = n;
    }
    // peakSeparation sets this before asking where the split between two peaks lies.
    void setCurrentRunHigh(bool high) { this->mCurrBaudInfo.isWavePeek = high; }
};

} // namespace

// Qt runs each private slot as a test in declaration order. A slot ending in _data supplies the
// rows for the slot of the same name.
class TstAudioModem : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before every test, so a preamble length set by one test cannot leak into the next.
        AppleCoreDriver::resetSettings();
        AppleCoreDriver::setAbsZeroValue(3000);
    }
    // Leaves the driver at its defaults once the whole test case is done.
    void cleanupTestCase() { AppleCoreDriver::resetSettings(); }

    void crc_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("crc");
        QTest::newRow("check value") << QByteArray("123456789") << 0x6F91;
        // With no input the result is 0xFFFF.
        QTest::newRow("empty") << QByteArray() << 0xFFFF;
        QTest::newRow("numbered frame") << QByteArray::fromHex("ff000102") << 0xFC39;
        QTest::newRow("device check") << QByteArray::fromHex("fe01010300") << 0xA299;
    }
    void crc()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, crc);
        // After checking calcCRC, appends the CRC low byte first and expects checkCRC to pass only
        // when the framed buffer has at least 3 bytes. The empty row gives 2 bytes {0xFF, 0xFF},
        // so checkCRC must report false for it.
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
        QCOMPARE(int(MVAudioUtils::calcCRC(p, std::size_t(bytes.size()))), crc);
        QByteArray framed = bytes;
        framed.append(char(crc & 0xFF)).append(char(crc >> 8));
        // f is taken after the appends, so it points at the buffer the bit flip below changes.
        // Flipping bit 4 of the first byte must then make checkCRC fail for every row.
        const auto* f = reinterpret_cast<const uint8_t*>(framed.constData());
        QCOMPARE(MVAudioUtils::checkCRC(f, std::size_t(framed.size())), framed.size() >= 3);
        framed[0] = char(framed[0] ^ 0x10);
        QVERIFY(!MVAudioUtils::checkCRC(f, std::size_t(framed.size())));
    }

    void hexHelpers()
    {
        QCOMPARE(MVAudioUtils::hexStringToBytes(QStringLiteral("0aFf")), QByteArray::fromHex("0aff"));
        // An odd-length string and a string with non-hex digits both give an empty array.
        QVERIFY(MVAudioUtils::hexStringToBytes(QStringLiteral("abc")).isEmpty());
        QVERIFY(MVAudioUtils::hexStringToBytes(QStringLiteral("zz")).isEmpty());
        const uint8_t b[] = {0xAB, 0x01};
        QCOMPARE(MVAudioUtils::bytesToHexString(b, 2), QStringLiteral("ab01"));
        QCOMPARE(MVAudioUtils::bytesToHexString(b, 0), QString());
        // The first argument is the low byte and the second the high byte: 0x34 and 0x92 give
        // 0x9234.
        QCOMPARE(MVAudioUtils::getShort(0x34, 0x92), int16_t(0x9234));
    }

    // Rate codes are 0 and 3. A bytes value of -1 selects the control-frame path in place of a
    // data frame. The expected 9576 / 2 is 4788, and 5 * 6 is 30 samples for no preamble and no
    // data.
    void sampleCounts_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("preamble");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("samples");
        QTest::newRow("5 bytes at 3675") << 0 << 184 << 5 << 5544;
        QTest::newRow("device check at 14700") << 3 << 735 << 7 << 9576 / 2;
        QTest::newRow("no bytes keep one sync") << 3 << 0 << 0 << 5 * 6;
        QTest::newRow("control frame") << 3 << 73 << -1 << 474;
    }
    void sampleCounts()
    {
        QFETCH(int, rate);
        QFETCH(int, preamble);
        QFETCH(int, bytes);
        QFETCH(int, samples);
        // Set before encoding, because the encoder reads the running preamble length from the
        // driver.
        AppleCoreDriver::setRunningPreambleBit(preamble);
        Encode enc;
        // std::max keeps the vector size at zero for the control row, whose bytes value is -1.
        std::vector<uint8_t> data(std::size_t(std::max(0, bytes)), 0x5A);
        const auto pcm = bytes < 0 ? enc.encodeWaitFrame(rate) : enc.encode(data.data(), bytes, rate);
        QCOMPARE(int(pcm.size()), samples);
        if (bytes < 0)
            QCOMPARE(int(enc.encodeResendFrame(rate).size()), samples);
    }

    void encoderRefuses()
    {
        Encode enc;
        const uint8_t b[301] = {};
        // Rate codes 1 and 2 are refused outright. At rate code 3, 300 bytes are accepted and 301
        // refused, so 300 is the upper bound.
        QVERIFY(enc.encode(b, 4, 1).empty());
        QVERIFY(enc.encodeWaitFrame(2).empty());
        QVERIFY(enc.encode(b, 301, 3).empty());
        QVERIFY(!enc.encode(b, 300, 3).empty());
    }

    void byteAfterHighLevel()
    {
        // 0x01 after a +A sample at 14700: eight high-then-low periods.
        Encode enc;
        const int16_t a = 32767;
        int16_t buf[1 + 48] = {a};
        // Writes 8 bits of 6 samples each, starting at index 1, and returns the next free index: 1
        // + 8 * 6 = 49.
        QCOMPARE(enc.addByte(0x01, buf, 1, 6), 49);
        for (int bit = 0; bit < 8; ++bit) {
            for (int k = 0; k < 6; ++k)
                QCOMPARE(buf[1 + bit * 6 + k], k < 3 ? a : int16_t(-a));
        }
    }

    void smoothing()
    {
        int16_t s[] = {100, 100, -100, -100, 7};
        Encode::smoothSendPCM(s, 5);
        // Going by the expected values, the first sample is kept and each later one is halved,
        // truncating toward zero: 100 becomes 50 and 7 becomes 3.
        const int16_t want[] = {100, 50, -50, -50, 3};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(s[i], want[i]);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("gain");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<double>("dc");
        QTest::addColumn<double>("snr");
        QTest::addColumn<double>("skew");
        QTest::addColumn<int>("delay");
        // Gives seven channel rows per rate. The columns feed audiopeer::Channel in that order,
        // and an snr of 0 counts as a channel with no noise.
        for (int rate : {0, 3}) {
            const QByteArray r = rate == 0 ? "3675 " : "14700 ";
            QTest::newRow(r + "clean") << rate << 1.0 << false << 0.0 << 0.0 << 0.0 << 0;
            QTest::newRow(r + "quiet, inverted") << rate << 0.3 << true << 0.0 << 0.0 << 0.0 << 7;
            QTest::newRow(r + "dc offset") << rate << 0.6 << false << 0.1 << 0.0 << 0.0 << 3;
            QTest::newRow(r + "noise 20 dB") << rate << 0.8 << false << 0.0 << 20.0 << 0.0 << 1;
            QTest::newRow(r + "fast reader clock") << rate << 1.0 << false << 0.0 << 0.0 << 0.005 << 2;
            QTest::newRow(r + "slow reader clock") << rate << 1.0 << true << 0.0 << 0.0 << -0.005 << 5;
            QTest::newRow(r + "everything at once") << rate << 0.5 << true << 0.05 << 24.0 << 0.003 << 11;
        }
    }
    void roundTrip()
    {
        QFETCH(int, rate);
        QFETCH(double, gain);
        QFETCH(bool, invert);
        QFETCH(double, dc);
        QFETCH(double, snr);
        QFETCH(double, skew);
        QFETCH(int, delay);
        // The seed mixes rate and delay, so every row draws different frames yet repeats them on
        // each run.
        std::mt19937 rng(unsigned(rate * 1000 + delay));
        int good = 0;
        int wrong = 0;
        const int trials = 40;
        for (int t = 0; t < trials; ++t) {
            // rng() % 200 lies in 0..199, so frame lengths run from 1 to 200 bytes.
            const int len = 1 + int(rng() % 200);
            const auto bytes = randomBytes(rng, len);
            // The channel is seeded with t + 1, so each trial gets a different channel seed.
            audiopeer::Channel ch{gain, invert, dc, snr, skew, delay, 600, unsigned(t + 1)};
            const auto pcm = audiopeer::render(audiopeer::readerFrame(bytes), halfFor(rate), ch);
            // A fresh Recorder and decoder for every trial keep one trial's state out of the next.
            Recorder r;
            auto d = decoderFor(rate, r);
            d->feed(pcm.data(), int(pcm.size()));
            for (const auto& f : r.frames)
                (f == bytes ? good : wrong)++;
        }
        // Noise may cost a frame (the link resends); clean channels none.
        QVERIFY2(good >= (snr > 0 ? trials * 9 / 10 : trials), qPrintable(QString::number(good)));
        if (snr == 0)
            QCOMPARE(wrong, 0);
    }

    void frameLengths_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("len");
        for (int rate : {0, 3}) {
            for (int len : {1, 3, 4, 8, 22, 255}) {
                QTest::addRow("%s %d bytes", rate ? "14700" : "3675", len) << rate << len;
            }
        }
    }
    void frameLengths()
    {
        // Ends after a whole group and after part of one.
        QFETCH(int, rate);
        QFETCH(int, len);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(len));
        for (int i = 0; i < len; ++i)
            bytes[std::size_t(i)] = uint8_t(i * 37 + 1);
        Recorder r;
        auto d = decoderFor(rate, r);
        // The default channel is clean, so exactly one frame, equal to the input, must come out.
        const auto pcm = audiopeer::render(audiopeer::readerFrame(bytes), halfFor(rate), {});
        d->feed(pcm.data(), int(pcm.size()));
        QCOMPARE(r.frames.size(), std::size_t(1));
        QCOMPARE(r.frames[0], bytes);
    }

    void controlFrames_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bit");
        QTest::newRow("3675 resend") << 0 << 1;
        QTest::newRow("3675 wait") << 0 << 0;
        QTest::newRow("14700 resend") << 3 << 1;
        QTest::newRow("14700 wait") << 3 << 0;
    }
    void controlFrames()
    {
        QFETCH(int, rate);
        QFETCH(int, bit);
        Recorder r;
        auto d = decoderFor(rate, r);
        const auto pcm = audiopeer::render(audiopeer::readerControlFrame(bit), halfFor(rate), {});
        d->feed(pcm.data(), int(pcm.size()));
        // A control frame must fire exactly one callback of its kind (bit 1 a resend, bit 0 a
        // wait) and deliver no data frame.
        QCOMPARE(r.resends, bit);
        QCOMPARE(r.waits, 1 - bit);
        QVERIFY(r.frames.empty());
    }

    void phoneEndingRejected_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("3675") << 0;
        QTest::newRow("14700") << 3;
    }
    void phoneEndingRejected()
    {
        // The phone's own frame (three violation periods at its end) is no answer:
        // an echo of what the phone plays is never taken for the reader's.
        QFETCH(int, rate);
        const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
        Recorder r;
        auto d = decoderFor(rate, r);
        auto pcm = audiopeer::render(audiopeer::phoneShapedFrame(bytes), halfFor(rate), {});
        d->feed(pcm.data(), int(pcm.size()));
        QVERIFY(r.frames.empty());

        // Nor is the phone's own encoded output, smoothed as it is played.
        AppleCoreDriver::setRunningPreambleBit(rate == 3 ? 73 : 40);
        for (int len : {3, 4, 8, 17}) {
            std::vector<uint8_t> cmd(std::size_t(len), 0x3C);
            const auto out = Encode().encode(cmd.data(), len, rate);
            d->feed(out.data(), int(out.size()));
            // 600 silent samples after each command let the decoder finish whatever it was reading
            // before the next command arrives.
            const std::vector<int16_t> quiet(600, 0);
            d->feed(quiet.data(), int(quiet.size()));
        }
        QVERIFY(r.frames.empty());
    }

    void silenceGivesNothing()
    {
        for (int rate : {0, 3}) {
            Recorder r;
            auto d = decoderFor(rate, r);
            std::mt19937 rng(7);
            std::vector<int16_t> hum(20000);
            // rng() % 6001 lies in 0..6000, so each sample lies in -3000..3000, within the 3000
            // that init sets as the absolute zero value. No frame and no callback of any kind may
            // result.
            for (auto& s : hum)
                s = int16_t(int(rng() % 6001) - 3000);
            d->feed(hum.data(), int(hum.size()));
            QVERIFY(r.frames.empty());
            QCOMPARE(r.resends + r.waits + r.errors, 0);
        }
    }

    // At 3675 length is a count of samples; at 14700 it is in hundredths of a sample, as the
    // runLength check shows. A halfBits of 0 means the run is rejected, and each pair of
    // neighbouring lengths marks a boundary.
    void runClassification_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("halfBits");
        QTest::newRow("3675 34 samples") << 0 << 34 << 3;
        QTest::newRow("3675 41 samples") << 0 << 41 << 0;
        QTest::newRow("3675 16 samples") << 0 << 16 << 1;
        QTest::newRow("3675 17 samples") << 0 << 17 << 2;
        QTest::newRow("14700 474") << 3 << 474 << 1;
        QTest::newRow("14700 475") << 3 << 475 << 2;
        QTest::newRow("14700 1000") << 3 << 1000 << 0;
    }
    void runClassification()
    {
        QFETCH(int, rate);
        QFETCH(int, length);
        QFETCH(int, halfBits);
        BaudInfo info;
        if (rate == 0) {
            Classifier<Decode3675> d;
            info.startIndex = 10;
            info.endIndex = 10 + length;
            // processCycle must accept the run exactly when halfBits is non-zero.
            QCOMPARE(d.processCycle(info), halfBits > 0);
        } else {
            // A run whose crossings sit at exact fractions of a sample.
            const int whole = length / 100;
            const int frac = length % 100; // split over the two ends
            int16_t raw[32] = {};
            const int start = 5;
            const int end = start + whole;
            for (int i = start; i <= end; ++i)
                raw[i] = 1000;
            raw[start - 1] = -1000;
            raw[end + 1] = -1000;
            // inner*100/(inner+outer) = frac/2 at each end (integer maths).
            auto setEnd = [&](int inner, int outer, int part) {
                // For part 37 the inner sample is 370 and the outer -630, so 370 * 100 / (370 +
                // 630) = 37, which places the crossing 0.37 of a sample beyond the inner sample.
                raw[inner] = int16_t(part * 10);
                raw[outer] = int16_t(-(100 - part) * 10);
            };
            setEnd(start, start - 1, frac / 2);
            setEnd(end, end + 1, frac - frac / 2);
            QCOMPARE(Decode14700::runLength(raw, start, end), length);
            Classifier<Decode14700> d;
            d.setRaw(raw, 32);
            info.startIndex = start;
            info.endIndex = end;
            QCOMPARE(d.processCycle(info), halfBits > 0);
        }
        if (halfBits)
            QCOMPARE(info.cycleNum, halfBits);
    }

    void peakAnalysis_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("gain");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("decoded");
        for (int rate : {0, 3}) {
            const QByteArray r = rate == 0 ? "3675 " : "14700 ";
            QTest::newRow(r + "full swing") << rate << 1.0 << false << true;
            // The inverted row uses a gain of 0.95 rather than 1.0.
            QTest::newRow(r + "full swing, inverted") << rate << 0.95 << true << true;
            // The peak search wants more than 30000 between the extremes.
            QTest::newRow(r + "too quiet") << rate << 0.4 << false << false;
        }
    }
    void peakAnalysis()
    {
        // The raw-peak start search and run tracking read the same frames as
        // the quantised ones where the signal swings fully.
        QFETCH(int, rate);
        QFETCH(double, gain);
        QFETCH(bool, invert);
        QFETCH(bool, decoded);
        // Uses feedPeaks instead of feed. The channel adds gain and inversion only, with no dc,
        // noise or skew, and frames of 1, 4, 9 and 60 bytes.
        std::mt19937 rng(unsigned(rate + 5));
        for (int len : {1, 4, 9, 60}) {
            const auto bytes = randomBytes(rng, len);
            audiopeer::Channel ch{gain, invert, 0.0, 0.0, 0.0, 5, 600, 1};
            const auto pcm = audiopeer::render(audiopeer::readerFrame(bytes), halfFor(rate), ch);
            Recorder r;
            auto d = decoderFor(rate, r);
            d->feedPeaks(pcm.data(), int(pcm.size()));
            if (decoded) {
                QCOMPARE(r.frames.size(), std::size_t(1));
                QCOMPARE(r.frames[0], bytes);
            } else {
                QVERIFY(r.frames.empty());
            }
        }
    }

    void peakSeparation()
    {
        Classifier<Decode3675> d;
        const int16_t raw[] = {30000, 30000, 30000, 12000, -30000, -30000};
        d.setRaw(raw, 6);
        d.setCurrentRunHigh(true);
        // Equal indices give -1, and adjacent indices 3 and 4 give 4.
        QCOMPARE(d.getSeperateIndexBetweenTwoPeek(3, 3), -1);
        QCOMPARE(d.getSeperateIndexBetweenTwoPeek(3, 4), 4);
        // The steepest step is at 3, whose sample still lies on the high side.
        QCOMPARE(d.getSeperateIndexBetweenTwoPeek(0, 5), 4);
    }

    void fixWaveAverages()
    {
        int16_t s[] = {100, 300, -100, 7, 9};
        AbstractDecode::fixWave(s, 0, 4);
        // Index 0 becomes (100 + 300) / 2 = 200 and index 1 becomes (300 - 100) / 2 = 100. Indices
        // 3 and 4 must stay as they were.
        const int16_t want[] = {200, 100, -47, 7, 9};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(s[i], want[i]);
    }

    void physicalLayerPath()
    {
        const PhysicalLayerParam p;
        // A default PhysicalLayerParam is 44100 Hz both ways, with zero buffer sizes.
        QCOMPARE(p.oSampleRate, 44100);
        QCOMPARE(p.iSampleRate, 44100);
        QCOMPARE(p.oAudioBufferSize, 0);
        QCOMPARE(p.iMinRecvBufSize, 0);
        DiffManchester link(3);
        // The link reports its status as false until initLinkLayerComm succeeds, and false again
        // after releaseLinkLayerComm.
        QVERIFY(!link.checkStatus());
        QVERIFY(link.initLinkLayerComm());
        QVERIFY(link.checkStatus());
        const int16_t pcm[] = {1, 2, 3};
        link.sendPCM(pcm, 0, 3); // the channel takes and drops it
        link.releaseLinkLayerComm();
        QVERIFY(!link.checkStatus());
    }

    void otherInputFormats_data()
    {
        QTest::addColumn<int>("hwRate");
        QTest::addColumn<int>("channels");
        QTest::newRow("48 kHz stereo") << 48000 << 2;
        QTest::newRow("44.1 kHz stereo") << 44100 << 2;
        QTest::newRow("96 kHz mono") << 96000 << 1;
    }
    void otherInputFormats()
    {
        // A recorder at the hardware's own format still yields the frame.
        QFETCH(int, hwRate);
        QFETCH(int, channels);
        const std::vector<uint8_t> bytes{0x10, 0x20, 0x30, 0x40, 0x50, 0x90, 0x00};
        for (int rate : {0, 3}) {
            // The reader's signal as the hardware samples it.
            const auto pcm = audiopeer::render(audiopeer::readerFrame(bytes), halfFor(rate) * hwRate / 44100.0, {});
            std::vector<int16_t> hw;
            for (int16_t s : pcm) {
                for (int c = 0; c < channels; ++c)
                    hw.push_back(c == 0 ? s : int16_t(s / 2));
            }
            // toMono44k is given the frame count pcm.size(), not the interleaved length, and must
            // return within one sample of pcm.size() * 44100 / hwRate.
            const auto mono = toMono44k(hw.data(), int(pcm.size()), hwRate, channels);
            QVERIFY(std::abs(int(mono.size()) - int(pcm.size() * 44100.0 / hwRate)) <= 1);
            Recorder r;
            auto d = decoderFor(rate, r);
            d->feed(mono.data(), int(mono.size()));
            QCOMPARE(r.frames.size(), std::size_t(1));
            QCOMPARE(r.frames[0], bytes);
        }
    }

    void threadedIntake()
    {
        // The recorder's path: blocks of 0.1 s handed to the decoding thread.
        pos::Clock::instance().setScale(0.01);
        for (int rate : {0, 3}) {
            Recorder r;
            auto d = decoderFor(rate, r);
            QCOMPARE(d->startDecode(), 0);
            // A second startDecode while running returns -102, and a start after stopDecode
            // returns -103.
            QCOMPARE(d->startDecode(), -102);
            const std::vector<uint8_t> bytes{0xFF, 0x00, 0x90, 0x00, 0x12};
            const auto pcm = audiopeer::render(audiopeer::readerFrame(bytes), halfFor(rate), {});
            // 4410 samples is 0.1 s at 44100 Hz. std::min cuts the last block short, and the
            // trailing silent block lets the decoder end the frame.
            for (std::size_t at = 0; at < pcm.size(); at += 4410)
                d->readPCMData(pcm.data() + at, int(std::min<std::size_t>(4410, pcm.size() - at)));
            const std::vector<int16_t> quiet(4410, 0);
            d->readPCMData(quiet.data(), int(quiet.size()));
            // QTRY_COMPARE polls until the decoding thread has delivered the frame, or it times
            // out.
            QTRY_COMPARE(r.frameCount(), std::size_t(1));
            QCOMPARE(r.frames[0], bytes);
            d->stopDecode();
            QCOMPARE(d->startDecode(), -103);
        }
        pos::Clock::instance().setScale(1.0);
        Decode14700 fresh;
        // A decoder never given a callback refuses to start with -103, and a null callback is
        // refused with -101.
        QCOMPARE(fresh.startDecode(), -103);
        QCOMPARE(fresh.initCallbackFun(nullptr), -101);
    }
};

// Builds main without a GUI application. The moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TstAudioModem)
#include "tst_audio_modem.moc"
