/*
 * Tests the ordinary behaviour of the vdir calendar store: which events of a window come back and
 * with what fields, recurrence expansion checked against libical stepping from the start,
 * daylight-saving and zone handling, files changed by other tools, identifiers, saving new events
 * as files, folder and disk failures, access requests, reads on a worker and change observation.
 * Each test builds a Vdir fixture, writes or installs .ics files into calendar folders under its
 * root and reads a window. Identifiers begin with the calendar folder; an event without a UID is
 * named by its file.
 */
#include "platform/VdirFixture.h"
#include "platform/linux/calendar/Recurrence.h"
#include "support/Mapped.h"
#include "support/ScopedTimeZone.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <csignal>
#include <libical/ical.h>
#include <sys/resource.h>

using platform::CalendarAuthorization;
using namespace vdir_test;

TEST(VdirCalendarStore, ReadsTheEventsOfEveryCalendarThatOverlapTheWeek)
{
    // Far from UTC, so that all-day events read as UTC midnight would spill into the week.
    ScopedTimeZone zone("America/Los_Angeles");
    Vdir vdir;
    vdir.install(QStringLiteral("home"),
                 {"allday-sunday-before.ics", "allday-first-day.ics", "allday-last-day.ics", "allday-next-week.ics",
                  "untitled.ics", "empty-title.ics", "overnight.ics", "not-icalendar.ics", "empty.ics"});
    vdir.install(QStringLiteral("work"), {"outlook-zone.ics", "standup-new-york.ics", "weekly-exdate.ics"});

    // A readable root reports full access.
    EXPECT_EQ(vdir.store.authorizationStatus(), CalendarAuthorization::fullAccess);
    const auto events = vdir.store.events(local(2026, 12, 14), local(2026, 12, 21));

    // Neither the not-iCalendar nor the empty file adds anything, and the all-day events of
    // neighbouring days stay out; read as UTC midnight, the next week's all-day event would begin
    // at 16:00 local the evening before, inside the week.
    EXPECT_EQ(mapped(events, identifierOf),
              (QStringList{"home/allday-first", "home/allday-last", "home/empty-title-1", "home/overnight-1",
                           "home/untitled-1", "work/outlook-1", "work/standup-1", "work/weekly-1"}));

    const CalendarEvent* standup = find(events, "work/standup-1");
    ASSERT_TRUE(standup);
    EXPECT_EQ(standup->title, "Stand-up");
    EXPECT_EQ(standup->location, "Room 4");
    // Times come back as instants, compared in UTC whatever zone the test sets.
    EXPECT_EQ(standup->start, utc(2026, 12, 16, 14, 0));
    EXPECT_EQ(standup->end, utc(2026, 12, 16, 14, 30));
    EXPECT_FALSE(standup->isAllDay);

    const CalendarEvent* first = find(events, "home/allday-first");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isAllDay);
    // An all-day event runs from local midnight to the next local midnight.
    EXPECT_EQ(first->start, local(2026, 12, 14));
    EXPECT_EQ(first->end, local(2026, 12, 15));
    const CalendarEvent* last = find(events, "home/allday-last");
    ASSERT_TRUE(last); // no DTEND: one day
    EXPECT_EQ(last->end, local(2026, 12, 21));

    const CalendarEvent* untitled = find(events, "home/untitled-1");
    ASSERT_TRUE(untitled);
    // A missing SUMMARY or LOCATION reads as nullopt and an empty one as an empty string; the two
    // stay distinct.
    EXPECT_EQ(untitled->title, std::nullopt);
    EXPECT_EQ(untitled->location, std::nullopt);
    const CalendarEvent* emptyTitle = find(events, "home/empty-title-1");
    ASSERT_TRUE(emptyTitle);
    EXPECT_EQ(emptyTitle->title, QString());
    EXPECT_EQ(emptyTitle->location, QString());

    // Began the evening before the week and still runs at its start; floating time is local.
    const CalendarEvent* overnight = find(events, "home/overnight-1");
    ASSERT_TRUE(overnight);
    EXPECT_EQ(overnight->start, local(2026, 12, 13, 22, 0));
    EXPECT_EQ(overnight->end, local(2026, 12, 14, 2, 0));

    const CalendarEvent* tokyo = find(events, "work/outlook-1");
    ASSERT_TRUE(tokyo); // a single event in a zone that only its file defines
    EXPECT_EQ(tokyo->start, utc(2026, 12, 17, 0, 0));
    EXPECT_EQ(tokyo->end, utc(2026, 12, 17, 1, 0));

    const CalendarEvent* review = find(events, "work/weekly-1");
    ASSERT_TRUE(review); // zone from the file's own VTIMEZONE
    EXPECT_EQ(review->start, utc(2026, 12, 16, 9, 0));
    EXPECT_EQ(review->end, utc(2026, 12, 16, 10, 0));
}

TEST(VdirCalendarStore, RepeatingEventsComeAsOccurrencesWithoutExcludedDates)
{
    ScopedTimeZone zone("Europe/Berlin");
    Vdir vdir;
    vdir.install(QStringLiteral("work"), {"weekly-exdate.ics"});

    const auto weeks = vdir.store.events(local(2026, 11, 30), local(2026, 12, 21));
    ASSERT_EQ(weeks.size(), 2); // 2 and 16 December; the 9th is excluded
    EXPECT_EQ(weeks[0].start, utc(2026, 12, 2, 9, 0));
    EXPECT_EQ(weeks[1].start, utc(2026, 12, 16, 9, 0));
    // Occurrences of one series share an identifier.
    EXPECT_EQ(weeks[0].identifier, weeks[1].identifier);

    // Years later, in summer time: still 10:00 on the wall clock.
    const auto summer = vdir.store.events(local(2031, 6, 2), local(2031, 6, 9));
    ASSERT_EQ(summer.size(), 1);
    // 10:00 CEST is 08:00 UTC, an hour earlier in UTC than the winter occurrences.
    EXPECT_EQ(summer[0].start, utc(2031, 6, 4, 8, 0));

    // An occurrence moved by an overriding component replaces its slot.
    vdir.write(QStringLiteral("work/moved.ics"),
               "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:moved\r\nDTSTART:20261202T100000Z\r\nDTEND:20261202T110000Z\r\n"
               "RRULE:FREQ=DAILY;COUNT=3\r\nRDATE:20261210T100000Z\r\nSUMMARY:Series\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:moved\r\nRECURRENCE-ID:20261203T100000Z\r\nDTSTART:20261203T150000Z\r\n"
               "DTEND:20261203T160000Z\r\nSUMMARY:Moved\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    QList<QDateTime> starts;
    for (const CalendarEvent& e : vdir.store.events(local(2026, 11, 30), local(2026, 12, 14)))
        if (e.identifier == "work/moved")
            starts << e.start;
    // Daily COUNT=3 plus one RDATE gives four slots; the override replaces the second slot with a
    // 15:00 start and comes after the series' own occurrences in the list.
    EXPECT_EQ(starts, (QList<QDateTime>{utc(2026, 12, 2, 10), utc(2026, 12, 4, 10), utc(2026, 12, 10, 10),
                                        utc(2026, 12, 3, 15)}));
}

// Skipping ahead to the window must find exactly what stepping from DTSTART finds.
// Rules finer than a day run in UTC: stepped through years of daylight-saving
// changes, libical's own wall-clock stepping drifts.
TEST(VdirCalendarStore, RecurrenceRulesMatchStepwiseExpansionFromTheirStart)
{
    ScopedTimeZone zone("Europe/Berlin");
    const struct {
        const char* rule;
        const char* zone;
    } cases[] = {
        {"FREQ=DAILY;INTERVAL=3", "Europe/Berlin"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", "Europe/Berlin"},
        {"FREQ=MONTHLY;BYDAY=3WE", "Europe/Berlin"},
        {"FREQ=MONTHLY;INTERVAL=5;BYDAY=3TU", "Europe/Berlin"},
        {"FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=16", "Europe/Berlin"},
        {"FREQ=DAILY;COUNT=2900", "Europe/Berlin"},
        {"FREQ=WEEKLY;UNTIL=20261217T000000Z", "Europe/Berlin"},
        {"FREQ=HOURLY;INTERVAL=7", "UTC"},
        {"FREQ=MINUTELY;INTERVAL=45", "UTC"},
        {"FREQ=HOURLY;INTERVAL=5;BYDAY=MO,WE", "UTC"},
        {"FREQ=DAILY;BYDAY=MO,WE,FR;BYHOUR=9,17", "Europe/Berlin"},
        {"FREQ=DAILY;INTERVAL=2;BYMONTHDAY=15,16,-13", "Europe/Berlin"},
        {"FREQ=DAILY;COUNT=830;BYDAY=TU,TH", "Europe/Berlin"},
        {"FREQ=DAILY;INTERVAL=3;COUNT=1935;BYHOUR=8,20", "Europe/Berlin"},
        {"FREQ=HOURLY;INTERVAL=3;BYMINUTE=0,30;BYDAY=TU", "UTC"},
        {"FREQ=MINUTELY;INTERVAL=700;BYDAY=WE;BYSECOND=0,30", "UTC"},
        {"FREQ=SECONDLY;INTERVAL=32400;BYMONTH=12;BYDAY=WE", "UTC"},
    };
    const QDateTime from = local(2026, 12, 14), to = local(2026, 12, 21);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Vdir vdir;
        vdir.write(QStringLiteral("c/e.ics"),
                   event("r", QByteArray(";TZID=") + c.zone + ":20190107T083000",
                         QByteArray(";TZID=") + c.zone + ":20190107T090000", QByteArray("RRULE:") + c.rule + "\r\n"));
        std::vector<std::string> got;
        for (const CalendarEvent& e : vdir.store.events(from, to))
            got.push_back(e.start.toUTC().toString(Qt::ISODate).toStdString());

        std::vector<std::string> expected;
        // Falls back to UTC when libical has no builtin zone by that name.
        icaltimezone* tz = icaltimezone_get_builtin_timezone(c.zone);
        if (!tz)
            tz = icaltimezone_get_utc_timezone();
        icaltimetype start = icaltime_from_string("20190107T083000");
        start.zone = tz;
        icalrecur_iterator* it = icalrecur_iterator_new(icalrecurrencetype_from_string(c.rule), start);
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
            // Each occurrence becomes an instant using the case's zone.
            const QDateTime s = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, tz), Qt::UTC);
            if (s >= to)
                break;
            // An occurrence counts when its 30-minute span, 1800 seconds, ends after the window
            // start, the same overlap the store's results satisfy.
            if (s.addSecs(1800) > from)
                expected.push_back(s.toString(Qt::ISODate).toStdString());
        }
        icalrecur_iterator_free(it);
        // Each rule must give something in the week, so two empty lists cannot pass as equal.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
    }
}

TEST(VdirCalendarStore, AWeekAcrossADaylightSavingChangeKeepsWallClockTimes)
{
    ScopedTimeZone zone("Europe/Berlin");
    Vdir vdir;
    vdir.install(QStringLiteral("home"),
                 {"dst-weekly.ics", "dst-late-sunday.ics", "dst-next-monday.ics", "dst-skipped-hour.ics"});
    const QDateTime start = local(2026, 3, 23), end = local(2026, 3, 30);
    // The week loses an hour to the spring change: 167 hours instead of 168.
    ASSERT_EQ(start.secsTo(end), 167 * 3600);

    const auto events = vdir.store.events(start, end);
    ASSERT_EQ(mapped(events, identifierOf),
              (QStringList{"home/dst-late", "home/dst-skipped", "home/dst-weekly", "home/dst-weekly"}));
    EXPECT_EQ(events[2].start, utc(2026, 3, 23, 9, 0)); // 10:00 CET
    EXPECT_EQ(events[3].start, utc(2026, 3, 29, 8, 0)); // 10:00 CEST
    // The late event starts at 23:30 local on the Sunday after the change, still before the window
    // ends.
    EXPECT_EQ(events[0].start, local(2026, 3, 29, 23, 30));
    // 02:30 does not exist that night: it reads with the offset before the change.
    EXPECT_EQ(events[1].start, utc(2026, 3, 29, 1, 30));
    EXPECT_EQ(events[1].end, utc(2026, 3, 29, 2, 0));
}

// Clients often send a zone block that covers only the changes near DTSTART. A TZID
// that names a known zone reads with the complete zone, not with that block.
TEST(VdirCalendarStore, KnownZonesReadWithTheirWholeHistoryNotTheFilesExcerpt)
{
    ScopedTimeZone zone("UTC");
    const QByteArray bytes = fixture("berlin-truncated-zone.ics");
    // The plain zone name and a longer TZID ending in it must both resolve to the complete zone.
    for (const char* tzid : {"Europe/Berlin", "/example.org/20190914_1/Europe/Berlin"}) {
        SCOPED_TRACE(tzid);
        Vdir vdir;
        // replace changes every occurrence of the name, so the TZID parameters and the zone block
        // are renamed together.
        vdir.write(QStringLiteral("work/planning.ics"), QByteArray(bytes).replace("Europe/Berlin", tzid));
        const auto december = vdir.store.events(local(2026, 12, 14), local(2026, 12, 21));
        ASSERT_EQ(december.size(), 1);
        EXPECT_EQ(december[0].start, utc(2026, 12, 14, 8, 0)); // 09:00 CET
        EXPECT_EQ(december[0].end, utc(2026, 12, 14, 8, 30));
        const auto july = vdir.store.events(local(2026, 7, 6), local(2026, 7, 13));
        ASSERT_EQ(july.size(), 1);
        EXPECT_EQ(july[0].start, utc(2026, 7, 6, 7, 0)); // 09:00 CEST
    }
}

TEST(VdirCalendarStore, SeesFilesThatOtherToolsAddChangeAndRemove)
{
    ScopedTimeZone zone("UTC");
    Vdir vdir;
    const QDateTime start = local(2026, 12, 14), end = local(2026, 12, 21);
    // An empty root reads as no events rather than as an error.
    EXPECT_TRUE(vdir.store.events(start, end).isEmpty());

    const QString path =
        vdir.write(QStringLiteral("synced/a.ics"), event("aaaa", ":20261215T100000Z", ":20261215T110000Z"));
    auto events = vdir.store.events(start, end);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, "aaaa");

    // Rewritten in place, same size, same second.
    vdir.write(QStringLiteral("synced/a.ics"), event("bbbb", ":20261216T100000Z", ":20261216T110000Z"));
    events = vdir.store.events(start, end);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, "bbbb");
    // With size and timestamp unchanged, the new content must still be seen on the next read.
    EXPECT_EQ(events[0].start, utc(2026, 12, 16, 10));

    QFile::remove(path);
    // A removed file's events disappear on the next read.
    EXPECT_TRUE(vdir.store.events(start, end).isEmpty());
}

// The same event in two calendars (an invitation accepted twice, a copied file) is
// two events to the views; each keeps its identity from read to read.
TEST(VdirCalendarStore, IdentifiersAreUniqueAcrossCalendarsAndStableAcrossReads)
{
    ScopedTimeZone zone("UTC");
    Vdir vdir;
    vdir.install(QStringLiteral("home"), {"standup-new-york.ics"});
    vdir.install(QStringLiteral("work"), {"standup-new-york.ics"});
    QByteArray noUid = event("x", ":20261215T100000Z", ":20261215T110000Z");
    // Removing the UID line makes the store name the event after its file, as home/no-uid.ics.
    noUid.replace("UID:x\r\n", "");
    vdir.write(QStringLiteral("home/no-uid.ics"), noUid);
    // save returns nullopt on success and an error text otherwise.
    ASSERT_EQ(vdir.store.save({"Lunch", utc(2026, 12, 17, 12), utc(2026, 12, 17, 13), "default"}), std::nullopt);
    const QStringList saved = QDir(vdir.root + "/default").entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // The saved event's identifier is its calendar plus its file name without the .ics suffix.
    const QString savedId = "default/" + QFileInfo(saved[0]).completeBaseName();

    const QDateTime start = local(2026, 12, 14), end = local(2026, 12, 21);
    const QStringList expected{savedId, "home/no-uid.ics", "home/standup-1", "work/standup-1"};
    const auto sorted = [](const QList<CalendarEvent>& events) {
        QStringList ids = mapped(events, identifierOf);
        ids.sort();
        return ids;
    };
    // Two reads of the same store and a fresh store on the same root must give the same
    // identifiers, so they depend only on the files.
    EXPECT_EQ(sorted(vdir.store.events(start, end)), expected);
    EXPECT_EQ(sorted(vdir.store.events(start, end)), expected);
    VdirCalendarStore again(vdir.root);
    EXPECT_EQ(sorted(again.events(start, end)), expected);
}

TEST(VdirCalendarStore, SavesEachNewEventAsItsOwnFileInTheDefaultCalendar)
{
    ScopedTimeZone zone("UTC");
    Vdir vdir;
    const QByteArray otherBytes = fixture("standup-new-york.ics");
    const QString other = vdir.write(QStringLiteral("default/other.ics"), otherBytes);

    const auto calendar = vdir.store.defaultCalendarForNewEvents();
    ASSERT_EQ(calendar, "default");
    // The title mixes a comma, a semicolon and a newline, which iCalendar text must escape, with
    // non-ASCII quotes, to check they survive being written and read back.
    const QString title = QStringLiteral("Lunch, with “Ana”; then\nback");
    ASSERT_EQ(vdir.store.save({title, utc(2026, 12, 17, 12), utc(2026, 12, 17, 13), *calendar}), std::nullopt);

    QDir folder(vdir.root + "/default");
    // Hidden files are listed too, so any extra file left beside the new one would make the count
    // exceed two.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 2);
    const QString created = files[0] == "other.ics" ? files[1] : files[0];
    QFile f(folder.filePath(created));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    // The new file is checked with libical's own parser, apart from the store's reader.
    icalcomponent* parsed = icalparser_parse_string(bytes.constData());
    ASSERT_TRUE(parsed);
    icalcomponent* ev = icalcomponent_get_first_component(parsed, ICAL_VEVENT_COMPONENT);
    ASSERT_TRUE(ev);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(ev)), title);
    // The file is named after the event's UID.
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_uid(ev)) + ".ics", created);
    EXPECT_EQ(icaltime_as_timet_with_zone(icalcomponent_get_dtstart(ev), nullptr),
              utc(2026, 12, 17, 12).toSecsSinceEpoch());
    EXPECT_EQ(icaltime_as_timet_with_zone(icalcomponent_get_dtend(ev), nullptr),
              utc(2026, 12, 17, 13).toSecsSinceEpoch());
    icalcomponent_free(parsed);

    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    // The other file in the calendar is left byte for byte as it was.
    EXPECT_EQ(o.readAll(), otherBytes);

    const auto events = vdir.store.events(local(2026, 12, 14), local(2026, 12, 21));
    ASSERT_EQ(events.size(), 2);
    // The saved event comes first in the list read back, before the fixture's event.
    EXPECT_EQ(events[0].title, title);
}

TEST(VdirCalendarStore, FolderFailuresDenyAccessOrRefuseToSave)
{
    // A root below a plain file can be neither made nor read (this holds for root too).
    {
        TempFolder temp;
        temp.write("blocker", "x");
        // The root's parent is a plain file, so the store can neither create nor list the root.
        VdirCalendarStore store(temp.file("blocker/calendars"));
        // Such a store reports denied access, reads nothing, offers no default calendar and
        // returns an error from save.
        EXPECT_EQ(store.authorizationStatus(), CalendarAuthorization::denied);
        EXPECT_TRUE(store.events(local(2026, 12, 14), local(2026, 12, 21)).isEmpty());
        EXPECT_EQ(store.defaultCalendarForNewEvents(), std::nullopt);
        EXPECT_NE(store.save({"x", utc(2026, 12, 17, 12), utc(2026, 12, 17, 13), "default"}), std::nullopt);
    }
    // A "default" that is not a folder leaves no writable calendar.
    {
        Vdir vdir;
        // A plain file named default leaves the root readable but gives no calendar to save into.
        vdir.write("default", "not a folder");
        EXPECT_EQ(vdir.store.authorizationStatus(), CalendarAuthorization::fullAccess);
        EXPECT_EQ(vdir.store.defaultCalendarForNewEvents(), std::nullopt);
    }
}

TEST(VdirCalendarStore, ADiskThatFillsDuringASaveLeavesNoFile)
{
    Vdir vdir;
    ASSERT_EQ(vdir.store.defaultCalendarForNewEvents(), "default");
    // A file-size limit fails the write part-way, as a full disk does.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that going over the limit fails the write with an error instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes is far less than the file a 64 Ki-character title produces, so the write stops
    // part-way.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto error = vdir.store.save(
        {QString(64 * 1024, QLatin1Char('x')), utc(2026, 12, 17, 12), utc(2026, 12, 17, 13), "default"});
    // Limit and handler are restored before any assertion, so a failing check cannot leave them
    // set for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_NE(error, std::nullopt);
    EXPECT_FALSE(error->isEmpty());
    // No file of any kind, hidden or system, remains in the calendar after the failed save.
    EXPECT_TRUE(QDir(vdir.root + "/default").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST(VdirCalendarStore, AccessIsGrantedAtOnceAndSettingsOpenTheFolder)
{
    Vdir vdir;
    int calls = 0;
    // The callback must run before requestFullAccess returns, exactly once, granting access with
    // no error.
    vdir.store.requestFullAccess([&](bool granted, std::optional<QString> error) {
        ++calls;
        EXPECT_TRUE(granted);
        EXPECT_EQ(error, std::nullopt);
    });
    EXPECT_EQ(calls, 1);
    // The settings URL is the root as a local file URL, and the root is a folder.
    EXPECT_EQ(vdir.store.accessSettingsUrl(), QUrl::fromLocalFile(vdir.root));
    EXPECT_TRUE(QFileInfo(vdir.root).isDir());
}

// Read on the store's worker: the main thread gets the same events, on a later turn.
TEST(VdirCalendarStoreReading, ReadsOnAWorkerAndAnswersOnTheMainThread)
{
    Vdir vdir;
    vdir.write("home/a.ics", event("a", ":20250310T090000Z", ":20250310T100000Z"));
    vdir.write("home/b.ics", event("b", ":20250311T090000Z", ":20250311T100000Z"));
    const QDateTime from = utc(2025, 3, 10), to = utc(2025, 3, 17);
    std::optional<QList<CalendarEvent>> answer;
    // The callback must not run inside readEvents; it runs later on the main thread and gets the
    // same identifiers as a direct read.
    vdir.store.readEvents(from, to, [&](QList<CalendarEvent> found) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answer = std::move(found);
    });
    EXPECT_FALSE(answer);
    // qWaitFor runs the event loop for up to five seconds, which lets the answer be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(mapped(*answer, identifierOf), mapped(vdir.store.events(from, to), identifierOf));
    EXPECT_EQ(mapped(*answer, identifierOf), (QStringList{"home/a", "home/b"}));
}

// The root and every calendar folder are watched, calendars that appear later included;
// a file too large to keep is read afresh each time, and still seen changing.
TEST(VdirCalendarStoreReading, ReportsEventsWrittenIntoAnyCalendarAndLargeFilesStayCurrent)
{
    Vdir vdir;
    QDir().mkpath(vdir.root + "/home");
    QObject context;
    int calls = 0;
    ASSERT_TRUE(vdir.store.observeChanges(&context, [&] { ++calls; }));
    // Waits for calls to pass the count it had before the change, and reports what was awaited if
    // it never does.
    const auto waitForCall = [&](const char* what) {
        const int before = calls;
        return QTest::qWaitFor([&] { return calls > before; }, 5000) ? ::testing::AssertionSuccess()
                                                                     : ::testing::AssertionFailure() << what;
    };

    vdir.write("home/a.ics", event("a", ":20250310T090000Z", ":20250310T100000Z"));
    EXPECT_TRUE(waitForCall("an event in a calendar"));
    // Creating a calendar folder is itself a change, and after it the new folder's files are
    // watched as well.
    QDir().mkpath(vdir.root + "/work");
    EXPECT_TRUE(waitForCall("a new calendar"));
    vdir.write("work/b.ics", event("b", ":20250311T090000Z", ":20250311T100000Z"));
    EXPECT_TRUE(waitForCall("an event in the new calendar"));

    // One file holding a whole exported calendar, beyond what is kept between reads.
    QByteArray big = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    // Every filler event lies outside the test's week, so only the added late event can change
    // what the week reads.
    for (int i = 0; big.size() <= VdirCalendarStore::kKeptFileBytes; ++i)
        big += "BEGIN:VEVENT\r\nUID:big" + QByteArray::number(i) +
               "\r\nDTSTART:20250101T090000Z\r\nDTEND:20250101T100000Z\r\nSUMMARY:filler\r\nEND:VEVENT\r\n";
    const QByteArray inWeek = "BEGIN:VEVENT\r\nUID:late\r\nDTSTART:20250312T090000Z\r\nDTEND:20250312T100000Z\r\n"
                              "SUMMARY:late\r\nEND:VEVENT\r\n";
    vdir.write("work/export.ics", big + "END:VCALENDAR\r\n");
    const QDateTime from = utc(2025, 3, 10), to = utc(2025, 3, 17);
    // The large file adds nothing to the week yet.
    EXPECT_EQ(mapped(vdir.store.events(from, to), identifierOf), (QStringList{"home/a", "work/b"}));
    vdir.write("work/export.ics", big + inWeek + "END:VCALENDAR\r\n");
    // Rewriting the large file still notifies, and the next read sees the event added to the week.
    EXPECT_TRUE(waitForCall("the large file rewritten"));
    EXPECT_EQ(mapped(vdir.store.events(from, to), identifierOf), (QStringList{"home/a", "work/b", "work/late"}));
}
