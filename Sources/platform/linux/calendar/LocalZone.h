#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QDateTime>
#include <QTimeZone>
#include <libical/ical.h>

namespace platform::linux_::calendar {

// The user's zone for one read. It is looked up once; every conversion after that is
// arithmetic over the span between two of the zone's changes, kept from the last
// question. (The C library stats /etc/localtime at each local-time call when TZ is
// unset, which made that most of a read's cost.)
class LocalZone {
public:
    LocalZone();

    int offsetAt(qint64 utc) const;

    // A wall-clock time (its fields as UTC seconds) as a moment. A time the clocks
    // skip reads with the offset in force before the change, as iCalendar does
    // (02:30 becomes 03:30); a time that happens twice is its first.
    qint64 wallToUtc(qint64 fields) const;

    qint64 startOfDay(const QDate& date) const;

    // All-day values are calendar dates in the user's zone, floating times are local
    // wall-clock times; only zoned values name an absolute moment.
    qint64 momentOf(const icaltimetype& t) const;

    QDateTime at(qint64 utc) const { return QDateTime::fromSecsSinceEpoch(utc, Qt::OffsetFromUTC, offsetAt(utc)); }

private:
    struct Span {
        qint64 from = 1;
        qint64 to = 0;
        int offset = 0;
    };
    QTimeZone zone_;
    mutable Span span_;
};

} // namespace platform::linux_::calendar
