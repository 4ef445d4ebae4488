#include "store/VelkCameraManager.h"
#include "support/FakeCamera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Opening and leaving the Mirror tab on a fake camera whose every session call blocks
// 5 ms, as a slow device does. The figures are the main thread's stretches, in µs:
// building the manager and starting, each turn of the event loop, stopping and letting
// go. The goal is that none exceeds 5 ms.
void BM_MirrorOpenAndLeave(benchmark::State& state)
{
    auto camera = std::make_shared<FakeCamera>();
    camera->device->delayMs = 5;
    std::vector<double> stretches;
    QElapsedTimer timer;
    auto measure = [&](auto&& work) {
        timer.start();
        work();
        stretches.push_back(timer.nsecsElapsed() / 1e3);
    };
    auto turn = [&] { measure([] { QCoreApplication::processEvents(); }); };

    for (auto _ : state) {
        std::unique_ptr<VelkCameraManager> manager;
        measure([&] {
            manager = std::make_unique<VelkCameraManager>(camera);
            manager->start();
        });
        turn();
        turn();
        measure([&] { manager->stop(); });
        measure([&] { manager.reset(); });
        turn();
    }
    // Let the queue catch up before the next run; this wait is not a figure.
    while (camera->liveSessions() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::sort(stretches.begin(), stretches.end());
    state.counters["main_max_us"] = stretches.back();
    state.counters["main_p99_us"] = stretches[stretches.size() * 99 / 100];
    state.counters["main_median_us"] = stretches[stretches.size() / 2];
}
BENCHMARK(BM_MirrorOpenAndLeave)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
