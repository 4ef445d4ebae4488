/*
 * Turns calendar occurrences into display records, and counts the timed events that start within
 * the hour using a sorted vector of start times. records() sorts and filters the occurrences and
 * converts each one through record(). setEvents() must run before the two queries, which
 * binary-search timedEventStarts_ and rely on its ascending order.
 */
#include "store/CalendarWeek.h"

#include "platform/CalendarStore.h"

#include <QUuid>
#include <algorithm>
#include <charconv>

namespace {

const QString kUntitled = QStringLiteral("Untitled event");

// Seconds since 1970 as the shortest decimal that reads back as the same double,
// always with a fractional part and never with an exponent.
QString secondsText(const QDateTime& moment)
{
    // Fixed notation without a precision gives the shortest round-trip digits. 90061500 ms becomes
    // "90061.5", while a whole second such as 90061000 ms gives "90061" and gets ".0" below.
    const double seconds = double(moment.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QDateTime CalendarWeek::startOfDay(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    // Converted to local time first, so a UTC moment near midnight lands on the user's local day.
    return date.toLocalTime().date().startOfDay();
}

std::optional<std::pair<QDateTime, QDateTime>> CalendarWeek::range(const QDateTime& visibleStart)
{
    const QDateTime start = startOfDay(visibleStart);
    // An invalid start gives an invalid end, which the check below turns into nothing.
    const QDateTime end = start.isValid() ? start.date().addDays(days).startOfDay() : QDateTime();
    if (!end.isValid())
        return std::nullopt;
    return std::pair{start, end};
}

VelkEvent CalendarWeek::record(const platform::CalendarEvent& event)
{
    // An occurrence without an identifier gets a new uppercase UUID, so its id differs each time
    // it is read.
    const QString identifier = event.identifier.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return VelkEvent{identifier + QLatin1Char('-') + secondsText(event.start),
                     event.title.value_or(kUntitled),
                     event.start,
                     event.end,
                     event.isAllDay,
                     event.location.value_or(QString())};
}

QList<VelkEvent> CalendarWeek::records(QList<platform::CalendarEvent> found)
{
    // Sorted before filtering; the stable sort keeps the calendar's order among equal starts.
    std::stable_sort(
        found.begin(), found.end(),
        [](const platform::CalendarEvent& a, const platform::CalendarEvent& b) { return a.start < b.start; });
    QList<VelkEvent> events;
    events.reserve(found.size());
    for (const platform::CalendarEvent& event : found)
        if (event.start.isValid() && event.end.isValid())
            events.append(record(event));
    return events;
}

void CalendarWeek::setEvents(const QList<VelkEvent>& events)
{
    timedEventStarts_.clear();
    for (const VelkEvent& event : events) {
        if (!event.isAllDay && event.start.isValid())
            timedEventStarts_.push_back(event.start.toMSecsSinceEpoch());
    }
    std::sort(timedEventStarts_.begin(), timedEventStarts_.end());
}

int CalendarWeek::startingWithinTheHour(const QDateTime& now) const
{
    const qint64 from = now.toMSecsSinceEpoch();
    const auto first = std::lower_bound(timedEventStarts_.cbegin(), timedEventStarts_.cend(), from);
    // The count covers starts in [now, now + 1 h): starts at now, now + 59 min and now + 60 min
    // give 2.
    const auto last = std::lower_bound(first, timedEventStarts_.cend(), from + upcomingMilliseconds);
    return int(last - first);
}

std::optional<QDateTime> CalendarWeek::nextCountChange(const QDateTime& now) const
{
    const qint64 from = now.toMSecsSinceEpoch();
    std::optional<qint64> next;
    // An event starting more than an hour ahead comes within the hour...
    const auto entering =
        std::upper_bound(timedEventStarts_.cbegin(), timedEventStarts_.cend(), from + upcomingMilliseconds);
    if (entering != timedEventStarts_.cend())
        next = *entering - upcomingMilliseconds;
    // ...and one starting now or later stops counting just after its start.
    const auto leaving = std::lower_bound(timedEventStarts_.cbegin(), timedEventStarts_.cend(), from);
    if (leaving != timedEventStarts_.cend())
        next = std::min(next.value_or(*leaving + 1), *leaving + 1);
    if (!next)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*next, Qt::UTC);
}
