// Refresh cycles of the now-playing service through the real now-playing library, with
// one player on a private session bus.

#include "platform/linux/VelkMediaBridge.h"
#include "store/MediaService.h"
#include "support/BuildPaths.h"
#include "support/FakeMprisPlayer.h"
#include "support/FakeServices.h"
#include "support/PrivateBus.h"
#include "support/TempFolder.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace {

double mainThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// A playing track with file artwork; the service asks only when told (no timer ticks).
struct PlayingSetup {
    PlayingSetup()
    {
        player.setStatus(QStringLiteral("Playing"));
        player.setMetadata(QVariantMap{
            {QStringLiteral("xesam:title"), QStringLiteral("Bench song")},
            {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Bench band")}},
            {QStringLiteral("xesam:album"), QStringLiteral("Bench album")},
            {QStringLiteral("mpris:artUrl"),
             QUrl::fromLocalFile(folder.write(QStringLiteral("cover.png"), pngBytes(Qt::darkCyan, 300))).toString()}});
        platform::Services services = fakes.services();
        services.nowPlaying = std::make_shared<VelkMediaBridge>(QStringLiteral(NOW_PLAYING_LIBRARY));
        MediaService::Timing timing;
        timing.refreshIntervalMs = 3600 * 1000;
        service = std::make_unique<MediaService>(services, timing);
        QObject::connect(service.get(), &MediaService::playerNameChanged, &answered, &QEventLoop::quit);
        answered.exec(); // the first refresh, made at creation
    }

    bool ready() const { return bus.isRunning() && player.isRegistered() && service->hasTrack() && service->artwork(); }

    // One refresh, from the call to the answer applied on the main thread.
    void cycle()
    {
        service->refresh();
        answered.exec();
    }

    PrivateBus bus;
    TempFolder folder;
    FakeMprisPlayer player{bus.address(), QStringLiteral("bench")};
    FakeServices fakes;
    std::unique_ptr<MediaService> service;
    QEventLoop answered;
};

// Wall time per cycle, and the main thread's own CPU time per cycle.
void BM_MediaRefreshCycle(benchmark::State& state)
{
    PlayingSetup setup;
    if (!setup.ready()) {
        state.SkipWithError("no track from the player on the private bus");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const double before = mainThreadCpuMs();
        setup.cycle();
        cpu += mainThreadCpuMs() - before;
    }
    state.counters["main_thread_ms"] = benchmark::Counter(cpu / double(state.iterations()));
}
BENCHMARK(BM_MediaRefreshCycle)->Unit(benchmark::kMillisecond);

// Resident memory after 10,000 refreshes, against where it stood after the first 200.
void BM_MediaRefreshMemory(benchmark::State& state)
{
    PlayingSetup setup;
    if (!setup.ready()) {
        state.SkipWithError("no track from the player on the private bus");
        return;
    }
    for (int i = 0; i < 200; ++i)
        setup.cycle();
    const double before = residentKb();
    for (auto _ : state)
        setup.cycle();
    state.counters["rss_growth_kB"] = benchmark::Counter(residentKb() - before);
}
BENCHMARK(BM_MediaRefreshMemory)->Unit(benchmark::kMillisecond)->Iterations(10000);

} // namespace
