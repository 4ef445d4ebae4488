#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/calendar/CachedEvent.h"

#include <QtGlobal>
#include <libical/ical.h>
#include <limits>
#include <optional>
#include <vector>

namespace platform::linux_::calendar {

// No rule gets more candidates than this per read, even when it has the read to itself.
constexpr qsizetype kMaxRuleSteps = 20000;
// All of libical's searches in one read together; a single search may overrun it once.
constexpr qint64 kSearchNanoseconds = 1'000'000'000;

struct Occurrence {
    icaltimetype start;
    qint64 key;
    std::optional<icaltimetype> end; // an RDATE period's own end
};

// The reading thread's processor time in nanoseconds: what a search by libical costs,
// however busy the machine.
qint64 threadCpuNanoseconds();

// What one series or rule may still spend in this read: candidates looked at (steps),
// occurrences returned, and the thread time up to which libical may search.
struct Allowance {
    qsizetype steps = 0;
    qsizetype occurrences = 0;
    qint64 searchUntil = std::numeric_limits<qint64>::max();

    // An even share of what is left among `takers`; the share's unspent part comes back.
    Allowance shareFor(qsizetype takers, qsizetype maxSteps = std::numeric_limits<qsizetype>::max()) const
    {
        return {std::min(maxSteps, steps / takers), occurrences / takers, searchUntil};
    }
    void spend(const Allowance& given, const Allowance& unspent)
    {
        steps -= given.steps - unspent.steps;
        occurrences -= given.occurrences - unspent.occurrences;
    }
};

// Keeps an occurrence that is not before `low`; false once the allowance has no room.
inline bool keep(const icaltimetype& t, qint64 key, qint64 low, Allowance& allowance, std::vector<Occurrence>& out)
{
    if (key < low)
        return true;
    if (allowance.occurrences <= 0)
        return false;
    --allowance.occurrences;
    out.push_back({t, key, std::nullopt});
    return true;
}

// Every occurrence of a series whose key lies in [low, high): DTSTART itself, each
// RRULE and RDATE, less EXDATEs and overridden slots; as many as `allowance` pays for.
// Sorted by key. Notes on `e` which rules have nothing more to give.
std::vector<Occurrence> expand(CachedEvent& e, qint64 low, qint64 high, Allowance& allowance);

} // namespace platform::linux_::calendar
