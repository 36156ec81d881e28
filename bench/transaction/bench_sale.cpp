// The app's own CPU time per approved sale, over 100 sales against the
// simulated peers with an instant reader: the whole sale driver (request,
// MAC through the reader gate, signature JPEG and upload, the exchange with
// the payment host, the answer, the signature download and the result rows).
// The peers run on a thread of their own; their CPU time is taken out, and
// waiting on peers and timers costs no CPU. Reported: the median per sale.
#include "SaleRig.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <pthread.h>
#include <time.h>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The simulated peers on a thread of their own.
class PeerThread : public QThread {
public:
    void run() override
    {
        auto* host = new sim::SimHost;
        host->addStandardPeers(QString());
        host->peerOf<sim::AcquirerPeer>()->setSignInKeys(salerig::kIssuedKeys);
        auto* services = sim::SaleServices::of(*host);
        services->setCardPhotoRequired(false);
        ok = host->startAll({});
        addresses = host->addresses();
        pthread_getcpuclockid(pthread_self(), &clock);
        ready.release();
        exec();
        delete host;
    }
    QSemaphore ready;
    bool ok = false;
    QMap<QString, QString> addresses;
    clockid_t clock{};
};

} // namespace

static void BM_ApprovedSaleCpu(benchmark::State& state)
{
    salerig::Rig rig(0.1, false); // time-outs with room for a loaded machine; waiting costs no CPU
    PeerThread peers;
    peers.start();
    peers.ready.acquire();
    if (!peers.ok) {
        state.SkipWithError("peers did not start");
        return;
    }
    auto& settings = pos::Settings::shared();
    for (auto it = peers.addresses.cbegin(); it != peers.addresses.cend(); ++it)
        settings.setValue(it.key(), it.value());
    const QString acquirer = peers.addresses.value(QStringLiteral("hosts/acquirer"));
    rig.configure(acquirer.mid(acquirer.lastIndexOf(QLatin1Char(':')) + 1));
    rig.screens.signature = salerig::drawnSignature();

    std::vector<double> perSale;
    int failed = 0;
    for (auto _ : state) {
        const int before = rig.screens.results();
        const double app0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(peers.clock);
        rig.startSale(QStringLiteral("000000001000"), salerig::cardRecord(QStringLiteral("000000001000"), false, true));
        QElapsedTimer t;
        t.start();
        while (rig.screens.results() == before && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double app1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(peers.clock);
        if (rig.screens.receipts.size() + failed != rig.screens.results())
            ++failed;
        perSale.push_back((app1 - app0) * 1000.0);
        state.SetIterationTime(app1 - app0);
        rig.sales.clear();
    }
    peers.quit();
    peers.wait();
    if (failed)
        state.SkipWithError("a sale was not approved");
    std::sort(perSale.begin(), perSale.end());
    if (!perSale.empty()) {
        state.counters["median_cpu_ms"] = perSale[perSale.size() / 2];
        state.counters["p90_cpu_ms"] = perSale[perSale.size() * 9 / 10];
    }
}
BENCHMARK(BM_ApprovedSaleCpu)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
