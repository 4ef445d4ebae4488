#include "platform/linux/IcuDateFormatter.h"
#include "store/CalendarFeed.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/ScopedTimeZone.h"
#include "tabs/VelkCalendarView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// The Calendar tab over a week of 500 events, as the calendar store hands them over
// (fixed offsets, earliest first): spread over the seven days, or all on the first one.
namespace {

QDateTime local(const QDate& day, int minutes)
{
    const QDateTime t = day.startOfDay().addSecs(qint64(minutes) * 60);
    return t.toOffsetFromUtc(t.offsetFromUtc());
}

void fill(FakeCalendarStore& calendar, const QDate& first, bool oneDay)
{
    calendar.stored.clear();
    for (int i = 0; i < 500; ++i) {
        const QDate day = oneDay ? first : first.addDays(i % 7);
        const QDateTime start = local(day, 8 * 60 + (i / 7) * 10 % (14 * 60));
        calendar.stored.append(
            {QStringLiteral("home/event-%1").arg(i), QStringLiteral("Event %1").arg(i), start, start.addSecs(45 * 60),
             i % 50 == 0, i % 3 == 0 ? std::optional<QString>(QStringLiteral("Room %1").arg(i % 12)) : std::nullopt});
    }
}

struct Week {
    ScopedTimeZone zone{"Europe/Berlin"};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::unique_ptr<VelkStore> store;

    explicit Week(bool oneDay)
    {
        const QDate monday(2024, 6, 10);
        fakes.clock->set(QDateTime(monday, QTime(14, 35), Qt::LocalTime).toUTC());
        fill(*fakes.calendarStore, monday, oneDay);
        platform::Services services = fakes.services();
        services.dateFormatter = std::make_shared<platform::linux_::IcuDateFormatter>(QStringLiteral("en_US"));
        store = std::make_unique<VelkStore>(services);
    }
};

// From nothing to the first frame, as the panel switches to the tab: build the view in
// a window already on screen, show it (the tab reads the calendar as it appears), let
// the refresh run and the window paint.
void buildTab(benchmark::State& state, bool oneDay)
{
    Week week(oneDay);
    QWidget panel;
    panel.resize(640, 263);
    panel.show();
    QApplication::processEvents();
    for (auto _ : state) {
        auto* view = new VelkCalendarView(*week.store, &panel);
        view->resize(640, 263);
        view->show();
        // One turn runs the coalesced refresh, the next paints what it laid out.
        QApplication::processEvents();
        QApplication::processEvents();
        state.PauseTiming();
        delete view;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["events"] = double(week.store->calendar().calendarEvents().size());
}

void BM_CalendarTabBuild(benchmark::State& state) { buildTab(state, false); }
BENCHMARK(BM_CalendarTabBuild)->Unit(benchmark::kMillisecond);

void BM_CalendarTabBuildOneBusyDay(benchmark::State& state) { buildTab(state, true); }
BENCHMARK(BM_CalendarTabBuildOneBusyDay)->Unit(benchmark::kMillisecond);

// The seven day cards' events(on:) of one refresh.
void BM_CalendarEventsOnSevenDays(benchmark::State& state)
{
    Week week(false);
    VelkCalendarView view(*week.store);
    const QList<QDateTime> days = view.weekDays();
    for (auto _ : state)
        for (const QDateTime& day : days)
            benchmark::DoNotOptimize(view.events(day));
}
BENCHMARK(BM_CalendarEventsOnSevenDays)->Unit(benchmark::kMicrosecond);

} // namespace
