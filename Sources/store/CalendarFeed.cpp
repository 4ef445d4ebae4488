/*
 * Keeps the Calendar tab's state in step with the calendar database. refreshCalendar() is the hub:
 * it stamps the scan time and day, starts a new read generation and publishes the permission.
 * Without full access it clears the events and sets a message; with it, it starts watching for
 * changes and asks for the visible week, applying the answer only if no newer refresh has begun
 * since. The store's routine uses step() and msUntilNextStep() to rescan when nothing is watched
 * or the day turns, and nextStepChanged tells it to ask again.
 */
#include "store/CalendarFeed.h"

#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "platform/LogCategories.h"
#include "platform/MainQueue.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "store/CalendarWeek.h"
#include "store/ChangeBatch.h"
#include "store/Published.h"

#include <algorithm>
#include <limits>

namespace {

// Texts published as calendarMessage; the save-failed prefix is followed by the store's own error
// text.
const QString kConnectText = QStringLiteral("Connect your Mac calendar to view and create events.");
const QString kAccessOffText =
    QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.");
const QString kNoPermissionText = QStringLiteral("Allow calendar access before creating an event.");
const QString kNoTitleText = QStringLiteral("Please enter an event title.");
const QString kNoCalendarText = QStringLiteral("No writable calendar is available on this Mac.");
const QString kSaveFailedPrefix = QStringLiteral("Couldn't save the event: ");

// Shorter durations are saved as 15 minutes; the rescan interval matters only while no watch
// exists.
constexpr qint64 kShortestEventMinutes = 15;
constexpr qint64 kCalendarRescanMs = 60'000;

} // namespace

// lastScan_ starts in the distant past and day_ null, so the first step() always finds a rescan
// due.
CalendarFeed::CalendarFeed(const platform::Services& services, ChangeBatch& batch, QObject* parent)
    : QObject(parent), services_(services), batch_(batch), week_(std::make_unique<CalendarWeek>()),
      calendarVisibleStart_(CalendarWeek::startOfDay(services_.clock->now())), lastScan_(platform::Clock::distantPast())
{
}

CalendarFeed::~CalendarFeed() = default;

platform::CalendarStore& CalendarFeed::eventStore() const { return *services_.calendarStore; }

void CalendarFeed::refreshCalendar()
{
    const ChangeBatch::Hold hold(batch_);
    lastScan_ = services_.clock->now();
    day_ = lastScan_.toLocalTime().date();
    // Whatever an older read still brings is out of date now.
    const quint64 generation = ++readGeneration_;
    reading_ = false;
    const platform::CalendarAuthorization status = eventStore().authorizationStatus();
    const bool fullAccess = status == platform::CalendarAuthorization::fullAccess;
    setCalendarPermission(fullAccess);
    if (!fullAccess) {
        qCDebug(platform::calendarLog, "no calendar access (status %d): no read", int(status));
        setCalendarEvents({});
        const bool turnedOff =
            status == platform::CalendarAuthorization::restricted || status == platform::CalendarAuthorization::denied;
        setCalendarMessage(turnedOff ? kAccessOffText : kConnectText);
        emit nextStepChanged();
        return;
    }
    // Watching begins only once full access is known; without it no watch is asked for.
    watchCalendar();

    const auto week = CalendarWeek::range(calendarVisibleStart_);
    // No week range means no read: reading_ stays false and the events stay as they were.
    if (!week) {
        emit nextStepChanged();
        return;
    }
    // Read and parsed on the database's worker where it has one; only the finished
    // week comes back to this thread.
    reading_ = true;
    qCDebug(platform::calendarLog, "reading events from %s to %s", qUtf8Printable(week->first.toString(Qt::ISODate)),
            qUtf8Printable(week->second.toString(Qt::ISODate)));
    eventStore().readEvents(week->first, week->second,
                            [self = QPointer<CalendarFeed>(this), generation](QList<platform::CalendarEvent> found) {
                                // Example: refresh A takes generation 1, refresh B takes 2; A's
                                // answer arrives carrying 1 while readGeneration_ is 2, so it is
                                // dropped.
                                if (!self || generation != self->readGeneration_) {
                                    qCDebug(platform::calendarLog, "an older read's %lld events dropped",
                                            qint64(found.size()));
                                    return;
                                }
                                qCDebug(platform::calendarLog, "read %lld events", qint64(found.size()));
                                const ChangeBatch::Hold hold(self->batch_);
                                self->reading_ = false;
                                self->setCalendarEvents(CalendarWeek::records(std::move(found)));
                                self->setCalendarMessage(QString());
                            });
    emit nextStepChanged();
}

void CalendarFeed::watchCalendar()
{
    if (watch_)
        return;
    // observeChanges may give null, leaving watch_ empty and the 60 s rescans on; when the watch
    // object is destroyed the QPointer clears, the routine is told, and the next refresh watches
    // again.
    watch_ = eventStore().observeChanges(this, [this] { refreshCalendar(); });
    if (watch_)
        connect(watch_, &QObject::destroyed, this, [this] { emit nextStepChanged(); });
}

void CalendarFeed::requestCalendar()
{
    platform::postToMain(this, [this] {
        // The answer may come on any thread; it is handled back on the main thread, and
        // only while the feed still exists.
        const QPointer<CalendarFeed> self(this);
        // The granted flag is ignored: an error becomes the message, anything else leads to a
        // fresh read, which publishes the real permission.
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

void CalendarFeed::showCalendarPermissions()
{
    const QUrl url = eventStore().accessSettingsUrl();
    // An invalid URL opens nothing.
    if (url.isValid())
        services_.workspace->open(url);
}

bool CalendarFeed::createCalendarEvent(const QString& title, const QDateTime& date, qint64 durationMinutes)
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
    // Example: 60 minutes gives 3600 s, 5 minutes is raised to 15 and gives 900 s; a product that
    // overflows qint64 is capped at its maximum.
    if (__builtin_mul_overflow(std::max(kShortestEventMinutes, durationMinutes), qint64(60), &seconds))
        seconds = std::numeric_limits<qint64>::max();
    // save() gives error text on failure and nothing on success.
    if (const std::optional<QString> error = eventStore().save({trimmed, date, date.addSecs(seconds), *calendar})) {
        setCalendarMessage(kSaveFailedPrefix + *error);
        return false;
    }
    setCalendarMessage(QString());
    // Reads the week again so the new event appears.
    refreshCalendar();
    return true;
}

bool CalendarFeed::calendarAccessDenied() const
{
    return eventStore().authorizationStatus() == platform::CalendarAuthorization::denied;
}

// --- the routine's part ---

int CalendarFeed::startingWithinTheHour(const QDateTime& now) const { return week_->startingWithinTheHour(now); }

void CalendarFeed::step()
{
    const QDateTime now = services_.clock->now();
    // Example: with no watch and the last scan 61 s ago, or with the local date past day_, a
    // refresh runs; a watched calendar rescans only on the day's change.
    if ((!watch_ && lastScan_.msecsTo(now) > kCalendarRescanMs) || now.toLocalTime().date() != day_)
        refreshCalendar();
}

std::optional<qint64> CalendarFeed::msUntilNextStep(const QDateTime& now) const
{
    std::optional<qint64> next;
    // Keeps the soonest of the due times offered.
    const auto due = [&next](qint64 ms) { next = std::min(next.value_or(ms), ms); };
    if (!watch_)
        due(kCalendarRescanMs + 1 - lastScan_.msecsTo(now));
    if (const std::optional<QDateTime> change = week_->nextCountChange(now))
        due(now.msecsTo(*change));
    return next;
}

// --- setters ---

void CalendarFeed::setCalendarEvents(QList<VelkEvent> value)
{
    // The handler hands the events to week_ so the within-the-hour count and its next change
    // follow them.
    publishHandled(this, calendarEvents_, std::move(value), &CalendarFeed::calendarEventsChanged, [this] {
        week_->setEvents(calendarEvents_);
        emit nextStepChanged();
    });
}
void CalendarFeed::setCalendarVisibleStart(const QDateTime& date)
{
    publish(this, calendarVisibleStart_, CalendarWeek::startOfDay(date), &CalendarFeed::calendarVisibleStartChanged);
    // Reads the week even when the start is unchanged.
    refreshCalendar();
}
void CalendarFeed::setCalendarPermission(bool value)
{
    publish(this, calendarPermission_, std::move(value), &CalendarFeed::calendarPermissionChanged);
}
void CalendarFeed::setCalendarMessage(QString value)
{
    publish(this, calendarMessage_, std::move(value), &CalendarFeed::calendarMessageChanged);
}
