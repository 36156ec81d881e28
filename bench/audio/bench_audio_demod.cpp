// Samples demodulated per second, reported as a multiple of real time
// (44 100 samples a second): "x_realtime".
#include <AudioPeer.h>

namespace audiopeer = sim::audio;

#include <AppleCoreDriver.h>
#include <DecodeCallbackInt.h>
#include <DecodeFactory.h>
#include <AbstractDecode.h>

#include <benchmark/benchmark.h>

namespace {

// A decode callback that counts the frames it is given; resend and wait requests are answered with
// 0.
struct Count : DecodeCallbackInt {
    int frames = 0;
    int cbRetResolveData(const uint8_t*, int) override { return ++frames; }
    int cbFrameResend() override { return 0; }
    int cbFrameWait() override { return 0; }
};

void demodulate(benchmark::State& state)
{
    // The "rate" argument, 0 or 3 from the registration below, goes straight to createDecode.
    const int rate = int(state.range(0));
    AppleCoreDriver::setAbsZeroValue(3000);
    std::vector<uint8_t> bytes(200);
    // i*97+13 is truncated to a byte: i=0 gives 13, i=1 gives 110, i=3 gives 304, which wraps to
    // 48.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 97 + 13);
    audiopeer::Channel ch;
    ch.gain = 0.7;
    ch.snrDb = 26;
    ch.skew = 0.002;
    // The audio is rendered once, outside the timed loop, so only the decoding is measured.
    const auto pcm = audiopeer::render(audiopeer::readerFrame(bytes, 64), rate == 0 ? 12.0 : 3.0, ch);
    int frames = 0;
    for (auto _ : state) {
        // A new counter and decoder for each iteration, so no state carries over from one pass to
        // the next.
        Count c;
        auto d = DecodeFactory::newInstance()->createDecode(rate);
        d->initCallbackFun(&c);
        d->feed(pcm.data(), int(pcm.size()));
        frames += c.frames;
    }
    // Exactly one frame is expected per iteration; any shortfall marks the run as failed.
    if (frames != int(state.iterations()))
        state.SkipWithError("a frame was not decoded");
    const double samples = double(pcm.size()) * double(state.iterations());
    // kIsRate divides by elapsed seconds: 441 000 samples decoded per second reports 10.
    state.counters["x_realtime"] = benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(demodulate)->Arg(0)->Arg(3)->ArgNames({"rate"});
BENCHMARK_MAIN();
