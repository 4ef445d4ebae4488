/*
 * Tests CalendarFeed inside a store built by StoreFixture, with a fake calendar store and clock,
 * in a pinned time zone. The cases cover how each authorization status sets permission, events and
 * message, and how records and their ids are built and sorted. They also cover the seven-day
 * window, when reads happen, event creation, and access requests answered through posted
 * main-thread work. Tests that read events set the fake clock so the stored occurrences fall
 * inside the week being read.
 */
#include "store/CalendarFeed.h"
#include "store/StoreFixture.h"
#include "support/Mapped.h"
#include "support/ScopedTimeZone.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>

using platform::CalendarAuthorization;
using platform::CalendarEvent;

namespace {

// Shown for statuses 0, 4 and 7 in the table below, and while access is not yet determined.
const QString kConnect = QStringLiteral("Connect your Mac calendar to view and create events.");
// Shown for statuses 1 and 2, and after a refused request.
const QString kTurnedOff =
    QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.");

// Builds a wall-clock time in whatever zone the active ScopedTimeZone has set.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// A fake occurrence lasting 30 minutes (1800 s) with the title "Meeting" by default. Passing
// nullopt for the id or the title tests how missing values are handled.
CalendarEvent occurrence(std::optional<QString> id, const QDateTime& start,
                         std::optional<QString> title = QStringLiteral("Meeting"),
                         std::optional<QString> location = std::nullopt)
{
    return CalendarEvent{std::move(id), std::move(title), start, start.addSecs(1800), false, std::move(location)};
}

// Runs what was posted to the main thread, including what that posts in turn.
void drainMainQueue()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Each test gets the fake calendar store and the Europe/Berlin zone, so local midnights and the
// daylight-saving shifts in the week test are fixed.
class StoreCalendar : public StoreFixture {
protected:
    FakeCalendarStore& calendar() { return *fakes.calendarStore; }
    ScopedTimeZone zone{"Europe/Berlin"};
};

} // namespace

// Status 3 is the only one that grants access. Row 3 leaves every value unchanged, yet all three
// signals still fire, so a refresh emits them each time and always in the order permission,
// events, message.
TEST_F(StoreCalendar, EachStatusPublishesItsRowOfTheTable)
{
    const struct {
        int status;
        bool permission;
        bool events;
        QString message;
    } rows[] = {
        {0, false, false, kConnect}, {1, false, false, kTurnedOff}, {2, false, false, kTurnedOff},
        {3, true, true, QString()},  {4, false, false, kConnect},   {7, false, false, kConnect},
    };
    // 09:00 on the 16th, so the event at 10:00 that day lies in the week read.
    fakes.clock->set(local(2026, 12, 16, 9).toUTC());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        calendar().status = CalendarAuthorization::fullAccess;
        // Each pass first builds a store with full access and one event, so every row starts from
        // a filled feed.
        calendar().stored = {occurrence("a", local(2026, 12, 16, 10))};
        const auto store = makeStore();
        ASSERT_EQ(store->calendar().calendarEvents().size(), 1);

        calendar().status = CalendarAuthorization(row.status);
        QStringList writes;
        QObject::connect(&store->calendar(), &CalendarFeed::calendarPermissionChanged, [&] { writes << "permission"; });
        QObject::connect(&store->calendar(), &CalendarFeed::calendarEventsChanged, [&] { writes << "events"; });
        QObject::connect(&store->calendar(), &CalendarFeed::calendarMessageChanged, [&] { writes << "message"; });
        store->calendar().refreshCalendar();

        EXPECT_EQ(writes, (QStringList{"permission", "events", "message"}));
        EXPECT_EQ(store->calendar().calendarPermission(), row.permission);
        EXPECT_EQ(store->calendar().calendarEvents().isEmpty(), !row.events);
        EXPECT_EQ(store->calendar().calendarMessage(), row.message);
    }
}

// With access and no events in the week, the message becomes empty rather than staying on the
// connect text.
TEST_F(StoreCalendar, FullAccessWithAnEmptyWeekClearsTheMessage)
{
    calendar().status = CalendarAuthorization::notDetermined;
    const auto store = makeStore();
    EXPECT_EQ(store->calendar().calendarMessage(), kConnect);
    calendar().status = CalendarAuthorization::fullAccess;
    store->calendar().refreshCalendar();
    EXPECT_TRUE(store->calendar().calendarPermission());
    EXPECT_TRUE(store->calendar().calendarEvents().isEmpty());
    EXPECT_EQ(store->calendar().calendarMessage(), QString());
}

// Each id joins the event identifier and the start in seconds since the epoch. The sort by start
// is stable: tie-1 and tie-2, both at 42.5 s, keep their stored order. The two "series"
// occurrences differ only in their start.
TEST_F(StoreCalendar, RecordsCarryIdentifierAndStartSortedStably)
{
    // UTC here makes the week start at the epoch, so all six starts, up to 6 days in, are read.
    ScopedTimeZone utc("UTC");
    fakes.clock->set(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    calendar().stored = {
        occurrence("late", epoch.addSecs(6 * 86400)),
        occurrence("series", epoch.addSecs(86400 * 3)),
        occurrence("tie-1", epoch.addMSecs(42500), std::nullopt, QStringLiteral("Room 4")),
        occurrence("tie-2", epoch.addMSecs(42500), QString()),
        occurrence(std::nullopt, epoch.addSecs(42)),
        occurrence("series", epoch.addSecs(86400 * 4)),
    };

    const auto store = makeStore();
    const QList<VelkEvent>& events = store->calendar().calendarEvents();
    ASSERT_EQ(events.size(), 6);
    // The event without an identifier starts first, at 42 s, and gets a generated upper-case UUID
    // followed by -42.0.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-42\\.0$")
                    .match(events[0].id)
                    .hasMatch())
        << events[0].id.toStdString();
    EXPECT_EQ(mapped(events, &VelkEvent::id).mid(1),
              (QStringList{"tie-1-42.5", "tie-2-42.5", "series-259200.0", "series-345600.0", "late-518400.0"}));
    // A missing title becomes "Untitled event" while the location still carries through.
    EXPECT_EQ(events[1].name, "Untitled event");
    EXPECT_EQ(events[1].location, "Room 4");
    EXPECT_EQ(events[2].name, QString()); // an empty title stays empty
    // A missing location reads as an empty string.
    EXPECT_EQ(events[2].location, QString());
    EXPECT_EQ(events[0].start, epoch.addSecs(42));
    EXPECT_EQ(events[0].end, epoch.addSecs(42 + 1800));
}

// Seconds are written in the shortest form that still has a fraction. -1500 ms gives -1.5, so the
// id reads x--1.5; whole seconds gain .0, and 123 ms gives .123.
TEST_F(StoreCalendar, StartsAreWrittenAsShortestDecimalsWithAFraction)
{
    ScopedTimeZone utc("UTC");
    const struct {
        qint64 msecs;
        const char* text;
    } cases[] = {
        {-1500, "x--1.5"}, {0, "x-0.0"}, {1797411600123, "x-1797411600.123"}, {1797411600000, "x-1797411600.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(c.msecs, Qt::UTC);
        fakes.clock->set(start);
        calendar().stored = {occurrence("x", start)};
        const auto store = makeStore();
        ASSERT_EQ(store->calendar().calendarEvents().size(), 1);
        EXPECT_EQ(store->calendar().calendarEvents()[0].id, c.text);
    }
}

// Any time in a day moves the visible start to that day's local midnight and reads seven calendar
// days. Across the spring change that span is 167 hours and across the autumn change 169. Each set
// makes exactly one query and emits one signal.
TEST_F(StoreCalendar, TheWeekRunsSevenCalendarDaysFromTheStartOfTheDay)
{
    const auto store = makeStore();
    QSignalSpy moved(&store->calendar(), &CalendarFeed::calendarVisibleStartChanged);
    const struct {
        QDateTime date;
        QDateTime start;
        qint64 hours;
    } cases[] = {
        {local(2026, 12, 16, 15, 30), local(2026, 12, 16), 168},
        {local(2026, 3, 23, 15, 30), local(2026, 3, 23), 167},   // clocks go forward on the 29th
        {local(2026, 10, 19, 23, 59), local(2026, 10, 19), 169}, // and back on the 25th
    };
    for (const auto& c : cases) {
        const int queries = calendar().queries.size();
        store->calendar().setCalendarVisibleStart(c.date);
        EXPECT_EQ(store->calendar().calendarVisibleStart(), c.start);
        ASSERT_EQ(calendar().queries.size(), queries + 1);
        EXPECT_EQ(calendar().queries.last().first, c.start);
        EXPECT_EQ(calendar().queries.last().first.secsTo(calendar().queries.last().second), c.hours * 3600);
    }
    EXPECT_EQ(moved.count(), 3);
}

// The store reads once when built, then again 30 s later on refresh. A tick 59 s after the refresh
// does not read; one 61 s after does, so the minute counts from the latest read, not from the
// first.
TEST_F(StoreCalendar, AnyReadRestartsTheMinuteBeforeTheTickReadsAgain)
{
    const auto store = makeStore();
    ASSERT_EQ(calendar().queries.size(), 1);
    fakes.clock->advance(30);
    store->calendar().refreshCalendar();
    fakes.clock->advance(59);
    store->tick();
    EXPECT_EQ(calendar().queries.size(), 2);
    fakes.clock->advance(2);
    store->tick();
    EXPECT_EQ(calendar().queries.size(), 3);
}

// The checks run in order: access as of the last read, then a non-blank title, then a writable
// default calendar, then the save. Each failure returns false, sets its own message and reads
// nothing.
TEST_F(StoreCalendar, CreatingAnEventChecksInOrderAndReportsEachFailure)
{
    const QDateTime start = fakes.clock->now().toLocalTime();
    const struct {
        const char* name;
        CalendarAuthorization statusAtRead;
        QString title;
        std::optional<QString> defaultCalendar;
        std::optional<QString> saveError;
        QString message;
    } cases[] = {
        {"no access at the last read", CalendarAuthorization::denied, "Lunch", "default", std::nullopt,
         "Allow calendar access before creating an event."},
        {"blank title", CalendarAuthorization::fullAccess, " \t\n ", "default", std::nullopt,
         "Please enter an event title."},
        {"no calendar", CalendarAuthorization::fullAccess, "Lunch", std::nullopt, std::nullopt,
         "No writable calendar is available on this Mac."},
        {"save fails", CalendarAuthorization::fullAccess, "Lunch", "default", QStringLiteral("No space left on device"),
         "Couldn't save the event: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calendar().status = c.statusAtRead;
        calendar().saved.clear();
        const auto store = makeStore();
        // Access is granted only after the store's read, so the first case shows that the check
        // uses the status from the last read, not the live one.
        calendar().status = CalendarAuthorization::fullAccess; // granted since, but not read yet
        calendar().defaultCalendar = c.defaultCalendar;
        calendar().saveError = c.saveError;
        const int queries = calendar().queries.size();

        EXPECT_FALSE(store->calendar().createCalendarEvent(c.title, start, 30));
        EXPECT_EQ(store->calendar().calendarMessage(), c.message);
        // Only the save-failure case gets as far as handing the event to the store.
        EXPECT_EQ(calendar().saved.size(), c.saveError ? 1 : 0);
        EXPECT_EQ(calendar().queries.size(), queries);
    }
}

// Lengths under 15 minutes are raised to 15, and calling without a length gives 60. The title is
// trimmed and saved to the default calendar, and a success clears the message.
TEST_F(StoreCalendar, ASavedEventLastsAtLeastAQuarterHourAndIsReadBack)
{
    const QDateTime start = fakes.clock->now().toLocalTime().addSecs(3600);
    const struct {
        std::optional<qint64> minutes;
        qint64 lasts;
    } cases[] = {{0, 15}, {10, 15}, {15, 15}, {60, 60}, {std::nullopt, 60}, {120, 120}};
    const auto store = makeStore();
    for (const auto& c : cases) {
        // A leftover message is set before each try, so clearing it on success can be seen.
        store->calendar().setCalendarMessage("stale");
        const bool saved = c.minutes ? store->calendar().createCalendarEvent("  Lunch \n", start, *c.minutes)
                                     : store->calendar().createCalendarEvent("  Lunch \n", start);
        ASSERT_TRUE(saved);
        const platform::NewCalendarEvent& event = calendar().saved.last();
        EXPECT_EQ(event.title, "Lunch");
        EXPECT_EQ(event.calendar, "default");
        EXPECT_EQ(event.start, start);
        EXPECT_EQ(event.start.secsTo(event.end), c.lasts * 60);
        EXPECT_EQ(store->calendar().calendarMessage(), QString());
        // The feed reads again after each save, so its event count follows the number saved.
        EXPECT_EQ(store->calendar().calendarEvents().size(), calendar().saved.size());
    }
}

// requestCalendar returns before asking for access. The request and its answer run as posted
// main-thread work, and once full access is granted the feed reads the events and clears the
// message.
TEST_F(StoreCalendar, AnAccessRequestAnswersOnTheMainThreadLater)
{
    calendar().status = CalendarAuthorization::notDetermined;
    const auto store = makeStore();
    calendar().statusAfterRequest = CalendarAuthorization::fullAccess;
    calendar().stored = {occurrence("a", fakes.clock->now().addSecs(3600))};

    store->calendar().requestCalendar();
    EXPECT_EQ(calendar().accessRequests, 0); // returns at once
    drainMainQueue();
    EXPECT_EQ(calendar().accessRequests, 1);
    EXPECT_TRUE(store->calendar().calendarPermission());
    EXPECT_EQ(store->calendar().calendarEvents().size(), 1);
    EXPECT_EQ(store->calendar().calendarMessage(), QString());
}

// When the request fails, its error becomes the message while permission and events stay as they
// were. A refused request with a denied status still reads, and ends with no permission, no events
// and the turned-off message.
TEST_F(StoreCalendar, ARefusedRequestStillReadsAndAFailedOneOnlyShowsItsError)
{
    calendar().stored = {occurrence("a", fakes.clock->now().addSecs(3600))};
    const auto store = makeStore();
    ASSERT_EQ(store->calendar().calendarEvents().size(), 1);

    calendar().accessError = QStringLiteral("The calendar service is not available.");
    store->calendar().requestCalendar();
    drainMainQueue();
    EXPECT_EQ(store->calendar().calendarMessage(), "The calendar service is not available.");
    EXPECT_TRUE(store->calendar().calendarPermission());
    EXPECT_EQ(store->calendar().calendarEvents().size(), 1);

    calendar().accessError.reset();
    calendar().grantAccess = false;
    calendar().statusAfterRequest = CalendarAuthorization::denied;
    store->calendar().requestCalendar();
    drainMainQueue();
    EXPECT_FALSE(store->calendar().calendarPermission());
    EXPECT_TRUE(store->calendar().calendarEvents().isEmpty());
    EXPECT_EQ(store->calendar().calendarMessage(), kTurnedOff);
}

// If the store goes before the posted request runs, the request is never made.
TEST_F(StoreCalendar, AnAnswerForAStoreThatIsGoneIsDropped)
{
    auto store = makeStore();
    store->calendar().requestCalendar();
    store.reset();
    drainMainQueue();
    EXPECT_EQ(calendar().accessRequests, 0);

    // An answer already on its way when the store goes: applied, it would read the
    // calendar again.
    store = makeStore();
    store->calendar().requestCalendar();
    // One pass runs the request and queues its answer, which then must not read once the store is
    // gone.
    QCoreApplication::processEvents(); // the request runs and its answer is queued
    ASSERT_EQ(calendar().accessRequests, 1);
    const qsizetype reads = calendar().queries.size();
    store.reset();
    drainMainQueue();
    EXPECT_EQ(calendar().queries.size(), reads);
}

// Opens the fake store's settings URL through the workspace without reading events. An empty
// settings URL opens nothing.
TEST_F(StoreCalendar, PermissionsOpenTheSettingsPlaceAndReadNothing)
{
    const auto store = makeStore();
    const int queries = calendar().queries.size();
    store->calendar().showCalendarPermissions();
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile("/calendars")});

    calendar().settingsUrl = QUrl();
    store->calendar().showCalendarPermissions();
    EXPECT_EQ(fakes.workspace->opened.size(), 1);
    EXPECT_EQ(calendar().queries.size(), queries);
}
