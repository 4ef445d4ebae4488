/*
 * Keeps the store's calendar state in step with the platform event store. refreshCalendar reads
 * the access status: without full access it clears the events and sets a message; with it, it
 * starts a change watch and reads the visible week asynchronously. Each read carries a generation
 * number, so a finished read is applied only if no newer refresh began and the store still exists.
 * Changing the visible week, creating an event and a granted access request all end in a refresh,
 * so permission, events and message are worked out in one place.
 */
#include "store/VelkStore.h"

#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "platform/LogCategories.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "store/CalendarWeek.h"
#include "store/Published.h"

#include <algorithm>
#include <limits>

namespace {

const QString kConnectText = QStringLiteral("Connect your Mac calendar to view and create events.");
const QString kAccessOffText =
    QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.");
const QString kNoPermissionText = QStringLiteral("Allow calendar access before creating an event.");
const QString kNoTitleText = QStringLiteral("Please enter an event title.");
const QString kNoCalendarText = QStringLiteral("No writable calendar is available on this Mac.");
const QString kSaveFailedPrefix = QStringLiteral("Couldn't save the event: ");

constexpr qint64 kShortestEventMinutes = 15;

} // namespace

void VelkStore::refreshCalendar()
{
    const ComputedValuesHold hold(*this);
    // Stamped before any early return, so a refresh that makes no read still counts as the latest
    // scan.
    lastCalendarScan_ = services_.clock->now();
    calendarDay_ = lastCalendarScan_.toLocalTime().date();
    // Whatever an older read still brings is out of date now.
    const quint64 generation = ++calendarReadGeneration_;
    // Cleared here because the superseded read's callback is dropped and will never clear it.
    calendarReading_ = false;
    const platform::CalendarAuthorization status = eventStore().authorizationStatus();
    const bool fullAccess = status == platform::CalendarAuthorization::fullAccess;
    setCalendarPermission(fullAccess);
    if (!fullAccess) {
        qCDebug(platform::calendarLog, "no calendar access (status %d): no read", int(status));
        setCalendarEvents({});
        // Restricted or denied means switched off in the system; any other status without full
        // access gets the invitation to connect.
        const bool turnedOff =
            status == platform::CalendarAuthorization::restricted || status == platform::CalendarAuthorization::denied;
        setCalendarMessage(turnedOff ? kAccessOffText : kConnectText);
        // Every exit path schedules, so the routine's next wake-up reflects this scan.
        scheduleTick();
        return;
    }
    // The watch is started only once access is full; it calls refreshCalendar on each change.
    watchCalendar();

    const auto week = CalendarWeek::range(calendarVisibleStart_);
    // With no range for the visible start, no read is made and the events already shown stay.
    if (!week) {
        scheduleTick();
        return;
    }
    // Read and parsed on the database's worker where it has one; only the finished
    // week comes back to this thread.
    calendarReading_ = true;
    qCDebug(platform::calendarLog, "reading events from %s to %s", qUtf8Printable(week->first.toString(Qt::ISODate)),
            qUtf8Printable(week->second.toString(Qt::ISODate)));
    eventStore().readEvents(week->first, week->second,
                            [self = QPointer<VelkStore>(this), generation](QList<platform::CalendarEvent> found) {
                                // For example, refresh A takes generation 4 and refresh B takes 5;
                                // A's events arriving after B compare 4 with 5 and are dropped.
                                if (!self || generation != self->calendarReadGeneration_) {
                                    qCDebug(platform::calendarLog, "an older read's %lld events dropped",
                                            qint64(found.size()));
                                    return;
                                }
                                qCDebug(platform::calendarLog, "read %lld events", qint64(found.size()));
                                const ComputedValuesHold hold(*self);
                                self->calendarReading_ = false;
                                self->setCalendarEvents(CalendarWeek::records(std::move(found)));
                                self->setCalendarMessage(QString());
                            });
    scheduleTick();
}

void VelkStore::watchCalendar()
{
    // At most one watch at a time.
    if (calendarWatch_)
        return;
    calendarWatch_ = eventStore().observeChanges(this, [this] { refreshCalendar(); });
    if (calendarWatch_)
        connect(calendarWatch_, &QObject::destroyed, this, [this] { scheduleTick(); });
}

void VelkStore::requestCalendar()
{
    platform::postToMain(this, [this] {
        // The answer may come on any thread; it is handled back on the main thread, and
        // only while the store still exists.
        const QPointer<VelkStore> self(this);
        // The granted flag is ignored: any answer without an error leads to a refresh, which reads
        // the status itself.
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
    // With an invalid URL nothing is opened.
    if (url.isValid())
        services_.workspace->open(url);
}

void VelkStore::setCalendarVisibleStart(const QDateTime& date)
{
    // Normalised to the start of its day; a refresh follows even when the value is unchanged.
    publish(this, calendarVisibleStart_, CalendarWeek::startOfDay(date), &VelkStore::calendarVisibleStartChanged);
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
    // Durations under 15 minutes are raised to 15, e.g. 5 gives 900 seconds and 90 gives 5400; a
    // product that overflows is clamped to the largest qint64.
    if (__builtin_mul_overflow(std::max(kShortestEventMinutes, durationMinutes), qint64(60), &seconds))
        seconds = std::numeric_limits<qint64>::max();
    // save returns error text on failure and nothing on success.
    if (const std::optional<QString> error = eventStore().save({trimmed, date, date.addSecs(seconds), *calendar})) {
        setCalendarMessage(kSaveFailedPrefix + *error);
        return false;
    }
    setCalendarMessage(QString());
    // The read that follows brings the new event into the week.
    refreshCalendar();
    return true;
}

bool VelkStore::calendarAccessDenied() const
{
    // Only denied counts here; restricted does not.
    return eventStore().authorizationStatus() == platform::CalendarAuthorization::denied;
}
