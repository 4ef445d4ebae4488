#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace platform {

// How far the user lets the application into the calendar database. The raw values
// are fixed; a store may report a value outside this list, which counts as no access.
enum class CalendarAuthorization : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    fullAccess = 3,
    writeOnly = 4,
};

// One occurrence of an event, as the query returns it. Each occurrence of a
// repeating event comes as its own item and shares the series' identifier.
struct CalendarEvent {
    std::optional<QString> identifier; // absent when the database has none for it
    std::optional<QString> title;      // absent when the event has no title at all
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    std::optional<QString> location;
};

// An event to be added to a calendar.
struct NewCalendarEvent {
    QString title;
    QDateTime start;
    QDateTime end;
    QString calendar; // as returned by defaultCalendarForNewEvents()
};

// The calendar database. Main thread only, apart from the access request's
// completion, which may arrive on any thread, and the work behind readEvents().
class CalendarStore {
public:
    virtual ~CalendarStore() = default;

    // The current access level, read without prompting.
    virtual CalendarAuthorization authorizationStatus() = 0;

    // Asks for full access. `completion` runs exactly once, possibly on another
    // thread, with either the answer or an error's description (then `granted` is false).
    using AccessCompletion = std::function<void(bool granted, std::optional<QString> error)>;
    virtual void requestFullAccess(AccessCompletion completion) = 0;

    // Every occurrence of every event of every calendar that overlaps [start, end),
    // in the database's own order.
    virtual QList<CalendarEvent> events(const QDateTime& start, const QDateTime& end) = 0;

    // The same read, for callers that must not wait for it: `completion` gets what
    // events() would return, on the main thread. A database whose reads grow with the
    // user's data reads on a worker and answers on a later turn; one that answers from
    // memory may answer at once.
    using EventsCompletion = std::function<void(QList<CalendarEvent>)>;
    virtual void readEvents(const QDateTime& start, const QDateTime& end, EventsCompletion completion)
    {
        completion(events(start, end));
    }

    // Calls `changed` on the main thread after the database changed behind the
    // application's back. Returns the watch, a child of `context`: it goes with
    // `context`, or by itself when the database's place goes. Null when this database
    // cannot tell: the caller then reads it again from time to time.
    virtual QObject* observeChanges(QObject* context, std::function<void()> changed)
    {
        Q_UNUSED(context);
        Q_UNUSED(changed);
        return nullptr;
    }

    // The calendar new events go to, or nothing when there is none to write to.
    virtual std::optional<QString> defaultCalendarForNewEvents() = 0;

    // Saves one event (this occurrence only) and commits at once. Nothing on success,
    // else the error's description.
    virtual std::optional<QString> save(const NewCalendarEvent& event) = 0;

    // Where the user manages the application's calendar access; invalid when there is no such place.
    virtual QUrl accessSettingsUrl() = 0;
};

} // namespace platform
