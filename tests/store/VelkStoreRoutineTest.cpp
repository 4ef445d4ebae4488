// The store's routine wakes only for what is due; folders, the calendar and the
// pasteboard tell it of their changes, and reads run on workers.

#include "store/CalendarFeed.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/StoreFixture.h"
#include "support/Mapped.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// everythingSignals() makes the folders, the calendar store and the pasteboard report their own
// changes, so polling becomes unnecessary. untilMidnight() measures the wait until the next local
// day begins, the one wake that is always left.
class StoreRoutine : public StoreFixture {
protected:
    // Everything that can tell of its changes does.
    void everythingSignals()
    {
        realFolders = true;
        QDir().mkpath(downloads());
        // The fake calendar store becomes watchable, so the store can react to its announcements
        // instead of rereading on a schedule.
        fakes.calendarStore->watchable = true;
        fakes.pasteboard->signalsChanges = true;
    }

    qint64 untilMidnight() const
    {
        const QDateTime now = fakes.clock->now().toLocalTime();
        // Milliseconds from the fake clock's local time to the start of the next local day.
        return now.msecsTo(now.date().addDays(1).startOfDay());
    }
};

VelkEvent timedEvent(const QDateTime& start)
{
    return VelkEvent{QStringLiteral("e"), QStringLiteral("Meeting"), start, start.addSecs(1800), false, QString()};
}

} // namespace

TEST_F(StoreRoutine, SleepsUntilTheNextDueMoment)
{
    everythingSignals();
    // 09:00 local time, converted to UTC for the fake clock.
    fakes.clock->set(QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::LocalTime).toUTC());
    const auto store = makeStore();
    // Lets the store's startup work finish before the delay is measured.
    settle(*store);
    const QTimer* routine = store->findChild<QTimer*>();
    ASSERT_NE(routine, nullptr);
    // Nothing due but the day's change.
    EXPECT_EQ(store->nextTickDelayMs(), untilMidnight());
    // The routine is single-shot and rearmed after each wake, with the delay computed below as its
    // interval.
    EXPECT_TRUE(routine->isSingleShot());
    EXPECT_EQ(routine->interval(), untilMidnight());

    const QDateTime now = fakes.clock->now();
    const struct {
        const char* due;
        std::function<void()> arrange;
        qint64 delayMs;
    } cases[] = {
        {"an event comes within the hour",
         [&] { store->calendar().setCalendarEvents({timedEvent(now.addSecs(2 * 3600))}); }, 3600 * 1000},
        {"an event's start passes", [&] { store->calendar().setCalendarEvents({timedEvent(now.addSecs(600))}); },
         600 * 1000 + 1},
        {"the countdown's next second",
         [&] {
             store->focus().setSessionLength(1);
             fakes.clock->advance(-0.3);
             store->focus().startPauseTimer();
             fakes.clock->advance(0.3);
         },
         700},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_EQ(store->nextTickDelayMs(), c.delayMs) << c.due;
        // Clearing events and the countdown after each case leaves the next case with only its own
        // due moment.
        store->calendar().setCalendarEvents({});
        store->focus().resetTimer();
    }
    // With everything cleared, the routine falls back to the day's change, and the timer is
    // rearmed to match.
    EXPECT_EQ(store->nextTickDelayMs(), untilMidnight());
    EXPECT_EQ(routine->interval(), untilMidnight());
}

TEST_F(StoreRoutine, ARunningCountdownWakesTheRoutineForEachSecond)
{
    everythingSignals();
    const auto store = makeStore();
    settle(*store);
    const QTimer* routine = store->findChild<QTimer*>();
    ASSERT_NE(routine, nullptr);
    store->focus().setSessionLength(1);
    store->focus().startPauseTimer();
    // Only the routine's own timer drives the countdown here: each wake-up is taken as set.
    for (int second = 59; second >= 0; --second) {
        ASSERT_TRUE(routine->isActive());
        ASSERT_EQ(routine->interval(), 1000) << second;
        fakes.clock->advance(routine->interval() / 1000.0);
        store->tick();
        ASSERT_EQ(store->focus().secondsRemaining(), second);
    }
    EXPECT_TRUE(store->focus().timerFinished());
    // Once the countdown ends, nothing is due but midnight.
    EXPECT_EQ(routine->interval(), untilMidnight());
}

TEST_F(StoreRoutine, WithoutSignalsTheTimedLooksRemain)
{
    // The fixture's folders cannot be watched, the fake calendar and pasteboard do not tell.
    QDir().mkpath(downloads());
    const auto store = makeStore();
    // A pasteboard that never signals must be looked at every 750 ms.
    EXPECT_EQ(store->nextTickDelayMs(), 750); // the pasteboard
    fakes.pasteboard->signalsChanges = true;
    const auto quiet = makeStore();
    // With the pasteboard signalling, the unwatchable Downloads folder is next due, just over 7 s
    // away at 7001 ms.
    EXPECT_EQ(quiet->nextTickDelayMs(), 7001); // the Downloads folder
}

TEST_F(StoreRoutine, NewDownloadsAndCopiesArriveWithoutATick)
{
    everythingSignals();
    const auto store = makeStore();
    settle(*store);
    store->setClipboardEnabled(true);

    home.write("Downloads/new.zip", "x");
    // No tick() is called. The folder watch alone must bring the new file within 5 s of event-loop
    // time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->downloadsListing().downloads().size() == 1; }, 5000));
    EXPECT_EQ(store->downloadsListing().downloads().first().name, "new.zip");

    fakes.pasteboard->copyText("copied");
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->clipboardItems() == QStringList{"copied"}; }, 5000));
}

TEST_F(StoreRoutine, ACalendarChangeIsReadAndOnlyTheNewestReadIsShown)
{
    fakes.calendarStore->watchable = true;
    // Reads are held back as callables, so the test decides when, and in what order, they
    // complete.
    fakes.calendarStore->deferReads = true;
    const QDateTime start = fakes.clock->now();
    fakes.calendarStore->stored = {{QStringLiteral("old"), QStringLiteral("Old"), start, start.addSecs(60), false, {}}};
    const auto store = makeStore();
    EXPECT_TRUE(store->isReading());
    // Creating the store starts one calendar read.
    ASSERT_EQ(fakes.calendarStore->deferredReads.size(), 1u);

    fakes.calendarStore->stored = {{QStringLiteral("new"), QStringLiteral("New"), start, start.addSecs(60), false, {}}};
    // The announced change starts a second read, while the first is still pending.
    fakes.calendarStore->announceChange();
    ASSERT_EQ(fakes.calendarStore->deferredReads.size(), 2u);
    QSignalSpy events(&store->calendar(), &CalendarFeed::calendarEventsChanged);

    // The newer read lands first; the older one, late, changes nothing.
    fakes.calendarStore->deferredReads[1]();
    // The older read completes last and is dropped, so only the newer result is shown, announced
    // once.
    fakes.calendarStore->deferredReads[0]();
    EXPECT_EQ(events.count(), 1);
    EXPECT_FALSE(store->isReading());
    EXPECT_EQ(mapped(store->calendar().calendarEvents(), &VelkEvent::name), QStringList{"New"});
}
