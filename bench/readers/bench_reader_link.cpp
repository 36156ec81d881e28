// Reader command round trips per second over the simulated Bluetooth LE link
// (the simulated reader in-process, answering at once), and the reply decoding.
#include "AppleDeviceInterface.h"
#include "QDMDeviceAPI.h"
#include "ReaderPeripheral.h"
#include "SimBleCentral.h"
#include "bleSDK.h"

#include "Dispatch.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <atomic>
#include <thread>

namespace {
// Set by the runner thread only after the reader has reached the awaited status; without it the
// round-trip benchmark skips.
std::atomic<bool> g_linkReady{false};

void BM_CommandRoundTrip(benchmark::State& state)
{
    if (!g_linkReady) {
        state.SkipWithError("no link to the simulated reader");
        return;
    }
    const QByteArray cmd = QDMDeviceAPI::buildCommand(QDMDeviceAPI::Command::DeviceSN);
    uint8_t res[100];
    for (auto _ : state) {
        // The return value is the reply length; a reply shorter than two bytes stops the run as
        // failed.
        const int n = AppleDeviceInterface::transCommand(reinterpret_cast<const uint8_t*>(cmd.constData()), int(cmd.size()), res, sizeof res);
        if (n < 2) {
            state.SkipWithError("command failed");
            break;
        }
    }
    // kIsRate turns the iteration count into a per-second rate over the timed span, which
    // UseRealTime below makes wall-clock time.
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time, because the replies are served by the main thread's event loop and the benchmark
// thread's own CPU time would miss that work; MinTime keeps the run going for at least two
// seconds.
BENCHMARK(BM_CommandRoundTrip)->UseRealTime()->MinTime(2.0);

void BM_CardReadDecode(benchmark::State& state)
{
    // A fixed reply; each iteration decodes it again, and DoNotOptimize keeps the result from
    // being discarded.
    const QByteArray answer = QByteArray::fromHex("00010a6222021234567890123f0218" "1962ce3e5eea2a5666f6a3b4dc1a280c7302bc72aa75b5ca" "04022712050202019000");
    for (auto _ : state) {
        auto d = QDMDeviceAPI::decodeCardRead(reinterpret_cast<const uint8_t*>(answer.constData()), int(answer.size()));
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_CardReadDecode);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Settings go to a file inside the temporary directory, which is removed when dir is destroyed
    // at the end of main.
    pos::Settings::useFile(dir.path() + QStringLiteral("/pos.ini"));
    sim::ReaderPeripheral reader;
    // Every Central created from here on is a simulated in-process one attached to this reader.
    pos::ble::Central::setFactory([&reader](QObject* parent) -> pos::ble::Central* {
        return pos::ble::SimBleCentral::inProcess([&reader](pos::ble::SimBleCentral::Sink to) { return reader.attach(to); }, parent);
    });
    AppleDeviceInterface::initDevice(2);

    // The benchmarks run on this thread because the main thread must sit in app.exec() to serve
    // the link.
    std::thread runner([&] {
        // Find and connect the reader; the main loop serves the link meanwhile.
        pos::ble::Peripheral p;
        QElapsedTimer t;
        t.start();
        // Polls discovery every 2 ms; the same timer also bounds the connection wait below, so the
        // two together get 5 seconds.
        while (p.isNull() && t.elapsed() < 5000) {
            for (const auto& found : bleSDK::getDiscoveryPeripheral())
                if (found.name == QLatin1String("ZT-M60-SIM"))
                    p = found;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!p.isNull() && AppleDeviceInterface::connectDevice(p)) {
            while (AppleDeviceInterface::getDeviceStatus() != 5 && t.elapsed() < 5000)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            g_linkReady = AppleDeviceInterface::getDeviceStatus() == 5;
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Quitting is posted to the main thread, which leaves exec() so that join can return.
        pos::dispatchMain([] { QCoreApplication::quit(); });
    });
    app.exec();
    runner.join();
    return 0;
}
