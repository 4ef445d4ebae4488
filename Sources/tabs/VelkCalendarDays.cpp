/*
 * Day arithmetic for the Calendar tab, done on local calendar dates. Shifting by days goes through
 * QDate, so each result is a local midnight. Event filtering compares millisecond instants against
 * the half-open span from one local midnight to the next. at() turns an hour and minute on a day
 * into an instant by testing the UTC offsets in force around that time. The two text helpers pass
 * their arguments to velkFormat in the order the formats number them.
 */
#include "tabs/VelkCalendarDays.h"

#include "store/VelkTextFormat.h"

#include <QTimeZone>
#include <algorithm>
#include <optional>
#include <utility>

// Delegates to CalendarWeek, so this class and the week model agree on where a day begins.
QDateTime VelkCalendarDays::startOfDay(const QDateTime& moment) { return CalendarWeek::startOfDay(moment); }

QDateTime VelkCalendarDays::addingDays(const QDateTime& moment, int days)
{
    if (!moment.isValid())
        return {};
    // Adds calendar days to the local date, not 24-hour spans to the instant, so a shift across a
    // daylight-saving change still lands on a midnight. QDate::startOfDay gives the first valid
    // moment when that midnight itself does not exist.
    const QDate date = moment.toLocalTime().date().addDays(days);
    return date.isValid() ? date.startOfDay() : QDateTime();
}

bool VelkCalendarDays::isSameDay(const QDateTime& a, const QDateTime& b)
{
    return a.isValid() && b.isValid() && a.toLocalTime().date() == b.toLocalTime().date();
}

QList<QDateTime> VelkCalendarDays::weekDays(const QDateTime& visibleStart)
{
    QList<QDateTime> days;
    days.reserve(kWeekLength);
    for (int offset = 0; offset < kWeekLength; ++offset) {
        const QDateTime day = addingDays(visibleStart, offset);
        // Days past the end of QDate's range are dropped, not replaced, which is how the list can
        // hold fewer than seven.
        if (day.isValid())
            days.append(day);
    }
    return days;
}

namespace {

// The day's bounds as instants: the events carry fixed offsets, the day local time.
std::optional<std::pair<qint64, qint64>> dayBounds(const QDateTime& day)
{
    const QDateTime start = VelkCalendarDays::startOfDay(day);
    // The end is derived from the start, so a 23- or 25-hour day keeps its real length in the
    // bounds.
    const QDateTime end = VelkCalendarDays::addingDays(start, 1);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return std::pair{start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()};
}

bool overlaps(const VelkEvent& event, const std::pair<qint64, qint64>& day)
{
    // Both ends are strict. An event from 23:00 to 00:00 belongs only to the first day. An event
    // that starts and ends exactly at a day's midnight is found on neither day.
    return event.start.isValid() && event.end.isValid() && event.start.toMSecsSinceEpoch() < day.second &&
           event.end.toMSecsSinceEpoch() > day.first;
}

} // namespace

QList<VelkEvent> VelkCalendarDays::eventsOn(const QList<VelkEvent>& events, const QDateTime& day)
{
    const auto bounds = dayBounds(day);
    if (!bounds)
        return {};
    QList<VelkEvent> found;
    for (const VelkEvent& event : events)
        if (overlaps(event, *bounds))
            found.append(event);
    // A stable sort, so events with equal starts keep the order the feed gave them.
    std::stable_sort(found.begin(), found.end(), [](const VelkEvent& a, const VelkEvent& b) {
        return a.start.toMSecsSinceEpoch() < b.start.toMSecsSinceEpoch();
    });
    return found;
}

bool VelkCalendarDays::anyEventOn(const QList<VelkEvent>& events, const QDateTime& day)
{
    const auto bounds = dayBounds(day);
    // An invalid day short-circuits to false before any event is tested.
    return bounds &&
           std::any_of(events.begin(), events.end(), [&](const VelkEvent& e) { return overlaps(e, *bounds); });
}

QDateTime VelkCalendarDays::at(const QDateTime& day, int hour, int minute)
{
    if (!day.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    const QDate date = day.toLocalTime().date();
    const QTime time(hour, minute);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Without a usable system zone, the date and time are handed straight to QDateTime in local
    // time.
    if (!zone.isValid()) {
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? local : QDateTime();
    }
    // The wall-clock time read as UTC, then shifted by the offset in force a day before
    // (the earlier of two readings when the hour repeats) or a day after.
    const QDateTime wall(date, time, Qt::UTC);
    const int before = zone.offsetFromUtc(wall.addDays(-1));
    const int after = zone.offsetFromUtc(wall.addDays(1));
    for (const int offset : {before, after}) {
        // Example: the clocks go from UTC+1 to UTC+2 at 02:00 and the wall time is 02:30. Offset
        // +1 gives 01:30 UTC, where +2 already holds. Offset +2 gives 00:30 UTC, where +1 still
        // holds. Neither matches, so control falls through.
        const QDateTime moment = wall.addSecs(-offset);
        if (zone.offsetFromUtc(moment) == offset)
            return moment.toLocalTime();
    }
    // Neither reading exists: the clocks skip this time, and the change is the next moment.
    const QTimeZone::OffsetData change = zone.nextTransition(wall.addSecs(-std::max(before, after)));
    return change.atUtc.isValid() ? change.atUtc.toLocalTime() : QDateTime();
}

QString VelkCalendarDays::countText(const QString& format, qint64 count, const QString& word, const QLocale& locale)
{
    // The count is argument one and the word argument two, matching "%1$lld" and "%2$@" in
    // positional formats.
    return velkFormat(format, {count, word}, locale);
}

QString VelkCalendarDays::withText(const QString& format, const QString& text)
{
    // Uses the default QLocale, since the single argument is already text and no number needs the
    // locale's digits.
    return velkFormat(format, {text}, QLocale());
}
