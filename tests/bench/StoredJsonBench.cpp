// Reading and writing the settings file and the stored lists on their own, without the
// store or the file system around them.
#include "platform/linux/DefaultsFileFormat.h"
#include "store/VelkRecords.h"

#include <benchmark/benchmark.h>

namespace format = platform::linux_::defaults_file;

namespace {

// A settings file after some use, with a note of `noteBytes` in several scripts.
QHash<QString, platform::DefaultsValue> usedSettings(int noteBytes)
{
    // The paragraph mixes accents, a double quote, a tab, a dash, CJK and Arabic text, so both
    // escaping and multibyte UTF-8 are exercised.
    const QString paragraph = QStringLiteral("Notes d'été, \"quoted\" and tabbed\t text — Straße, 東京, مرحبا.\n");
    QString note;
    const int paragraphBytes = int(paragraph.toUtf8().size());
    // Counts UTF-8 bytes, not characters, and stops at the first whole paragraph at or past
    // noteBytes, so the note can run up to one paragraph over the requested size.
    for (int written = 0; written < noteBytes; written += paragraphBytes)
        note += paragraph;
    QList<VelkFile> files;
    for (int i = 0; i < 30; ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/home/u/Documents/file%1.pdf").arg(i)));
    QList<VelkTask> tasks;
    // Every fourth to-do (i = 0, 4, 8, …) is marked done.
    for (int i = 0; i < 200; ++i)
        tasks.append({QUuid::createUuid(), QStringLiteral("To-do number %1").arg(i), i % 4 == 0});
    // The values are a bool, a 64-bit integer, a double, a short string, the long note and two
    // encoded record lists.
    return {
        {QStringLiteral("velk.hover"), true},
        {QStringLiteral("velk.compactWidth"), qint64(240)},
        {QStringLiteral("velk.closeDelay"), 5.75},
        {QStringLiteral("velk.appearance"), QStringLiteral("Automatic")},
        {QStringLiteral("velk.note"), note},
        {QStringLiteral("velk.files"), VelkFile::encodeList(files)},
        {QStringLiteral("velk.tasks"), VelkTask::encodeList(tasks)},
    };
}

void BM_SettingsFileWrite(benchmark::State& state)
{
    const auto values = usedSettings(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray file = format::serialise(values, {});
        bytes = file.size();
        benchmark::DoNotOptimize(file.constData());
    }
    // Every iteration serialises the same values, so the last file's size times the iteration
    // count is the total written.
    state.SetBytesProcessed(state.iterations() * bytes);
}
// A 4,000-byte note against a 50,000,000-byte one compares an ordinary file with a very large one.
BENCHMARK(BM_SettingsFileWrite)->ArgName("note")->Arg(4'000)->Arg(50'000'000)->Unit(benchmark::kMicrosecond);

void BM_SettingsFileRead(benchmark::State& state)
{
    // The file is built once outside the loop, so only parsing is timed.
    const QByteArray file = format::serialise(usedSettings(int(state.range(0))), {});
    for (auto _ : state) {
        auto contents = format::parse(file);
        benchmark::DoNotOptimize(contents);
        // parse returns a variant, and anything other than Contents means the bytes did not read
        // back, so the run is marked failed.
        if (!std::holds_alternative<format::Contents>(contents))
            state.SkipWithError("the file does not read");
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_SettingsFileRead)->ArgName("note")->Arg(4'000)->Arg(50'000'000)->Unit(benchmark::kMicrosecond);

// The shelf and to-do lists of `range(0)` records, with paths and titles in several scripts.
struct Lists {
    QList<VelkFile> files;
    QList<VelkTask> tasks;
};
Lists lists(int count)
{
    Lists all;
    for (int i = 0; i < count; ++i) {
        all.files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/home/u/Documents/Straße/file%1.pdf").arg(i)));
        // Titles carry quotes, a dash and CJK text, so the encoder must escape and write multibyte
        // characters; every third to-do (i = 0, 3, 6, …) is done.
        all.tasks.append({QUuid::createUuid(), QStringLiteral("To-do \"%1\" — 東京").arg(i), i % 3 == 0});
    }
    return all;
}

void BM_RecordListsWrite(benchmark::State& state)
{
    const Lists all = lists(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray files = VelkFile::encodeList(all.files);
        const QByteArray tasks = VelkTask::encodeList(all.tasks);
        benchmark::DoNotOptimize(files.constData());
        benchmark::DoNotOptimize(tasks.constData());
    }
}
BENCHMARK(BM_RecordListsWrite)->ArgName("records")->Arg(200)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_RecordListsRead(benchmark::State& state)
{
    const Lists all = lists(int(state.range(0)));
    // Both lists are encoded once before the loop, so only decoding is timed.
    const QByteArray files = VelkFile::encodeList(all.files);
    const QByteArray tasks = VelkTask::encodeList(all.tasks);
    for (auto _ : state) {
        auto readFiles = VelkFile::decodeList(files);
        auto readTasks = VelkTask::decodeList(tasks);
        benchmark::DoNotOptimize(readFiles);
        benchmark::DoNotOptimize(readTasks);
        // The decoded result tests false when the bytes did not decode.
        if (!readFiles || !readTasks)
            state.SkipWithError("the lists do not read");
    }
}
BENCHMARK(BM_RecordListsRead)->ArgName("records")->Arg(200)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace
