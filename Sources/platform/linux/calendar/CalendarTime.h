#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QDate>
#include <QtGlobal>
#include <libical/ical.h>

// Times of calendar files as plain seconds. A "key" orders occurrences and tests them
// against a window: exact for zoned times, the wall-clock fields read as UTC for dates
// and floating times, which the slack below allows for.
namespace platform::linux_::calendar {

enum class TimeKind { date, floating, zoned };

constexpr qint64 kDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;
// Dates and floating times are compared by their fields read as UTC; local time is
// never more than 14 h away, so two days of slack keeps every candidate.
constexpr qint64 kLocalSlack = 2 * kDay;

inline qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
inline qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// A time's own fields read as UTC seconds.
inline qint64 fieldsOf(icaltimetype t)
{
    t.zone = nullptr;
    return qint64(icaltime_as_timet(t));
}

inline qint64 keyOf(const icaltimetype& t)
{
    if (!t.is_date && t.zone)
        return qint64(icaltime_as_timet_with_zone(t, t.zone));
    return fieldsOf(t);
}

inline QDate dateOf(const icaltimetype& t) { return QDate(t.year, t.month, t.day); }

inline QDate dateOfFields(qint64 fields) { return QDate::fromJulianDay(floorDiv(fields, kDay) + kUnixEpochJulianDay); }

} // namespace platform::linux_::calendar
