/*
 * Converts between UTC seconds and the user's wall clock. span_ holds the offset and the UTC
 * interval between two of the zone's transitions. Any later question inside that interval is
 * answered by a comparison. Its initial from=1, to=0 is empty, so the first call always looks the
 * offset up. wallToUtc, startOfDay and momentOf are all built on offsetAt.
 */
#include "platform/linux/calendar/LocalZone.h"

#include "platform/linux/calendar/CalendarTime.h"

#include <limits>

namespace platform::linux_::calendar {
namespace {

QTimeZone systemZone()
{
    // An empty TZ is UTC to the C library, and so to the rest of the application.
    if (qEnvironmentVariableIsSet("TZ") && qEnvironmentVariableIsEmpty("TZ"))
        return QTimeZone::utc();
    return QTimeZone::systemTimeZone();
}

} // namespace

LocalZone::LocalZone() : zone_(systemZone()) {}

int LocalZone::offsetAt(qint64 utc) const
{
    if (utc >= span_.from && utc < span_.to)
        return span_.offset;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
    // With no usable zone, the C library is asked every time and span_ is left alone.
    if (!zone_.isValid())
        return at.toLocalTime().offsetFromUtc();
    // The offset holds from the zone's last change up to its next one.
    const QTimeZone::OffsetData previous = zone_.previousTransition(at.addSecs(1));
    const QTimeZone::OffsetData next = zone_.nextTransition(at);
    span_ = {previous.atUtc.isValid() ? previous.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
             next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max(),
             zone_.offsetFromUtc(at)};
    return span_.offset;
}

// Tries the offset from a day before, then from a day after, keeping the one that is in force at
// its own result. Spring forward from +1h to +2h at 02:00: for 02:30, both tries fail, so it
// returns 01:30 UTC, which reads 03:30. Fall back from +2h to +1h at 03:00: for 02:30, the +2h try
// holds and gives 00:30 UTC, the first of the two.
qint64 LocalZone::wallToUtc(qint64 fields) const
{
    const int before = offsetAt(fields - kDay);
    if (offsetAt(fields - before) == before)
        return fields - before;
    const int after = offsetAt(fields + kDay);
    if (offsetAt(fields - after) == after)
        return fields - after;
    return fields - before;
}

qint64 LocalZone::startOfDay(const QDate& date) const
{
    return wallToUtc((date.toJulianDay() - kUnixEpochJulianDay) * kDay);
}

// Dates become the user's local midnight. Zoned values go straight through keyOf, and floating
// values are converted as wall times of the user's zone.
qint64 LocalZone::momentOf(const icaltimetype& t) const
{
    if (t.is_date)
        return startOfDay(dateOf(t));
    if (t.zone)
        return keyOf(t);
    return wallToUtc(keyOf(t));
}

} // namespace platform::linux_::calendar
