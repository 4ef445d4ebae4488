/*
 * Expands one RRULE whose steps are a fixed number of seconds. init turns the rule into a step
 * unit, a period, the offsets within each period, and filters for the coarser BY parts; it returns
 * false for a rule it cannot take. expand then walks period by period from DTSTART's wall-clock
 * fields. It keeps the hits that pass matches, picks them by BYSETPOS in select, and hands each to
 * keep until UNTIL, COUNT, the window's end or the allowance stops it.
 */
#include "platform/linux/calendar/FixedRateRule.h"

#include <algorithm>

namespace platform::linux_::calendar {
namespace {

// The values of one BY part of a rule.
template <size_t N>
std::vector<int> partValues(const short (&part)[N])
{
    std::vector<int> values;
    // The BY arrays end at the first ICAL_RECURRENCE_ARRAY_MAX entry, or at the array's size when
    // none is there.
    for (size_t i = 0; i < N && part[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        values.push_back(part[i]);
    return values;
}

bool within(const std::vector<int>& set, int value)
{
    // An empty set is no limit at all.
    return set.empty() || std::find(set.begin(), set.end(), value) != set.end();
}

} // namespace

bool FixedRateRule::init(const icalrecurrencetype& r, const icaltimetype& dtstart)
{
    // Any frequency above hourly steps by a day, with its coarser parts left to the filters.
    unit_ = r.freq == ICAL_SECONDLY_RECURRENCE   ? 1
            : r.freq == ICAL_MINUTELY_RECURRENCE ? 60
            : r.freq == ICAL_HOURLY_RECURRENCE   ? 3600
                                                 : kDay;
    // A date start cannot step by less than a day, and BYWEEKNO is not handled here; both make the
    // caller fall back.
    if ((dtstart.is_date && unit_ != kDay) || !partValues(r.by_week_no).empty())
        return false;
    period_ = unit_ * std::max<qint64>(1, r.interval);

    // Fields finer than the frequency spread over each period; coarser ones filter.
    const auto spread = [&](const std::vector<int>& given, int own, int limit) {
        std::vector<int> values = given.empty() ? std::vector<int>{own} : given;
        // Out-of-range BY values are dropped; if all are dropped, the rule yields no offsets and
        // expand returns at once.
        std::erase_if(values, [&](int v) { return v < 0 || v >= limit; });
        return values;
    };
    std::vector<int> hours{0}, minutes{0}, seconds{0};
    if (!dtstart.is_date) {
        if (unit_ > 3600)
            hours = spread(partValues(r.by_hour), dtstart.hour, 24);
        if (unit_ > 60)
            minutes = spread(partValues(r.by_minute), dtstart.minute, 60);
        if (unit_ > 1)
            seconds = spread(partValues(r.by_second), dtstart.second, 60);
    }
    // For example, a daily rule with BYHOUR=9,17 and a 10:30:00 start gives the offsets 09:30:00
    // and 17:30:00.
    for (int h : hours)
        for (int m : minutes)
            for (int s : seconds)
                offsets_.push_back(h * 3600 + m * 60 + s);
    std::sort(offsets_.begin(), offsets_.end());
    offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());

    // Parts as fine as the frequency or coarser cannot spread within a period, so they only filter
    // the candidates.
    if (unit_ <= 3600)
        hourLimit_ = partValues(r.by_hour);
    if (unit_ <= 60)
        minuteLimit_ = partValues(r.by_minute);
    if (unit_ == 1)
        secondLimit_ = partValues(r.by_second);
    for (int m : partValues(r.by_month))
        months_.push_back(icalrecurrencetype_month_is_leap(short(m)) ? 0 : icalrecurrencetype_month_month(short(m)));
    for (int d : partValues(r.by_day))
        weekdays_.push_back(int(icalrecurrencetype_day_day_of_week(short(d))));
    monthDays_ = partValues(r.by_month_day);
    yearDays_ = partValues(r.by_year_day);
    setPositions_ = partValues(r.by_set_pos);
    return true;
}

void FixedRateRule::expand(const CachedEvent& e, const icalrecurrencetype& r, qint64 low, qint64 high,
                           Allowance& allowance, std::vector<Occurrence>& out) const
{
    if (offsets_.empty())
        return;
    const icaltimezone* utc = icaltimezone_get_utc_timezone();
    const bool zoned = e.kind == TimeKind::zoned && e.dtstart.zone != utc;
    const auto fieldsAt = [&](qint64 key) {
        if (!zoned)
            return key;
        const icaltimetype t = icaltime_from_timet_with_zone(time_t(key), 0, utc);
        // Turns a key, as UTC seconds, into the wall-clock fields of DTSTART's zone.
        return fieldsOf(icaltime_convert_to_zone(t, const_cast<icaltimezone*>(e.dtstart.zone)));
    };
    const auto timeAt = [&](qint64 fields) {
        icaltimetype t = icaltime_from_timet_with_zone(time_t(fields), e.dtstart.is_date, nullptr);
        t.zone = e.dtstart.zone;
        return t;
    };
    std::optional<qint64> until;
    if (!icaltime_is_null_time(r.until))
        until = keyOf(r.until) + (r.until.is_date ? kDay - 1 : 0);

    const qint64 start = fieldsOf(e.dtstart);
    const qint64 base = floorDiv(start, unit_) * unit_;
    const qint64 lowFields = fieldsAt(low);
    // Zone offsets keep a key within a day of its fields.
    const qint64 lastFields = fieldsAt(high) + (zoned ? kDay : 0);
    const bool filtered = hasLimits();
    const qint64 perPeriod = qint64(offsets_.size());

    // COUNT counts the matches from DTSTART on (DTSTART among them when it matches,
    // as libical counts). Without filters every candidate matches, so the number
    // at any period is known without walking there.
    qint64 period = 0;
    qint64 number = 0;
    if (r.count == 0 || !filtered) {
        // This is the first period whose span can reach lowFields, rounded up by ceil(x /
        // period_). Daily from 10:00, with low on day 5 at 08:00: x = 4 days + 28801 s, so period
        // = 5 and number = 1 + 4 * 1 = 5, the days 0 to 4.
        period = std::max<qint64>(0, -floorDiv(-(lowFields - base - unit_ + 1), period_));
        if (period > 0) {
            const qint64 fromStart =
                std::count_if(offsets_.begin(), offsets_.end(), [&](qint64 o) { return base + o >= start; });
            number = fromStart + (period - 1) * perPeriod;
        }
    }
    std::vector<qint64> hits;
    for (;; ++period) {
        const qint64 from = base + period * period_;
        // Each period costs one step per offset, whether it matches or not.
        if (from >= lastFields || allowance.steps < perPeriod)
            return;
        allowance.steps -= perPeriod;
        hits.clear();
        for (qint64 offset : offsets_)
            if (!filtered || matches(from + offset))
                hits.push_back(from + offset);
        select(hits);
        for (qint64 fields : hits) {
            if (fields < start)
                continue;
            if (r.count > 0 && number >= r.count)
                return;
            ++number;
            // DTSTART is counted toward COUNT, but it is not emitted again.
            if (fields == start)
                continue; // DTSTART comes on its own
            const icaltimetype t = timeAt(fields);
            const qint64 key = zoned ? keyOf(t) : fields;
            if ((until && key > *until) || key >= high || !keep(t, key, low, allowance, out))
                return;
        }
    }
}

bool FixedRateRule::hasLimits() const
{
    return !hourLimit_.empty() || !minuteLimit_.empty() || !secondLimit_.empty() || !months_.empty() ||
           !weekdays_.empty() || !monthDays_.empty() || !yearDays_.empty() || !setPositions_.empty();
}

bool FixedRateRule::matches(qint64 fields) const
{
    const qint64 second = floorMod(fields, kDay);
    if (!within(hourLimit_, int(second / 3600)) || !within(minuteLimit_, int(second / 60 % 60)) ||
        !within(secondLimit_, int(second % 60)))
        return false;
    if (months_.empty() && weekdays_.empty() && monthDays_.empty() && yearDays_.empty())
        return true;
    const QDate date = dateOfFields(fields);
    const auto dayIn = [](const std::vector<int>& set, int day, int length) {
        // A negative value counts from the end: -1 in a 31-day month matches day 31.
        return set.empty() ||
               std::any_of(set.begin(), set.end(), [&](int v) { return v == day || v == day - length - 1; });
    };
    // libical counts weekdays from Sunday = 1.
    return within(months_, date.month()) && within(weekdays_, date.dayOfWeek() % 7 + 1) &&
           dayIn(monthDays_, date.day(), date.daysInMonth()) && dayIn(yearDays_, date.dayOfYear(), date.daysInYear());
}

void FixedRateRule::select(std::vector<qint64>& hits) const
{
    if (setPositions_.empty())
        return;
    std::vector<qint64> picked;
    const qsizetype n = qsizetype(hits.size());
    for (int position : setPositions_) {
        // Positive positions are 1-based from the first hit, negative ones from the last; 0 and
        // out-of-range positions pick nothing. With five hits, -1 picks index 4.
        const qsizetype i = position > 0 ? position - 1 : n + position;
        if (position != 0 && i >= 0 && i < n)
            picked.push_back(hits[size_t(i)]);
    }
    // The picks return in time order, with each hit only once.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    hits = std::move(picked);
}

} // namespace platform::linux_::calendar
