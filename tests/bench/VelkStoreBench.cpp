/*
 * Times VelkStore work the GUI thread waits for: working out the notch activities and compact size
 * over full lists, refreshing the Downloads listing from a real folder, saving a note on each
 * keystroke, dropping a thousand paths on the shelf, and starting the store on very large settings
 * files. Each benchmark points HOME at a fresh temporary folder and starts from FakeServices. It
 * swaps in a real LocalFolders or JsonFileDefaults only where that service is the thing being
 * timed. fillLists, usedDefaults and settingsFile build the inputs, and startStoreOn holds the
 * shared start-up loop, with the file rewritten and the store torn down outside the timing.
 */
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/LocalFolders.h"
#include "store/CalendarFeed.h"
#include "store/DownloadsListing.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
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
        downloads.append(
            {QStringLiteral("/home/u/Downloads/f%1").arg(i), QStringLiteral("f%1").arg(i), now, i % 3 == 0});
    store.downloadsListing().setDownloads(downloads);

    QList<VelkFile> files;
    for (int i = 0; i < 30; ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/home/u/Documents/file%1.pdf").arg(i)));
    store.setFiles(files);

    QList<VelkTask> tasks;
    for (int i = 0; i < 200; ++i)
        tasks.append({QUuid::createUuid(), QStringLiteral("To-do number %1").arg(i), i % 4 == 0});
    store.setTasks(tasks);

    QList<VelkEvent> events;
    // Local midnight two days back, so the 300 events run from two days before today to five days
    // after it.
    const QDateTime weekStart = now.toLocalTime().date().startOfDay().addDays(-2);
    for (int i = 0; i < 300; ++i) {
        // Events are spread evenly over 604,800 seconds. Event 150, for example, starts 150 ×
        // 604,800 / 300 = 302,400 s (three and a half days) after weekStart. Each event lasts
        // 1,800 s, and every tenth has its flag set.
        const QDateTime start = weekStart.addSecs(qint64(i) * 7 * 24 * 3600 / 300);
        events.append({QStringLiteral("event-%1").arg(i), QStringLiteral("Event %1").arg(i), start, start.addSecs(1800),
                       i % 10 == 0, QString()});
    }
    store.calendar().setCalendarEvents(events);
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
        // Every seventh file (i = 0, 7, 14, …) gets a .part name and the rest .bin.
        const QByteArray path = folder + "/download-" + QByteArray::number(i) + (i % 7 == 0 ? ".part" : ".bin");
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        // Both times take one of 5,000 distinct seconds after a fixed base, so with 10,000 files
        // each time is shared by two files, i and i + 5000.
        const struct timespec times[2] = {{1'700'000'000 + i % 5000, 0}, {1'700'000'000 + i % 5000, 0}};
        ::futimens(fd, times);
        ::close(fd);
    }
    FakeServices fakes;
    platform::Services services = fakes.services();
    // Real folder access replaces the fake, so the listing reads the files just written under
    // HOME.
    services.folders = std::make_shared<platform::linux_::LocalFolders>();
    VelkStore store(services);
    DownloadsListing& listing = store.downloadsListing();
    // The folder is listed on a worker: a refresh counts until its newest files are back.
    for (auto _ : state) {
        listing.refreshDownloads();
        // Waits up to 60 s for the worker to finish. On a timeout the run is marked failed and the
        // loop stops.
        if (!QTest::qWaitFor([&] { return !listing.isReading(); }, 60'000)) {
            state.SkipWithError("the listing never came back");
            break;
        }
    }
    state.counters["kept"] = double(store.downloadsListing().downloads().size());
}
BENCHMARK(BM_RefreshDownloads)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A defaults file as it looks after some use: a full shelf and `taskCount` to-dos.
std::shared_ptr<platform::linux_::JsonFileDefaults> usedDefaults(const TempFolder& config, int taskCount = 200)
{
    auto defaults =
        std::make_shared<platform::linux_::JsonFileDefaults>(config.file(QStringLiteral("velk/defaults.json")));
    QList<VelkFile> files;
    for (int i = 0; i < 30; ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/home/u/Documents/file%1.pdf").arg(i)));
    defaults->setData(QStringLiteral("velk.files"), VelkFile::encodeList(files));
    QList<VelkTask> tasks;
    for (int i = 0; i < taskCount; ++i)
        tasks.append({QUuid::createUuid(), QStringLiteral("To-do number %1").arg(i), false});
    defaults->setData(QStringLiteral("velk.tasks"), VelkTask::encodeList(tasks));
    return defaults;
}

// One Notes keystroke as the GUI thread pays for it: the note is set and saved.
// Arguments: the note's length in characters and the number of stored to-dos.
void BM_NoteKeystroke(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    TempFolder config;
    FakeServices fakes;
    platform::Services services = fakes.services();
    services.defaults = usedDefaults(config, int(state.range(1)));
    VelkStore store(services);
    // The starting note is set before timing, so each timed call replaces an already long note.
    QString note = QString(int(state.range(0)), QLatin1Char('n'));
    store.setNote(note);

    std::vector<double> samples;
    QElapsedTimer timer;
    for (auto _ : state) {
        // Each keystroke adds one character, so every timed setNote sees a value one longer than
        // the last.
        note.append(QLatin1Char('k'));
        timer.start();
        store.setNote(note);
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    // These are indices into the sorted samples: with 1,000 samples the median is samples[500] and
    // p90 is samples[900]. The empty check covers a run with no iterations.
    state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    state.counters["p90_us"] = samples.empty() ? 0.0 : samples[samples.size() * 9 / 10];
}
// The second case lengthens only the note and the third only the to-do list, each against the
// 4,000/200 baseline, so their costs can be told apart.
BENCHMARK(BM_NoteKeystroke)
    ->Args({4'000, 200})
    ->Args({200'000, 200})
    ->Args({4'000, 10'000})
    ->ArgNames({"note", "todos"})
    ->Unit(benchmark::kMicrosecond);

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
        // Emptying the shelf first makes every timed drop start from the same state.
        store.setFiles({});
        store.addFiles(paths);
    }
    // Read after the last drop: how many of the 1,000 paths the shelf kept.
    state.counters["kept"] = double(store.files().size());
}
BENCHMARK(BM_ShelfDropOfAThousandPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

// Starting the store on a settings file written beforehand: reading the file and every
// setting, and the write-back. The file is put back before each start, and the
// store is torn down (which waits for the last write) outside the timing.
void startStoreOn(benchmark::State& state, const QByteArray& fileBytes)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    TempFolder config;
    const QString path = config.file(QStringLiteral("velk/defaults.json"));
    FakeServices fakes;
    QElapsedTimer timer;
    double teardownMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Rewriting the file each time gives every start the original bytes, not what the previous
        // store wrote back.
        config.write(QStringLiteral("velk/defaults.json"), fileBytes);
        state.ResumeTiming();
        platform::Services services = fakes.services();
        auto defaults = std::make_shared<platform::linux_::JsonFileDefaults>(path);
        services.defaults = defaults;
        auto store = std::make_unique<VelkStore>(services);
        // Uses a value read at start-up, so the construction cannot be optimised away.
        benchmark::DoNotOptimize(store->note().size());
        state.PauseTiming();
        timer.start();
        // The store goes first. The JsonFileDefaults is shared by services.defaults and defaults,
        // so it is destroyed only once both are reset.
        store.reset();
        services.defaults.reset();
        defaults.reset();
        teardownMs = double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(fileBytes.size()) / 1e6;
    // Only the last iteration's teardown is kept.
    state.counters["teardown_ms"] = teardownMs;
}

QByteArray settingsFile(const QJsonObject& members)
{
    // These are fixed baseline settings; the caller's members are inserted after them and replace
    // any with the same key.
    QJsonObject all{{QStringLiteral("velk.hover"), true},
                    {QStringLiteral("velk.compactWidth"), 240},
                    {QStringLiteral("velk.appearance"), QStringLiteral("Automatic")}};
    for (auto it = members.begin(); it != members.end(); ++it)
        all.insert(it.key(), it.value());
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

QJsonValue dataValue(const QByteArray& bytes)
{
    // The bytes go in as base64 text under a data key inside an object.
    return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())}};
}

// A 50 MB settings file: a very long note in several scripts, with line breaks.
void BM_StoreStartWithFiftyMegabyteFile(benchmark::State& state)
{
    const QString paragraph = QStringLiteral("Notes d'été, \"quoted\" and tabbed\t text — Straße, 東京, مرحبا.\n");
    QString note;
    // Reserves room up front, so appending paragraphs does not keep reallocating a string of tens
    // of megabytes.
    note.reserve(50'000'000);
    const int paragraphBytes = int(paragraph.toUtf8().size());
    for (int written = 0; written < 50'000'000; written += paragraphBytes)
        note += paragraph;
    startStoreOn(state, settingsFile({{QStringLiteral("velk.note"), note}}));
}
BENCHMARK(BM_StoreStartWithFiftyMegabyteFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 shelf entries (whose paths are gone) and 100,000 to-dos.
void BM_StoreStartWithHundredThousandEntryLists(benchmark::State& state)
{
    QList<VelkFile> files;
    QList<VelkTask> tasks;
    for (int i = 0; i < 100'000; ++i) {
        // The paths are under /nonexistent, so no shelf entry points at a real file.
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/nonexistent/velk-bench/file%1.pdf").arg(i)));
        tasks.append({QUuid::createUuid(), QStringLiteral("To-do number %1").arg(i), i % 3 == 0});
    }
    startStoreOn(state, settingsFile({{QStringLiteral("velk.files"), dataValue(VelkFile::encodeList(files))},
                                      {QStringLiteral("velk.tasks"), dataValue(VelkTask::encodeList(tasks))}}));
}
BENCHMARK(BM_StoreStartWithHundredThousandEntryLists)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
