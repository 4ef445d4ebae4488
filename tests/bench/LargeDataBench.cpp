/*
 * Builds, once per process, a temporary folder holding one large calendar file and a temporary
 * home holding many Downloads files. Each benchmark then makes a VelkStore on fake services, with
 * the real Linux calendar store or folders swapped in. GuiStretch turns the event loop until the
 * store stops reading, and records both the longest gap between 1 ms probe ticks and the whole
 * wait. After a timed refresh and a second wait, the same read is run directly on this thread for
 * comparison. Memory comes from /proc/self/status, read before the store exists and again at the
 * end.
 */
#include "platform/linux/LocalFolders.h"
#include "platform/linux/VdirCalendarStore.h"
#include "store/CalendarFeed.h"
#include "store/DownloadsListing.h"
#include "store/DownloadsScan.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

// User data that grows: one calendar file of 50 MB (130,000 events, a whole calendar
// exported into one file) and a Downloads folder of 50,000 files. Reads run on
// workers; the figures are what the GUI thread spends, the longest stretch it is busy
// while a read runs, when the result lands, and the memory that stays afterwards.
namespace {

constexpr int kCalendarEvents = 130'000;
constexpr int kDownloads = 50'000;

// Returns the first word after the field on its line of /proc/self/status, so "VmRSS:   123456 kB"
// gives 123456. Returns 0 if the file won't open or no line starts with the field.
qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}
double residentMB() { return double(statusKilobytes("VmRSS:")) / 1024.0; }
double peakMB() { return double(statusKilobytes("VmHWM:")) / 1024.0; }
// Writing 5 to clear_refs resets the peak resident size to the current one, so peakMB afterwards
// counts only this run's growth; if the open fails, the old peak stays.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The longest time the GUI thread went without turning its event loop, sampled by a
// 1 ms timer, from start() until the condition holds.
struct GuiStretch {
    qint64 longestMs = 0;
    qint64 totalMs = 0;

    // Each probe tick restarts `since`, so a tick held up by a busy GUI thread records the whole
    // gap. The 120 s cap returns even if done() never holds. The last max catches a stretch that
    // ended with done() before any tick came.
    template <class Done>
    void runUntil(Done done)
    {
        QElapsedTimer total, since;
        total.start();
        since.start();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] { longestMs = std::max(longestMs, since.restart()); });
        probe.start(1);
        // Each turn waits for events for at most 5 ms, so done() is checked again at least that
        // often.
        while (!done() && total.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        longestMs = std::max(longestMs, since.elapsed());
        totalMs = total.elapsed();
    }
};

QByteArray bigCalendar()
{
    QByteArray bytes = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    bytes.reserve(52 * 1024 * 1024);
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    const QByteArray padding(220, 'x');
    for (int i = 0; i < kCalendarEvents; ++i) {
        // About 500 a week over five years.
        const QDateTime start = first.addSecs(qint64(i) * 1200);
        bytes +=
            "BEGIN:VEVENT\r\nUID:exported-" + QByteArray::number(i) +
            "@bench.example\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" + start.toString("yyyyMMddTHHmmss").toLatin1() +
            "Z\r\nDTEND:" + start.addSecs(1800).toString("yyyyMMddTHHmmss").toLatin1() +
            "Z\r\nSUMMARY:Exported event " + QByteArray::number(i) + "\r\nLOCATION:Room " + QByteArray::number(i % 40) +
            "\r\nDESCRIPTION:" + padding + "\r\nEND:VEVENT\r\n";
    }
    return bytes + "END:VCALENDAR\r\n";
}

const TempFolder& bigCalendarRoot()
{
    // The static lambda writes the file on the first call only, and every later iteration reuses
    // it.
    static const TempFolder folder = [] {
        TempFolder f;
        f.write(QStringLiteral("calendars/export/all.ics"), bigCalendar());
        return f;
    }();
    return folder;
}

void settle(const VelkStore& store, GuiStretch& stretch)
{
    stretch.runUntil([&] { return !store.isReading(); });
}

// Start with the large file, then a change of it as the folder watch reports it.
void BM_LargeCalendar(benchmark::State& state)
{
    const QString root = bigCalendarRoot().file("calendars");
    const QString file = root + QStringLiteral("/export/all.ics");
    for (auto _ : state) {
        FakeServices fakes;
        // The fake clock falls inside the week asked for by the inline read below, so both reads
        // cover the same span.
        fakes.clock->set(QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime).toUTC());
        platform::Services s = fakes.services();
        s.calendarStore = std::make_shared<platform::linux_::VdirCalendarStore>(root);
        const double before = residentMB();
        resetPeak();

        QElapsedTimer gui;
        gui.start();
        VelkStore store(s);
        // Only the constructor's time on the GUI thread; the first read lands during the settle
        // that follows.
        const double createMs = double(gui.nsecsElapsed()) / 1e6;
        GuiStretch first;
        settle(store, first);

        // Changed on disk: the watch calls for a read.
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0);
        gui.restart();
        // Called directly, in the place of the folder watch's notice.
        store.calendar().refreshCalendar();
        const double refreshMs = double(gui.nsecsElapsed()) / 1e6;
        GuiStretch change;
        settle(store, change);

        // What the read used to cost the GUI thread: the same read, done in its turn.
        gui.restart();
        benchmark::DoNotOptimize(s.calendarStore->events(QDateTime(QDate(2026, 3, 9), QTime(0, 0), Qt::LocalTime),
                                                         QDateTime(QDate(2026, 3, 16), QTime(0, 0), Qt::LocalTime)));
        const double inlineReadMs = double(gui.nsecsElapsed()) / 1e6;

        state.counters["events"] = double(store.calendar().calendarEvents().size());
        state.counters["gui_create_ms"] = createMs;
        state.counters["gui_refresh_ms"] = refreshMs;
        state.counters["longest_gui_stretch_ms"] = double(std::max(first.longestMs, change.longestMs));
        state.counters["first_read_lands_ms"] = double(first.totalMs);
        state.counters["change_lands_ms"] = double(change.totalMs);
        state.counters["read_in_gui_turn_ms"] = inlineReadMs;
        // Measured while the store still lives, so this counts what it keeps after both reads.
        state.counters["rss_growth_after_MB"] = residentMB() - before;
        state.counters["rss_peak_growth_MB"] = peakMB() - before;
    }
}
BENCHMARK(BM_LargeCalendar)->Unit(benchmark::kMillisecond)->Iterations(1);

const TempFolder& bigHome()
{
    // 50,000 one-byte files under Downloads, written on the first call only.
    static const TempFolder folder = [] {
        TempFolder f;
        for (int i = 0; i < kDownloads; ++i)
            f.write(QStringLiteral("Downloads/file-%1.bin").arg(i), "x");
        return f;
    }();
    return folder;
}

void BM_LargeDownloads(benchmark::State& state)
{
    // HOME is set to the generated folder before any store or LocalFolders is made.
    ScopedEnvironment home("HOME", bigHome().path());
    for (auto _ : state) {
        FakeServices fakes;
        platform::Services s = fakes.services();
        s.folders = std::make_shared<platform::linux_::LocalFolders>();
        VelkStore store(s);
        GuiStretch first;
        // Lets the store's first read end, so the timed refresh starts from idle.
        settle(store, first);

        QElapsedTimer gui;
        gui.start();
        store.downloadsListing().refreshDownloads();
        const double refreshMs = double(gui.nsecsElapsed()) / 1e6;
        GuiStretch scan;
        settle(store, scan);

        gui.restart();
        // The same scan, done on this thread, so its cost can be compared with the time the
        // worker's result takes to land.
        benchmark::DoNotOptimize(DownloadsScan(s.folders).scan());
        const double inlineScanMs = double(gui.nsecsElapsed()) / 1e6;

        state.counters["kept"] = double(store.downloadsListing().downloads().size());
        state.counters["gui_refresh_ms"] = refreshMs;
        state.counters["longest_gui_stretch_ms"] = double(scan.longestMs);
        state.counters["scan_lands_ms"] = double(scan.totalMs);
        state.counters["scan_in_gui_turn_ms"] = inlineScanMs;
    }
}
BENCHMARK(BM_LargeDownloads)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
