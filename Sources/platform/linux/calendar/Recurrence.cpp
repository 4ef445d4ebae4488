/*
 * Expands one cached event's series into occurrences for a key range. expand() adds DTSTART, then
 * gives each RRULE a share of the allowance and hands it to expandRule(), then adds RDATEs. Last
 * it sorts, drops repeated keys and removes exclusions. Fixed-length frequencies go to
 * FixedRateRule, while weekly, monthly and yearly ones go to libical's iterator, bounded by steps
 * and thread processor time. e.noneFrom keeps, per rule, a key from which the iterator found
 * nothing more, and later reads use it.
 */
#include "platform/linux/calendar/Recurrence.h"

#include "platform/linux/calendar/FixedRateRule.h"
#include "platform/linux/calendar/TzidZones.h"

#include <algorithm>
#include <ctime>

namespace platform::linux_::calendar {
namespace {

// Weekly, monthly and yearly rules through libical's iterator, from the window when
// the rule allows it (COUNT rules are counted from DTSTART). One call of the iterator
// ends, but may search for a long time first (MONTHLY;BYSETPOS=40;BYDAY=MO walks the
// centuries libical knows before it gives up): calls are counted by the allowance, and
// no call starts once the read's search time is spent.
void expandIterated(CachedEvent& e, size_t ruleIndex, const icalrecurrencetype& recur, qint64 low, qint64 high,
                    Allowance& allowance, std::vector<Occurrence>& out)
{
    std::optional<qint64>& noneFrom = e.noneFrom[ruleIndex];
    // A rule known to have nothing from some key at or before `low` is not asked again.
    if (noneFrom && *noneFrom <= low)
        return;
    if (!icaltime_is_null_time(recur.until) && keyOf(recur.until) + e.slack() < low)
        return;
    if (threadCpuNanoseconds() >= allowance.searchUntil)
        return;

    // Skipping ahead is only for rules without COUNT, because a COUNT is counted from DTSTART. It
    // also needs the window to begin after DTSTART.
    const bool skipAhead = recur.count == 0 && low > e.startKey;
    icalrecur_iterator* it = icalrecur_iterator_new(recur, e.dtstart);
    if (!it)
        return;
    qint64 fromKey = e.startKey;
    if (skipAhead) {
        // `low` is expressed in the rule's wall clock. Dates and floating times get its UTC
        // fields, and zoned times get `low` converted into DTSTART's zone.
        icaltimetype lowTime = icaltime_from_timet_with_zone(time_t(low), e.dtstart.is_date, nullptr);
        if (e.kind == TimeKind::zoned) {
            lowTime = icaltime_from_timet_with_zone(time_t(low), 0, icaltimezone_get_utc_timezone());
            lowTime = icaltime_convert_to_zone(lowTime, const_cast<icaltimezone*>(e.dtstart.zone));
        }
        if (icalrecur_iterator_set_start(it, lowTime)) {
            fromKey = low;
        } else {
            // If the iterator will not start there, a fresh one runs from DTSTART, and fromKey
            // stays startKey.
            icalrecur_iterator_free(it);
            it = icalrecur_iterator_new(recur, e.dtstart);
            if (!it)
                return;
        }
    }
    std::optional<qint64> last;
    // Each call of the iterator costs a step. The loop also ends once the thread's processor time
    // reaches searchUntil.
    while (allowance.steps > 0 && threadCpuNanoseconds() < allowance.searchUntil) {
        --allowance.steps;
        icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) {
            // Nothing after the last one found: later reads need not ask again.
            const qint64 none = last ? *last + 1 : fromKey;
            noneFrom = std::min(noneFrom.value_or(none), none);
            break;
        }
        // The iterator's times take DTSTART's zone and date form before they are keyed.
        t.zone = e.dtstart.zone;
        t.is_date = e.dtstart.is_date;
        const qint64 key = keyOf(t);
        last = key;
        // Keys below `low` (possible without skipping ahead) are passed over by keep(), which
        // returns true for them.
        if (key >= high || !keep(t, key, low, allowance, out))
            break;
    }
    icalrecur_iterator_free(it);
}

void expandRule(CachedEvent& e, size_t ruleIndex, const icalrecurrencetype& recur, qint64 low, qint64 high,
                Allowance& allowance, std::vector<Occurrence>& out)
{
    switch (recur.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
    case ICAL_DAILY_RECURRENCE: {
        FixedRateRule rule;
        if (rule.init(recur, e.dtstart))
            rule.expand(e, recur, low, high, allowance, out);
        return;
    }
    case ICAL_WEEKLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: expandIterated(e, ruleIndex, recur, low, high, allowance, out); return;
    // Any other frequency adds no occurrence.
    default: return;
    }
}

} // namespace

qint64 threadCpuNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::vector<Occurrence> expand(CachedEvent& e, qint64 low, qint64 high, Allowance& allowance)
{
    std::vector<Occurrence> found;
    // DTSTART is an occurrence of its own when it is in range and room remains.
    if (e.startKey >= low && e.startKey < high && allowance.occurrences > 0) {
        found.push_back({e.dtstart, e.startKey, std::nullopt});
        --allowance.occurrences;
    }
    size_t ruleIndex = 0;
    for (icalproperty* p = icalcomponent_get_first_property(e.component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(e.component, ICAL_RRULE_PROPERTY), ++ruleIndex) {
        // `takers` counts this rule and those after it, taken from the size of e.noneFrom.
        // Example: three rules and 900 steps; the first gets 300. If it spends 100, the second
        // gets 800 / 2 = 400. Every share is capped at kMaxRuleSteps.
        const Allowance given = allowance.shareFor(qsizetype(e.noneFrom.size() - ruleIndex), kMaxRuleSteps);
        Allowance left = given;
        expandRule(e, ruleIndex, icalproperty_get_rrule(p), low, high, left, found);
        // Only what the rule used is taken from the series' allowance.
        allowance.spend(given, left);
    }
    for (icalproperty* p = icalcomponent_get_first_property(e.component, ICAL_RDATE_PROPERTY);
         p && allowance.steps > 0 && allowance.occurrences > 0;
         p = icalcomponent_get_next_property(e.component, ICAL_RDATE_PROPERTY)) {
        --allowance.steps;
        const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        // An RDATE is either a single time or a period. A period ends at its own end, or at its
        // start plus its duration.
        Occurrence o{value.time, 0, std::nullopt};
        if (!icaltime_is_null_time(value.period.start)) {
            o.start = value.period.start;
            o.end = icaltime_is_null_time(value.period.end) ? icaltime_add(value.period.start, value.period.duration)
                                                            : value.period.end;
            o.end = resolved(*o.end, e.component, p);
        }
        o.start = resolved(o.start, e.component, p);
        // Null times and those without a valid calendar date are passed over.
        if (icaltime_is_null_time(o.start) || !dateOf(o.start).isValid())
            continue;
        o.key = keyOf(o.start);
        // A period carries its own end, which may outlast the series' length.
        const qint64 endKey = o.end ? keyOf(*o.end) : o.key;
        // A period that starts before `low` but is still running at `low` is kept.
        if (o.key < high && (o.key >= low || endKey >= low)) {
            found.push_back(o);
            --allowance.occurrences;
        }
    }
    // The sort is stable, so for equal keys the earliest added (DTSTART, then the rules, then
    // RDATEs) comes first. std::unique then keeps that one.
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.key < b.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Occurrence& a, const Occurrence& b) { return a.key == b.key; }),
                found.end());
    std::erase_if(found, [&](const Occurrence& o) { return e.excluded(o.start, o.key); });
    return found;
}

} // namespace platform::linux_::calendar
