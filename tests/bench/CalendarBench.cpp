#include "platform/linux/VdirCalendarStore.h"
#include "store/CalendarFeed.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

// A root of 2,000 event files in four calendars: 1,950 single events spread over a
// year (zoned, UTC, floating and all-day) and 50 weekly series with an exception.
namespace {

QByteArray eventFile(int i)
{
    const QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 16189);
    const QByteArray stamp = start.toString("yyyyMMddTHHmmss").toLatin1();
    const QByteArray endStamp = start.addSecs(3600).toString("yyyyMMddTHHmmss").toLatin1();
    QByteArray times;
    switch (i % 4) {
    case 0: times = "DTSTART;TZID=Europe/Berlin:" + stamp + "\r\nDTEND;TZID=Europe/Berlin:" + endStamp; break;
    case 1: times = "DTSTART:" + stamp + "Z\r\nDTEND:" + endStamp + "Z"; break;
    case 2: times = "DTSTART:" + stamp + "\r\nDTEND:" + endStamp; break;
    default: times = "DTSTART;VALUE=DATE:" + stamp.left(8); break;
    }
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nBEGIN:VEVENT\r\nUID:event-" +
           QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\n" + times + "\r\nSUMMARY:Event " +
           QByteArray::number(i) + "\r\nLOCATION:Room " + QByteArray::number(i % 12) +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray seriesFile(int i)
{
    const QByteArray day = QDate(2025, 1, 6).addDays(i % 7).toString("yyyyMMdd").toLatin1();
    const QByteArray hour = QByteArray::number(10 + i % 8);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:series-" + QByteArray::number(i) +
           "\r\nDTSTART;TZID=Europe/Berlin:" + day + "T" + hour + "0000\r\nDTEND;TZID=Europe/Berlin:" + day + "T" +
           hour + "3000\r\nRRULE:FREQ=WEEKLY\r\nEXDATE;TZID=Europe/Berlin:" +
           QDate(2025, 3, 3).addDays(i % 7).toString("yyyyMMdd").toLatin1() + "T" + hour + "0000\r\nSUMMARY:Series " +
           QByteArray::number(i) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// One file of 100 endless SECONDLY series: 600,000 occurrences each in any week.
QByteArray ticksFile()
{
    QByteArray bytes = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 100; ++i)
        bytes += "BEGIN:VEVENT\r\nUID:tick-" + QByteArray::number(i) +
                 "\r\nDTSTART:20260101T000000Z\r\nDTEND:20260101T000001Z\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\nEND:"
                 "VEVENT\r\n";
    return bytes + "END:VCALENDAR\r\n";
}

// A file whose change time is within 2 s of a read, counted in whole seconds, is
// parsed again at the next read. Wait until the newest file is past that, so that
// repeat reads measure what the tick does with files that have not changed.
void settle(const QString& newestFile)
{
    const qint64 changed = QFileInfo(newestFile).metadataChangeTime().toSecsSinceEpoch();
    const qint64 waitMs = (changed + 3) * 1000 - QDateTime::currentMSecsSinceEpoch();
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs + 50));
}

const TempFolder& calendarRoot()
{
    static const TempFolder folder = [] {
        TempFolder f;
        QString newest;
        for (int i = 0; i < 1950; ++i)
            f.write(QStringLiteral("calendars/cal-%1/event-%2.ics").arg(i % 3).arg(i), eventFile(i));
        for (int i = 0; i < 50; ++i)
            newest = f.write(QStringLiteral("calendars/work/series-%1.ics").arg(i), seriesFile(i));
        settle(newest);
        return f;
    }();
    return folder;
}

const TempFolder& ticksRoot()
{
    static const TempFolder folder = [] {
        TempFolder f;
        settle(f.write(QStringLiteral("calendars/ticks/ticks.ics"), ticksFile()));
        return f;
    }();
    return folder;
}

std::unique_ptr<VelkStore> makeStore(FakeServices& fakes, const QString& root)
{
    platform::Services s = fakes.services();
    s.calendarStore = std::make_shared<platform::linux_::VdirCalendarStore>(root);
    fakes.clock->set(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::LocalTime).toUTC());
    return std::make_unique<VelkStore>(s);
}

// The tick's read every 60 s: files already parsed, only stat and expansion.
void timeTickReads(benchmark::State& state, const QString& root)
{
    FakeServices fakes;
    const auto store = makeStore(fakes, root);
    for (auto _ : state) {
        store->calendar().refreshCalendar();
        // Read on the calendar's worker: the figure is the time until the week lands.
        while (store->isReading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.counters["events"] = double(store->calendar().calendarEvents().size());
}

void BM_RefreshCalendar(benchmark::State& state) { timeTickReads(state, calendarRoot().file("calendars")); }
BENCHMARK(BM_RefreshCalendar)->Unit(benchmark::kMillisecond);

// The first read at launch: every file parsed.
void BM_RefreshCalendarFirstRead(benchmark::State& state)
{
    FakeServices fakes;
    const QString root = calendarRoot().file("calendars");
    for (auto _ : state) {
        platform::linux_::VdirCalendarStore calendar(root);
        benchmark::DoNotOptimize(calendar.events(QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::LocalTime),
                                                 QDateTime(QDate(2026, 12, 21), QTime(0, 0), Qt::LocalTime)));
    }
}
BENCHMARK(BM_RefreshCalendarFirstRead)->Unit(benchmark::kMillisecond);

// The tick's read of a small hostile file: 100 endless SECONDLY series.
void BM_RefreshCalendarEndlessSeries(benchmark::State& state) { timeTickReads(state, ticksRoot().file("calendars")); }
BENCHMARK(BM_RefreshCalendarEndlessSeries)->Unit(benchmark::kMillisecond);

} // namespace
