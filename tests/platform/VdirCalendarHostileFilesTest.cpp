/*
 * Tests the vdir calendar store against files that are laid out unusually, broken, very large, or
 * written to make recurrence expansion expensive. Each test writes or installs files into a Vdir
 * fixture and reads a window with store.events, usually comparing results through startsOf as
 * identifier, UTC start and title. The cases cover component layouts a per-component reader must
 * handle, a large file that keeps only the window's events, malformed and blocking files,
 * recurrence rules that can never match, a cap on occurrences per read, and a read of five
 * thousand small files.
 */
#include "platform/VdirFixture.h"
#include "platform/linux/calendar/Recurrence.h"
#include "support/Mapped.h"
#include "support/ScopedTimeZone.h"

#include <libical/ical.h>
#include <sys/stat.h>

// Files laid out in every way a calendar program may write them, broken ones, huge ones
// and rules written to make a reader spin.

using namespace vdir_test;

namespace {

// A zone only the file defines, three hours east of UTC.
QByteArray testZone(const QByteArray& offset = "+0300")
{
    // Uses one offset for both sides of a single STANDARD block, so the zone has no
    // daylight-saving changes and every time reads with that offset.
    return "BEGIN:VTIMEZONE\r\nTZID:Velk Test Zone\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:" +
           offset + "\r\nTZOFFSETTO:" + offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// Builds an hour-long event at 12:00 in the test zone, titled with its UID; with the default +0300
// it starts at 09:00 UTC.
QByteArray zonedEvent(const QByteArray& uid, const QByteArray& day = "20261216")
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART;TZID=Velk Test Zone:" + day +
           "T120000\r\nDTEND;TZID=Velk Test Zone:" + day + "T130000\r\nSUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
}

// Renders each event as identifier, UTC start in ISO form and title, with - for an absent title,
// so whole results compare as one string list.
QStringList startsOf(const QList<CalendarEvent>& events)
{
    return mapped(events, [](const CalendarEvent& e) {
        return identifierOf(e) + " " + e.start.toUTC().toString(Qt::ISODate) + " " + e.title.value_or("-");
    });
}

} // namespace

// Files are read a component at a time; each case is a way a file's components may be
// laid out that a whole-file parse would read, and must read the same.
TEST(VdirCalendarStore, ComponentsAreFoundHoweverTheFileLaysThemOut)
{
    ScopedTimeZone zone("UTC");
    // About 200 KiB of description text folded after every 70 bytes with CRLF and a space, so one
    // event spans far more text than its neighbours and its continuation lines must be joined.
    const QByteArray longText =
        "DESCRIPTION:" + QByteArray(200 * 1024, 'd').replace(QByteArray(70, 'd'), QByteArray(70, 'd') + "\r\n ");
    const struct {
        const char* name;
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"zone defined after the event that names it",
         "BEGIN:VCALENDAR\r\n" + zonedEvent("late") + testZone() + "END:VCALENDAR\r\n",
         {"c/late 2026-12-16T09:00:00Z late"}},
        {"each VCALENDAR with its own zone of the same name",
         "BEGIN:VCALENDAR\r\n" + testZone() + zonedEvent("east3") + "END:VCALENDAR\r\nBEGIN:VCALENDAR\r\n" +
             testZone("+0500") + zonedEvent("east5") + "END:VCALENDAR\r\n",
         {"c/east3 2026-12-16T09:00:00Z east3", "c/east5 2026-12-16T07:00:00Z east5"}},
        {"folded and lower-case BEGIN and END lines, an alarm inside",
         "BEGIN:VCALENDAR\r\nBEGIN:VEV\r\n ENT\r\nUID:folded\r\nDTSTART:20261215T100000Z\r\nSUMMARY:fol\r\n ded\r\n"
         "begin:valarm\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nSUMMARY:alarm\r\nend:valarm\r\nEN\r\n D:VEVENT\r\n"
         "begin:vevent\r\nUID:lower\r\nDTSTART:20261217T100000Z\r\nSUMMARY:lower\r\nend:vevent\r\nEND:VCALENDAR\r\n",
         {"c/folded 2026-12-15T10:00:00Z folded", "c/lower 2026-12-17T10:00:00Z lower"}},
        {"byte-order mark, bare line feeds, an event larger than a read",
         "\xEF\xBB\xBF"
         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:big\nDTSTART:20261215T100000Z\n" +
             longText + "\r\nSUMMARY:big\nEND:VEVENT\nEND:VCALENDAR\n",
         {"c/big 2026-12-15T10:00:00Z big"}},
        {"events standing alone, without a calendar around them",
         testZone() + zonedEvent("alone") + "BEGIN:VEVENT\r\nUID:utc\r\nDTSTART:20261218T080000Z\r\nEND:VEVENT\r\n",
         {"c/alone 2026-12-16T09:00:00Z alone", "c/utc 2026-12-18T08:00:00Z -"}},
    };
    // A fresh Vdir per case, so no case sees another's file; the file sits in calendar c, which
    // gives the c/ prefix.
    for (const auto& c : cases) {
        Vdir vdir;
        vdir.write(QStringLiteral("c/file.ics"), c.file);
        EXPECT_EQ(startsOf(vdir.store.events(local(2026, 12, 14), local(2026, 12, 21))), c.expected) << c.name;
    }
}

// A file too large to keep keeps only the window's single events, yet reads exactly as
// the same events in a small file: an overriding occurrence outside the window still
// takes its slot out of the series.
TEST(VdirCalendarStoreReading, ALargeFileReadsLikeTheSameEventsInASmallOne)
{
    ScopedTimeZone zone("Europe/Berlin");
    const QByteArray events =
        zonedEvent("single") + zonedEvent("earlier", "20261201") +
        "BEGIN:VEVENT\r\nUID:daily\r\nDTSTART;TZID=Velk Test Zone:20261201T100000\r\nDTEND;TZID=Velk Test Zone:"
        "20261201T110000\r\nRRULE:FREQ=DAILY;COUNT=40\r\nEXDATE;TZID=Velk Test Zone:20261218T100000\r\n"
        "SUMMARY:daily\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:daily\r\nRECURRENCE-ID;TZID=Velk Test Zone:20261216T100000\r\n"
        "DTSTART:20261130T090000Z\r\nDTEND:20261130T100000Z\r\nSUMMARY:moved away\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:daily\r\nRECURRENCE-ID;TZID=Velk Test Zone:20261203T100000\r\n"
        "DTSTART:20261215T170000Z\r\nDTEND:20261215T180000Z\r\nSUMMARY:moved in\r\nEND:VEVENT\r\n"
        // Events whose span reaches into a window from far away, or only just.
        "BEGIN:VEVENT\r\nUID:month\r\nDTSTART;VALUE=DATE:20261101\r\nDTEND;VALUE=DATE:20261231\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:day\r\ndtstart;value=date:20261220\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:night\r\nDTSTART:20261213T230000\r\nDTEND:20261214T003000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:weeks\r\nDTSTART;TZID=Velk Test Zone:20261110T120000\r\nDTEND;TZID=Velk Test "
        "Zone:20261214T020000\r\nEND:VEVENT\r\n";
    // Filler events lie far outside every window and push the file just past kKeptFileBytes, so
    // large is a file too large to keep while small holds exactly the same events.
    QByteArray filler;
    for (int i = 0; filler.size() <= VdirCalendarStore::kKeptFileBytes; ++i)
        filler += "BEGIN:VEVENT\r\nUID:filler" + QByteArray::number(i) +
                  "\r\nDTSTART:20000101T090000Z\r\nDTEND:20000101T100000Z\r\nSUMMARY:filler\r\nEND:VEVENT\r\n";
    Vdir small, large;
    // The zone block comes after all events in both files, so the zone must resolve even after a
    // long run of components that name it.
    small.write("c/file.ics", "BEGIN:VCALENDAR\r\n" + events + testZone() + "END:VCALENDAR\r\n");
    large.write("c/file.ics", "BEGIN:VCALENDAR\r\n" + filler + events + testZone() + "END:VCALENDAR\r\n");

    // Two windows: the week holding the moved-in occurrence and the week starting with the series'
    // first day. Each large read is done twice to show the second read returns the same list.
    for (const auto& [from, to] :
         {std::pair{local(2026, 12, 14), local(2026, 12, 21)}, std::pair{local(2026, 11, 30), local(2026, 12, 7)}}) {
        const QStringList expected = startsOf(small.store.events(from, to));
        EXPECT_EQ(startsOf(large.store.events(from, to)), expected);
        EXPECT_EQ(startsOf(large.store.events(from, to)), expected) << "read again";
    }
    const QStringList week = startsOf(large.store.events(local(2026, 12, 14), local(2026, 12, 21)));
    // The all-day month event starts at local midnight, which is 23:00 UTC in Berlin winter time,
    // and still reaches into the week.
    EXPECT_TRUE(week.contains("c/month 2026-10-31T23:00:00Z -"));
    // The floating night event reads as Berlin local time: 23:00 local is 22:00 UTC, and its 00:30
    // end lies half an hour past the window start.
    EXPECT_TRUE(week.contains("c/night 2026-12-13T22:00:00Z -"));
    // The occurrence moved into this week appears with its own time and title, although the slot
    // it overrides lies outside the window.
    EXPECT_TRUE(week.contains("c/daily 2026-12-15T17:00:00Z moved in"));
    // Both the slot whose override moved out of the window and the EXDATE slot are gone; 10:00 at
    // +0300 is 07:00 UTC.
    EXPECT_FALSE(week.contains("c/daily 2026-12-16T07:00:00Z daily"));
    EXPECT_FALSE(week.contains("c/daily 2026-12-18T07:00:00Z daily"));
    // An untouched day of the series still comes at 07:00 UTC.
    EXPECT_TRUE(week.contains("c/daily 2026-12-17T07:00:00Z daily"));
}

TEST(VdirCalendarStore, BrokenAndEndlessFilesNeitherCrashNorHang)
{
    ScopedTimeZone zone("UTC");
    Vdir vdir;
    vdir.install(QStringLiteral("bad"), {"malformed.ics", "endless.ics", "not-icalendar.ics", "empty.ics"});
    vdir.install(QStringLiteral("good"), {"standup-new-york.ics"});
    // Twenty bytes including NULs and bytes that are not UTF-8 before a BEGIN line; the explicit
    // length keeps the embedded NULs in the array.
    vdir.write(QStringLiteral("bad/binary.ics"), QByteArray("\0\xff\xfe BEGIN:VCALENDAR\0", 20));
    // Opening a pipe for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(vdir.root + "/bad/pipe.ics").constData(), 0600), 0);
    const QDateTime start = local(2026, 12, 14), end = local(2026, 12, 21);

    const auto events = vdir.store.events(start, end);
    // A good calendar next to the bad one still reads.
    EXPECT_TRUE(find(events, "good/standup-1"));
    // The events identified broken-1 and no-start-1 in the bad calendar produce nothing.
    EXPECT_FALSE(find(events, "bad/broken-1"));
    EXPECT_FALSE(find(events, "bad/no-start-1"));
    // Every returned event must overlap the window, and the endless series must still yield at
    // least one occurrence rather than being dropped.
    int ticks = 0;
    for (const CalendarEvent& e : events) {
        EXPECT_TRUE(e.start < end && e.end > start) << e.identifier->toStdString();
        ticks += e.identifier == "bad/every-second";
    }
    EXPECT_GT(ticks, 0);
}

// Rules whose filters no date can meet are known as such without a search; rules that
// match seldom or only in some periods are not.
TEST(VdirCalendarStore, RulesThatCanNeverMatchAreToldFromRareOnes)
{
    const struct {
        const char* rule;
        bool never;
    } cases[] = {
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", true},  {"FREQ=YEARLY;BYMONTH=4,6;BYMONTHDAY=31,-31", true},
        {"FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO", true},    {"FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=3", true},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", false}, {"FREQ=YEARLY;BYMONTH=2,3;BYMONTHDAY=30", false},
        {"FREQ=MONTHLY;BYMONTHDAY=31", false},          {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1", false},
        {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=5", false},    {"FREQ=MONTHLY;BYDAY=MO;BYHOUR=9,17;BYSETPOS=10", false},
        {"FREQ=YEARLY;BYDAY=FR;BYSETPOS=53", false},    {"FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=2", false},
        {"FREQ=YEARLY;BYYEARDAY=366", false},
    };
    // Rules are parsed by libical and passed straight to neverMatches, with no file or store
    // involved. February 30, the 31st in April or June, a 40th Monday in a month and a third pick
    // from two days a week cannot exist. February 29 exists in leap years, the 31st in some
    // months, a fifth Monday in some months, a 53rd Friday in some years and day 366 in leap
    // years.
    for (const auto& c : cases) {
        const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rule);
        EXPECT_EQ(platform::linux_::calendar::neverMatches(rule), c.never) << c.rule;
    }
}

// One read does a bounded amount of work, whatever the files hold: a hostile file
// gets a share of it, and every ordinary event still comes back.
TEST(VdirCalendarStore, HostileRulesGetABoundedShareAndOrdinaryEventsStillCome)
{
    ScopedTimeZone zone("Europe/Berlin");
    Vdir vdir;
    QByteArray hostile = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const auto addEvent = [&](const QByteArray& uid, const QByteArray& rules) {
        // Every event starts at the same midnight and lasts one second, so only its recurrence
        // rule decides whether it reaches the week.
        hostile += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20260101T000000Z\r\nDTEND:20260101T000001Z\r\n" + rules +
                   "SUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
    };
    // A hundred secondly series would each give every second of the week, 604800 occurrences
    // apiece, far beyond what one read returns.
    for (int i = 0; i < 100; ++i)
        addEvent("tick-" + QByteArray::number(i), "RRULE:FREQ=SECONDLY\r\n");
    // Rules that never or seldom match, which a plain search would chase for centuries.
    for (const char* rule : {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29",
                             "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
                             "FREQ=DAILY;INTERVAL=7;BYDAY=TU", "FREQ=SECONDLY;BYHOUR=9;BYMINUTE=0;BYSECOND=0",
                             "FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"})
        addEvent(QByteArray("rare-") + rule, QByteArray("RRULE:") + rule + "\r\n");
    QByteArray manyRules;
    // A thousand RRULE lines in one event, each secondly with its own interval, so one component
    // multiplies the work.
    for (int i = 0; i < 1000; ++i)
        manyRules += "RRULE:FREQ=SECONDLY;INTERVAL=" + QByteArray::number(i + 1) + "\r\n";
    addEvent("many-rules", manyRules);
    hostile += "END:VCALENDAR\r\n";
    // Written where path order puts it between the ordinary calendars.
    vdir.write(QStringLiteral("b-hostile/ticks.ics"), hostile);
    vdir.install(QStringLiteral("a-home"), {"allday-first-day.ics", "overnight.ics"});
    vdir.install(QStringLiteral("c-work"), {"standup-new-york.ics", "weekly-exdate.ics", "dst-weekly.ics"});

    const QDateTime start = local(2026, 12, 14), end = local(2026, 12, 21);
    // Two reads, so the cap and the ordinary results must hold on a repeated read too.
    for (int read = 0; read < 2; ++read) {
        const auto events = vdir.store.events(start, end);
        // The cap bounds the whole read, hostile occurrences included.
        EXPECT_LE(events.size(), VdirCalendarStore::kReadOccurrences);
        QStringList ordinary;
        int ticks = 0;
        for (const CalendarEvent& e : events) {
            EXPECT_TRUE(e.start < end && e.end > start);
            if (e.identifier->startsWith("b-hostile/"))
                ticks += e.identifier->startsWith("b-hostile/tick-");
            else
                ordinary << *e.identifier;
        }
        // The ordinary events from the calendars before and after the hostile one all appear, in
        // this order; dst-weekly occurs twice in this window.
        EXPECT_EQ(ordinary, (QStringList{"a-home/allday-first", "a-home/overnight-1", "c-work/dst-weekly",
                                         "c-work/dst-weekly", "c-work/standup-1", "c-work/weekly-1"}));
        // The hostile file still gets part of the budget rather than being shut out.
        EXPECT_GT(ticks, 0);
    }
}

TEST(VdirCalendarStore, FiveThousandEventsInOneWeek)
{
    ScopedTimeZone zone("UTC");
    Vdir vdir;
    // Five thousand files, one event each, two minutes apart from the week's first midnight; the
    // last starts 599880 seconds later, about 6 days 22.6 hours, so every event falls in the week.
    for (int i = 0; i < 5000; ++i) {
        const QByteArray t = QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC)
                                 .addSecs(i * 120)
                                 .toString("yyyyMMddTHHmmssZ")
                                 .toLatin1();
        vdir.write(QStringLiteral("busy/%1.ics").arg(i), event("e" + QByteArray::number(i), ":" + t, ":" + t));
    }
    EXPECT_EQ(vdir.store.events(local(2026, 12, 14), local(2026, 12, 21)).size(), 5000);
    // Read twice, so a repeated read over many files returns the full count as well.
    EXPECT_EQ(vdir.store.events(local(2026, 12, 14), local(2026, 12, 21)).size(), 5000);
}
