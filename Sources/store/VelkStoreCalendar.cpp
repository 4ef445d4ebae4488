#include "store/VelkStore.h"

#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "store/Published.h"
#include "platform/Workspace.h"

#include <QUuid>
#include <algorithm>
#include <charconv>
#include <limits>

namespace {

const QString kConnectText = QStringLiteral("Connect your Mac calendar to view and create events.");
const QString kAccessOffText = QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.");
const QString kNoPermissionText = QStringLiteral("Allow calendar access before creating an event.");
const QString kNoTitleText = QStringLiteral("Please enter an event title.");
const QString kNoCalendarText = QStringLiteral("No writable calendar is available on this Mac.");
const QString kSaveFailedPrefix = QStringLiteral("Couldn't save the event: ");
const QString kUntitled = QStringLiteral("Untitled event");

constexpr int kVisibleDays = 7;
constexpr qint64 kShortestEventMinutes = 15;

// The start of the date's day in the user's current zone.
QDateTime startOfDay(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date.toLocalTime().date().startOfDay();
}

// Seconds since 1970 as the shortest decimal that reads back as the same double,
// always with a fractional part and never with an exponent.
QString secondsText(const QDateTime& moment)
{
    const double seconds = double(moment.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

VelkEvent record(const platform::CalendarEvent& event)
{
    const QString identifier = event.identifier.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return VelkEvent{identifier + QLatin1Char('-') + secondsText(event.start),
                     event.title.value_or(kUntitled),
                     event.start,
                     event.end,
                     event.isAllDay,
                     event.location.value_or(QString())};
}

} // namespace

void VelkStore::refreshCalendar()
{
    lastCalendarScan_ = services_.clock->now();
    const platform::CalendarAuthorization status = eventStore().authorizationStatus();
    const bool fullAccess = status == platform::CalendarAuthorization::fullAccess;
    setCalendarPermission(fullAccess);
    if (!fullAccess) {
        setCalendarEvents({});
        const bool turnedOff = status == platform::CalendarAuthorization::restricted
            || status == platform::CalendarAuthorization::denied;
        setCalendarMessage(turnedOff ? kAccessOffText : kConnectText);
        return;
    }

    // Seven calendar days, not 7 × 24 h: 167 or 169 hours across a daylight-saving change.
    const QDateTime start = startOfDay(calendarVisibleStart_);
    const QDateTime end = start.isValid() ? start.date().addDays(kVisibleDays).startOfDay() : QDateTime();
    if (!end.isValid())
        return;

    QList<platform::CalendarEvent> found = eventStore().events(start, end);
    std::stable_sort(found.begin(), found.end(),
                     [](const platform::CalendarEvent& a, const platform::CalendarEvent& b) { return a.start < b.start; });
    QList<VelkEvent> events;
    events.reserve(found.size());
    for (const platform::CalendarEvent& event : found)
        if (event.start.isValid() && event.end.isValid())
            events.append(record(event));
    setCalendarEvents(std::move(events));
    setCalendarMessage(QString());
}

void VelkStore::requestCalendar()
{
    platform::postToMain(this, [this] {
        // The answer may come on any thread; it is handled back on the main thread, and
        // only while the store still exists.
        const QPointer<VelkStore> self(this);
        eventStore().requestFullAccess([self](bool, std::optional<QString> error) {
            platform::postToMain([self, error = std::move(error)] {
                if (!self)
                    return;
                if (error)
                    self->setCalendarMessage(*error);
                else
                    self->refreshCalendar();
            });
        });
    });
}

void VelkStore::showCalendarPermissions()
{
    const QUrl url = eventStore().accessSettingsUrl();
    if (url.isValid())
        services_.workspace->open(url);
}

void VelkStore::setCalendarVisibleStart(const QDateTime& date)
{
    publish(this, calendarVisibleStart_, startOfDay(date), &VelkStore::calendarVisibleStartChanged);
    refreshCalendar();
}

bool VelkStore::createCalendarEvent(const QString& title, const QDateTime& date, qint64 durationMinutes)
{
    // The flag of the last read: access granted since then counts only after a read.
    if (!calendarPermission_) {
        setCalendarMessage(kNoPermissionText);
        return false;
    }
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        setCalendarMessage(kNoTitleText);
        return false;
    }
    const std::optional<QString> calendar = eventStore().defaultCalendarForNewEvents();
    if (!calendar) {
        setCalendarMessage(kNoCalendarText);
        return false;
    }

    qint64 seconds = 0;
    if (__builtin_mul_overflow(std::max(kShortestEventMinutes, durationMinutes), qint64(60), &seconds))
        seconds = std::numeric_limits<qint64>::max();
    if (const std::optional<QString> error = eventStore().save({trimmed, date, date.addSecs(seconds), *calendar})) {
        setCalendarMessage(kSaveFailedPrefix + *error);
        return false;
    }
    setCalendarMessage(QString());
    refreshCalendar();
    return true;
}
