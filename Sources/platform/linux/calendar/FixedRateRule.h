#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/calendar/Recurrence.h"

#include <libical/ical.h>
#include <vector>

namespace platform::linux_::calendar {

// A rule whose frequency is a fixed length (a second up to a day), as arithmetic on
// wall-clock fields. This is our own engine rather than libical's iterator because one
// call of icalrecur_iterator_next() searches without bound for the next match: for
// SECONDLY;BYMONTH=2;BYMONTHDAY=30 it never returns, and no step count can stop it
// from outside. Here only the candidates that fall into the window are looked at, as
// many as the allowance pays for.
class FixedRateRule {
public:
    // False when the rule cannot be read this way; it then adds no occurrence.
    bool init(const icalrecurrencetype& r, const icaltimetype& dtstart);

    // Occurrences with keys in [low, high), after DTSTART, within COUNT and UNTIL.
    void expand(const CachedEvent& e, const icalrecurrencetype& r, qint64 low, qint64 high, Allowance& allowance,
                std::vector<Occurrence>& out) const;

private:
    bool hasLimits() const;
    bool matches(qint64 fields) const;
    // BYSETPOS picks among each period's matches.
    void select(std::vector<qint64>& hits) const;

    qint64 unit_ = 1;
    qint64 period_ = 1;
    std::vector<qint64> offsets_;
    std::vector<int> hourLimit_, minuteLimit_, secondLimit_, months_, weekdays_, monthDays_, yearDays_, setPositions_;
};

} // namespace platform::linux_::calendar
