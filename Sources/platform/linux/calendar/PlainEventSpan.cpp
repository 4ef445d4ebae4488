/*
 * Scans a VEVENT's raw text line by line without libical. It reads DTSTART and DTEND by their
 * digits and answers false as soon as anything needs a full parse. Only properties at depth 1
 * count; nested components such as alarms are passed over. The zone is never applied, which is why
 * the window test widens the window by kMargin on both sides.
 */
#include "platform/linux/calendar/PlainEventSpan.h"

#include <QDate>
#include <optional>

namespace platform::linux_::calendar {
namespace {

// More than any zone's offset and the difference between two zones' offsets.
constexpr qint64 kMargin = 3 * kDay;

// "YYYYMMDD", "YYYYMMDDTHHMMSS" or "YYYYMMDDTHHMMSSZ" as its fields read as UTC seconds.
std::optional<qint64> plainFields(QByteArrayView value)
{
    // A fixed number of digits only; a non-digit rejects the value. Four digits at most cannot
    // overflow an int.
    const auto number = [&](qsizetype at, qsizetype digits) -> std::optional<int> {
        int n = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            if (value[i] < '0' || value[i] > '9')
                return std::nullopt;
            n = n * 10 + (value[i] - '0');
        }
        return n;
    };
    // Lengths 8 (date), 15 (floating or TZID date-time) and 16 ending in 'Z' are accepted. The Z
    // is then ignored like any zone.
    if (value.size() != 8 && value.size() != 15 && !(value.size() == 16 && value[15] == 'Z'))
        return std::nullopt;
    const auto year = number(0, 4), month = number(4, 2), day = number(6, 2);
    // QDate::isValid rejects dates such as 20240230 or month 13.
    if (!year || !month || !day || !QDate::isValid(*year, *month, *day))
        return std::nullopt;
    const qint64 days = QDate(*year, *month, *day).toJulianDay() - kUnixEpochJulianDay;
    if (value.size() == 8)
        return days * kDay;
    const auto hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
    // Second 60 is let through for a leap second. The 'T' is checked only here, after the date is
    // known to be valid.
    if (value[8] != 'T' || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    // Example: "19700102T010203" is 1 day after the epoch plus 3600 + 120 + 3 seconds, i.e. kDay +
    // 3723.
    return days * kDay + *hour * 3600 + *minute * 60 + *second;
}

} // namespace

bool plainlyOutside(const QByteArray& eventText, const SecondsWindow& window)
{
    std::optional<qint64> start, end;
    int depth = 0;
    QByteArrayView name;
    qsizetype at = 0;
    while (at < eventText.size()) {
        qsizetype stop = eventText.indexOf('\n', at);
        if (stop < 0)
            stop = eventText.size();
        QByteArrayView line = QByteArrayView(eventText).sliced(at, stop - at);
        at = stop + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // `name` still holds the previous line's property, so a folded DTSTART or DTEND is
        // recognised from its first line.
        if (line.startsWith(' ') || line.startsWith('\t')) {
            // A folded value of a property that matters cannot be read plainly.
            if (depth == 1 &&
                (name.compare("DTSTART", Qt::CaseInsensitive) == 0 || name.compare("DTEND", Qt::CaseInsensitive) == 0))
                return false;
            continue;
        }
        // The name runs to the first ':' or ';', so parameters such as TZID are not part of it.
        qsizetype nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != ':' && line[nameEnd] != ';')
            ++nameEnd;
        name = line.first(nameEnd);
        // The value follows the last ':', so with a TZID parameter it is still the date-time. With
        // no ':' at all, the whole line is taken.
        const QByteArrayView value = line.sliced(line.lastIndexOf(':') + 1);
        // BEGIN:VEVENT brings the depth to 1, and an alarm inside it to 2.
        if (name.compare("BEGIN", Qt::CaseInsensitive) == 0) {
            ++depth;
        } else if (name.compare("END", Qt::CaseInsensitive) == 0) {
            --depth;
        } else if (depth != 1) {
            continue; // an alarm's own properties
        } else if (name.compare("RRULE", Qt::CaseInsensitive) == 0 || name.compare("RDATE", Qt::CaseInsensitive) == 0 ||
                   name.compare("RECURRENCE-ID", Qt::CaseInsensitive) == 0 ||
                   name.compare("DURATION", Qt::CaseInsensitive) == 0) {
            return false;
        } else if (name.compare("DTSTART", Qt::CaseInsensitive) == 0) {
            // A second DTSTART, or one that is not in a plain form, leaves the answer to libical.
            if (start || !(start = plainFields(value)))
                return false;
        } else if (name.compare("DTEND", Qt::CaseInsensitive) == 0) {
            if (end || !(end = plainFields(value)))
                return false;
        }
    }
    if (!start)
        return false;
    // Without an end an event lasts a day at most (an all-day event's one day).
    const qint64 length = end ? std::max<qint64>(*end - *start, 0) : kDay;
    // Example: with a window of [W, W + 7 days) and kMargin of 3 days, a start at W + 10 days is
    // outside. A start at W + 9 days is not. An end before the start counts as a length of 0.
    return *start >= window.end + kMargin || *start + length + kMargin <= window.start;
}

} // namespace platform::linux_::calendar
