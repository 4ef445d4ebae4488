/*
 * Checks the day arithmetic the calendar tab relies on, in a pinned local zone so that
 * daylight-saving changes fall on known days. Events are built with local() and event() and
 * compared by id through ids(), so each expectation is an ordered list. The cases cover which
 * events a day takes and in what order, seven-day strips and day steps across clock changes, times
 * that the clock skips or repeats, and count and date texts placed into translated formats.
 */
#include "tabs/VelkCalendarDays.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

// Hour and minute default to zero, so local(y, m, d) is the local midnight that starts that day;
// the tests use it to name a day.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

VelkEvent event(const QString& id, const QDateTime& start, const QDateTime& end)
{
    // The id fills both of the first two fields, so ids() can read the result back; the remaining
    // fields keep fixed values.
    return {id, id, start, end, false, {}};
}

QStringList ids(const QList<VelkEvent>& events)
{
    QStringList out;
    for (const VelkEvent& e : events)
        out << e.id;
    return out;
}

} // namespace

TEST(VelkCalendarDays, ADayTakesTheEventsThatOverlapItInStartOrder)
{
    ScopedTimeZone zone("Europe/Berlin");
    // As the calendar store hands them over: fixed offsets, sorted by the store but not by day.
    const auto fixed = [](const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()); };
    const QList<VelkEvent> events{
        event("late", fixed(local(2024, 6, 10, 18)), fixed(local(2024, 6, 10, 19))),
        event("overnight", fixed(local(2024, 6, 9, 23)), fixed(local(2024, 6, 10, 1))),
        event("to-midnight", fixed(local(2024, 6, 9, 22)), fixed(local(2024, 6, 10))),
        event("zero-at-midnight", fixed(local(2024, 6, 10)), fixed(local(2024, 6, 10))),
        event("same-a", fixed(local(2024, 6, 10, 9)), fixed(local(2024, 6, 10, 10))),
        event("same-b", fixed(local(2024, 6, 10, 9)), fixed(local(2024, 6, 10, 9, 30))),
        event("backwards", fixed(local(2024, 6, 10, 12)), fixed(local(2024, 6, 10, 11))),
        event("invalid", QDateTime(), QDateTime()),
    };
    // The day comes from the date of the given moment, not its 15:00 time. On the Sunday only the
    // two evening events show, sorted by start (22:00 before 23:00) although listed the other way
    // round. An end at exactly midnight does not reach the next day, and the zero-length event at
    // that midnight appears on neither day.
    EXPECT_EQ(ids(VelkCalendarDays::eventsOn(events, local(2024, 6, 9, 15))),
              (QStringList{"to-midnight", "overnight"}));
    // On the Monday the 23:00 overnight event leads, the two 09:00 starts keep their input order,
    // the event that ends before it starts still counts, and the invalid one is left out.
    EXPECT_EQ(ids(VelkCalendarDays::eventsOn(events, local(2024, 6, 10))),
              (QStringList{"overnight", "same-a", "same-b", "backwards", "late"}));
    EXPECT_TRUE(VelkCalendarDays::eventsOn(events, QDateTime()).isEmpty());
    // anyEventOn must agree with eventsOn on days with events and on days with none.
    for (int day = 8; day <= 11; ++day)
        EXPECT_EQ(VelkCalendarDays::anyEventOn(events, local(2024, 6, day)),
                  !VelkCalendarDays::eventsOn(events, local(2024, 6, day)).isEmpty());
}

TEST(VelkCalendarDays, DaysAreCalendarDaysAcrossDaylightSavingChanges)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The clocks go forward on Sunday 29 March 2026 and back on Sunday 25 October 2026.
    const QList<QDateTime> spring = VelkCalendarDays::weekDays(local(2026, 3, 26, 15, 30));
    ASSERT_EQ(spring.size(), 7);
    for (int i = 0; i < 7; ++i) {
        // From a Thursday at 15:30, each entry is a local midnight on the next consecutive date.
        EXPECT_EQ(spring[i].toLocalTime().date(), QDate(2026, 3, 26).addDays(i));
        EXPECT_EQ(spring[i].toLocalTime().time(), QTime(0, 0));
    }
    // Entries 3 and 4 span the spring-forward night, so that day lasts 23 × 3600 = 82800 seconds;
    // the autumn day below lasts 25 × 3600 = 90000.
    EXPECT_EQ(spring[3].secsTo(spring[4]), 23 * 3600);
    EXPECT_EQ(VelkCalendarDays::addingDays(local(2026, 10, 25), 1).toSecsSinceEpoch() -
                  local(2026, 10, 25).toSecsSinceEpoch(),
              25 * 3600);
}

TEST(VelkCalendarDays, ATimeOfDayThatTheClocksSkipMovesToTheNextExistingOne)
{
    ScopedTimeZone zone("Europe/Berlin");
    const struct {
        QDate day;
        int hour, minute;
        QString expected; // ISO with offset
    } rows[] = {
        {QDate(2024, 6, 10), 12, 30, "2024-06-10T12:30:00+02:00"},
        {QDate(2026, 3, 29), 2, 30, "2026-03-29T03:00:00+02:00"}, // skipped: the change itself
        {QDate(2026, 3, 29), 1, 59, "2026-03-29T01:59:00+01:00"},
        {QDate(2026, 10, 25), 2, 30, "2026-10-25T02:30:00+02:00"}, // repeated: the first
        {QDate(2026, 10, 25), 3, 0, "2026-10-25T03:00:00+01:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        // at() places the hour and minute on the given day; the offset in each expected text shows
        // which side of a change the result lands on.
        const QDateTime moment = VelkCalendarDays::at(row.day.startOfDay(), row.hour, row.minute);
        // Converting to a fixed offset makes the ISO text carry the offset, as in +02:00.
        EXPECT_EQ(moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate), row.expected);
    }
    // Hour 24 is out of range, and an invalid day gives an invalid result too.
    EXPECT_FALSE(VelkCalendarDays::at(local(2024, 6, 10), 24, 0).isValid());
    EXPECT_FALSE(VelkCalendarDays::at(QDateTime(), 9, 0).isValid());
}

TEST(VelkCalendarDays, CountFormatsPutTheNumberAndTheWordWhereTheLanguageWantsThem)
{
    const struct {
        QString format;
        qint64 count;
        QString word;
        QString locale;
        QString expected;
    } rows[] = {
        {"%lld %@", 2, "events", "en", "2 events"},
        {"%lld %@", 12000, "events", "en", "12000 events"},
        {"%2$@ : %1$lld", 1, "événement", "fr", "événement : 1"},
        {"%lld %@", 3, "أحداث", "ar", "٣ أحداث"},
        {"%lld 个%@", 5, "活动", "zh_Hans", "5 个活动"},
        {"%@ %lld", 1, "%lld", "en", "%lld 1"}, // a word holding a token stays as it is
    };
    // Positional tokens such as %2$@ let a language put the word first, and the locale decides
    // which digits the number uses.
    for (const auto& row : rows)
        EXPECT_EQ(VelkCalendarDays::countText(row.format, row.count, row.word, QLocale(row.locale)), row.expected);
    // withText puts the given text where %@ stands.
    EXPECT_EQ(VelkCalendarDays::withText("New event for %@", "Jun 10, 2024"), "New event for Jun 10, 2024");
}
