#include "support/FakeServices.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/LocalFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "store/VelkStore.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The lists at their fullest: 16 downloads, 30 shelf files, 200 to-dos and a week of
// 300 events in local time, as the calendar builds them.
void fillLists(VelkStore& store, const QDateTime& now)
{
    QList<VelkDownload> downloads;
    for (int i = 0; i < 16; ++i)
        downloads.append({QStringLiteral("/home/u/Downloads/f%1").arg(i), QStringLiteral("f%1").arg(i), now, i % 3 == 0});
    store.setDownloads(downloads);

    QList<VelkFile> files;
    for (int i = 0; i < 30; ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/home/u/Documents/file%1.pdf").arg(i)));
    store.setFiles(files);

    QList<VelkTask> tasks;
    for (int i = 0; i < 200; ++i)
        tasks.append({QUuid::createUuid(), QStringLiteral("To-do number %1").arg(i), i % 4 == 0});
    store.setTasks(tasks);

    QList<VelkEvent> events;
    const QDateTime weekStart = now.toLocalTime().date().startOfDay().addDays(-2);
    for (int i = 0; i < 300; ++i) {
        const QDateTime start = weekStart.addSecs(qint64(i) * 7 * 24 * 3600 / 300);
        events.append({QStringLiteral("event-%1").arg(i), QStringLiteral("Event %1").arg(i), start, start.addSecs(1800),
                       i % 10 == 0, QString()});
    }
    store.setCalendarEvents(events);
}

void BM_NotchActivitiesAndCompactSize(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    FakeServices fakes;
    fakes.clock->set(QDateTime::currentDateTimeUtc());
    VelkStore store(fakes.services());
    fillLists(store, fakes.clock->now());
    store.setNativeNotchSize(QSizeF(185, 32));

    for (auto _ : state) {
        auto activities = store.notchActivities();
        auto size = store.compactSize();
        benchmark::DoNotOptimize(activities);
        benchmark::DoNotOptimize(size);
    }
    state.counters["activities"] = double(store.notchActivities().size());
}
BENCHMARK(BM_NotchActivitiesAndCompactSize)->Unit(benchmark::kMicrosecond);

void BM_RefreshDownloads(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    const QByteArray folder = QFile::encodeName(home.file(QStringLiteral("Downloads")));
    ::mkdir(folder.constData(), 0700);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        const QByteArray path = folder + "/download-" + QByteArray::number(i) + (i % 7 == 0 ? ".part" : ".bin");
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        const struct timespec times[2] = {{1'700'000'000 + i % 5000, 0}, {1'700'000'000 + i % 5000, 0}};
        ::futimens(fd, times);
        ::close(fd);
    }
    FakeServices fakes;
    platform::Services services = fakes.services();
    services.folders = std::make_shared<platform::linux_::LocalFolders>();
    VelkStore store(services);
    for (auto _ : state)
        store.refreshDownloads();
    state.counters["kept"] = double(store.downloads().size());
}
BENCHMARK(BM_RefreshDownloads)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A defaults file as it looks after some use: a full shelf, 200 to-dos, a long note.
std::shared_ptr<platform::linux_::JsonFileDefaults> usedDefaults(const TempFolder& config)
{
    auto defaults = std::make_shared<platform::linux_::JsonFileDefaults>(config.file(QStringLiteral("velk/defaults.json")));
    QList<VelkFile> files;
    for (int i = 0; i < 30; ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/home/u/Documents/file%1.pdf").arg(i)));
    defaults->setData(QStringLiteral("velk.files"), VelkFile::encodeList(files));
    QList<VelkTask> tasks;
    for (int i = 0; i < 200; ++i)
        tasks.append({QUuid::createUuid(), QStringLiteral("To-do number %1").arg(i), false});
    defaults->setData(QStringLiteral("velk.tasks"), VelkTask::encodeList(tasks));
    return defaults;
}

void BM_NoteKeystroke(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    TempFolder config;
    FakeServices fakes;
    platform::Services services = fakes.services();
    services.defaults = usedDefaults(config);
    VelkStore store(services);
    QString note = QString(4000, QLatin1Char('n'));
    store.setNote(note);

    std::vector<double> samples;
    QElapsedTimer timer;
    for (auto _ : state) {
        note.append(QLatin1Char('k'));
        timer.start();
        store.setNote(note);
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    state.counters["p90_us"] = samples.empty() ? 0.0 : samples[samples.size() * 9 / 10];
}
BENCHMARK(BM_NoteKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ShelfDropOfAThousandPaths(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    QStringList paths;
    for (int i = 0; i < 1000; ++i)
        paths.append(home.write(QStringLiteral("drop/%1").arg(i), "x"));
    TempFolder config;
    FakeServices fakes;
    platform::Services services = fakes.services();
    services.defaults = usedDefaults(config);
    VelkStore store(services);
    for (auto _ : state) {
        store.setFiles({});
        store.addFiles(paths);
    }
    state.counters["kept"] = double(store.files().size());
}
BENCHMARK(BM_ShelfDropOfAThousandPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
