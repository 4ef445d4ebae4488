#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/calendar/CalendarTime.h"

#include <QString>
#include <algorithm>
#include <libical/ical.h>
#include <optional>
#include <utility>
#include <vector>

namespace platform::linux_::calendar {

// A read's window in seconds, [start, end).
struct SecondsWindow {
    qint64 start = 0;
    qint64 end = 0;
};

// One event of a calendar file, as kept between reads: what a read needs to place
// it, and for a series its component, which stays in the file's tree.
struct CachedEvent {
    icalcomponent* component = nullptr; // owned by the file's tree; null for single events
    QString identifier;
    std::optional<QString> uid;
    std::optional<QString> title;
    std::optional<QString> location;
    icaltimetype dtstart{};
    TimeKind kind = TimeKind::zoned;
    qint64 startKey = 0;
    qint64 lengthSeconds = 0; // timed events
    int lengthDays = 1;       // all-day events
    bool recurring = false;
    // EXDATEs and overridden occurrences, sorted: dates drop every occurrence that day.
    std::vector<qint64> excludedKeys;
    std::vector<qint64> excludedDays;
    // For each RRULE: the key from which on it is known to have no occurrence.
    std::vector<std::optional<qint64>> noneFrom;

    qint64 slack() const { return kind == TimeKind::zoned ? 0 : kLocalSlack; }
    qint64 lengthKey() const { return kind == TimeKind::date ? qint64(lengthDays) * kDay : lengthSeconds; }
    // The keys an occurrence may start at and still overlap the window.
    std::pair<qint64, qint64> startRange(const SecondsWindow& window) const
    {
        return {window.start - lengthKey() - slack(), window.end + slack()};
    }

    void exclude(const icaltimetype& t)
    {
        if (t.is_date)
            excludedDays.push_back(dateOf(t).toJulianDay());
        else
            excludedKeys.push_back(keyOf(t));
    }
    bool excluded(const icaltimetype& t, qint64 key) const
    {
        return std::binary_search(excludedKeys.begin(), excludedKeys.end(), key) ||
               (!excludedDays.empty() &&
                std::binary_search(excludedDays.begin(), excludedDays.end(), dateOf(t).toJulianDay()));
    }
};

} // namespace platform::linux_::calendar
