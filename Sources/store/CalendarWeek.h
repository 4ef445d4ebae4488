#pragma once

#include "store/VelkRecords.h"

#include <QDateTime>
#include <QList>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
struct CalendarEvent;
} // namespace platform

// The calendar's visible week: seven calendar days from the start of a day, the events
// read for it as the panel shows them, and how many timed ones start within the hour.
class CalendarWeek {
public:
    static constexpr int days = 7;
    static constexpr qint64 upcomingMilliseconds = 3'600'000;

    // The start of the date's day in the user's current zone; invalid for an invalid date.
    static QDateTime startOfDay(const QDateTime& date);
    // From the start of the day of `visibleStart` to the start of the seventh day after
    // it (167 or 169 hours across a daylight-saving change); nothing when either end
    // is not a valid date.
    static std::optional<std::pair<QDateTime, QDateTime>> range(const QDateTime& visibleStart);
    // The occurrences the calendar found, as records sorted stably by start; those
    // without a valid start and end are left out.
    static QList<VelkEvent> records(QList<platform::CalendarEvent> found);
    // One occurrence's record: its id is the event identifier (a new one when the
    // calendar has none), "-" and its start in seconds since 1970.
    static VelkEvent record(const platform::CalendarEvent& event);

    // The events shown now; kept as sorted start times of the timed ones, because the
    // count below is read on every poll and converting dates each time is too slow.
    void setEvents(const QList<VelkEvent>& events);
    // The timed events starting at or after `now` and less than an hour later.
    int startingWithinTheHour(const QDateTime& now) const;
    // The first moment after `now` at which that count changes (an event comes within
    // the hour, or its start passes); nothing when it never does.
    std::optional<QDateTime> nextCountChange(const QDateTime& now) const;

private:
    std::vector<qint64> timedEventStarts_;
};
