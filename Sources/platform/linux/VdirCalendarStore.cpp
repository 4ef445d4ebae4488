#include "platform/linux/VdirCalendarStore.h"

#include "platform/MainQueue.h"
#include "platform/linux/InotifyFolderWatch.h"
#include "platform/linux/WholeFileWrite.h"
#include "platform/linux/XdgPaths.h"
#include "platform/linux/calendar/CalendarFileCache.h"
#include "platform/linux/calendar/LocalZone.h"
#include "platform/linux/calendar/Recurrence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_ {

using namespace calendar;

namespace {

// Appends the occurrence when it overlaps [windowStart, windowEnd) (milliseconds).
void emitIfOverlapping(const CachedEvent& e, const Occurrence& o, const LocalZone& zone, qint64 windowStart,
                       qint64 windowEnd, QList<CalendarEvent>& out)
{
    const qint64 start = zone.momentOf(o.start);
    qint64 end = start;
    if (o.end)
        end = !icaltime_is_null_time(*o.end) && dateOf(*o.end).isValid() ? zone.momentOf(*o.end) : start;
    else if (e.kind == TimeKind::date)
        end = zone.startOfDay(dateOf(o.start).addDays(e.lengthDays));
    else if (!o.start.is_date && !o.start.zone)
        end = zone.wallToUtc(o.key + e.lengthSeconds); // floating: the end is a wall-clock time too
    else
        end = start + e.lengthSeconds;
    end = std::max(end, start);
    // Overlap decides, not the start; an event of no length counts where it starts.
    if (!(start * 1000 < windowEnd && (end * 1000 > windowStart || start * 1000 >= windowStart)))
        return;
    out.append({e.identifier, e.title, zone.at(start), zone.at(end), e.kind == TimeKind::date, e.location});
}

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

VdirCalendarStore::VdirCalendarStore(QString root)
    : root_(QDir::cleanPath(std::move(root))), files_(std::make_unique<CalendarFileCache>())
{
    // One read at a time; the thread ends when no read has come for a while.
    reader_.setMaxThreadCount(1);
    reader_.setExpiryTimeout(5000);
}

VdirCalendarStore::~VdirCalendarStore() { reader_.waitForDone(); }

QString VdirCalendarStore::standardRoot() { return xdgDataHome() + QStringLiteral("/velk/calendars"); }

CalendarAuthorization VdirCalendarStore::authorizationStatus()
{
    // A first run finds no folder yet: make it, so that the user has a place to link
    // or sync calendars into. A root that cannot be made or read is access turned off.
    QDir().mkpath(root_);
    const std::string path = nativePath(root_);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(path.c_str(), R_OK | X_OK) != 0)
        return CalendarAuthorization::denied;
    return CalendarAuthorization::fullAccess;
}

void VdirCalendarStore::requestFullAccess(AccessCompletion completion)
{
    // Nothing to ask: file permissions are the only gate.
    completion(true, std::nullopt);
}

void VdirCalendarStore::readEvents(const QDateTime& start, const QDateTime& end, EventsCompletion completion)
{
    reader_.start([this, start, end, completion = std::move(completion)]() mutable {
        QList<CalendarEvent> found = events(start, end);
        postToMain(
            [completion = std::move(completion), found = std::move(found)]() mutable { completion(std::move(found)); });
    });
}

QObject* VdirCalendarStore::observeChanges(QObject* context, std::function<void()> changed)
{
    if (!context)
        return nullptr;
    QDir().mkpath(root_);
    // Calendars come and go as folders of the root: each change looks again at which
    // folders to watch before it is reported.
    const QString root = root_;
    const auto calendarFolders = [root] {
        QStringList folders{root};
        for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << root + QLatin1Char('/') + name;
        return folders;
    };
    auto* watch = new InotifyFolderWatch(context);
    if (!watch->addFolder(root)) {
        delete watch;
        return nullptr;
    }
    watch->setFolders(calendarFolders());
    QObject::connect(watch, &InotifyFolderWatch::changed, context,
                     [watch, calendarFolders, changed = std::move(changed)] {
                         watch->setFolders(calendarFolders());
                         changed();
                     });
    return watch;
}

QList<CalendarEvent> VdirCalendarStore::events(const QDateTime& start, const QDateTime& end)
{
    QList<CalendarEvent> singles;
    if (!start.isValid() || !end.isValid() || !(start < end))
        return singles;
    const qint64 startMs = start.toMSecsSinceEpoch();
    const qint64 endMs = end.toMSecsSinceEpoch();
    const SecondsWindow window{floorDiv(startMs, 1000), -floorDiv(-endMs, 1000)};
    const std::lock_guard lock(readMutex_);
    files_->rescan(root_, window, kKeptFileBytes);
    // Whatever this read returns, a large file is not kept for the next.
    struct Release {
        CalendarFileCache& files;
        ~Release() { files.releaseFilesLargerThan(kKeptFileBytes); }
    } release{*files_};
    const LocalZone zone;

    // Single events first: each is one occurrence and costs nothing to find. Series
    // are noted with their place in the path order, which the result keeps.
    Allowance left{kReadSteps, kReadOccurrences, threadCpuNanoseconds() + kSearchNanoseconds};
    struct Series {
        qsizetype at;
        CachedEvent* event;
    };
    std::vector<Series> series;
    for (auto& [path, file] : files_->files()) {
        for (CachedEvent& e : file.parsed->events) {
            if (e.recurring) {
                series.push_back({singles.size(), &e});
                continue;
            }
            const auto [low, high] = e.startRange(window);
            if (e.startKey >= low && e.startKey < high && left.occurrences > 0) {
                const qsizetype before = singles.size();
                emitIfOverlapping(e, {e.dtstart, e.startKey, std::nullopt}, zone, startMs, endMs, singles);
                left.occurrences -= singles.size() - before;
            }
        }
    }
    if (series.empty())
        return singles;

    // Then the series share what is left; each gets at least as much as those before it.
    QList<CalendarEvent> result;
    result.reserve(singles.size() + series.size());
    qsizetype copied = 0;
    for (size_t i = 0; i < series.size(); ++i) {
        for (; copied < series[i].at; ++copied)
            result.append(std::move(singles[copied]));
        CachedEvent& e = *series[i].event;
        const Allowance given = left.shareFor(qsizetype(series.size() - i));
        Allowance unspent = given;
        const auto [low, high] = e.startRange(window);
        for (const Occurrence& o : expand(e, low, high, unspent))
            emitIfOverlapping(e, o, zone, startMs, endMs, result);
        left.spend(given, unspent);
    }
    for (; copied < singles.size(); ++copied)
        result.append(std::move(singles[copied]));
    return result;
}

std::optional<QString> VdirCalendarStore::defaultCalendarForNewEvents()
{
    const QString folder = root_ + QStringLiteral("/default");
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const std::string path = nativePath(folder);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(path.c_str(), W_OK | X_OK) != 0)
        return std::nullopt;
    return QStringLiteral("default");
}

std::optional<QString> VdirCalendarStore::save(const NewCalendarEvent& event)
{
    if (event.calendar.isEmpty() || event.calendar.contains(QLatin1Char('/')) ||
        event.calendar.startsWith(QLatin1Char('.')))
        return QStringLiteral("The calendar “%1” does not exist.").arg(event.calendar);
    if (!event.start.isValid() || !event.end.isValid())
        return QStringLiteral("The event has no valid date.");
    const QString folder = root_ + QLatin1Char('/') + event.calendar;
    if (!QDir().mkpath(folder))
        return QStringLiteral("The calendar folder “%1” could not be created.").arg(folder);

    QString uid;
    QString path;
    do {
        uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        path = folder + QLatin1Char('/') + uid + QStringLiteral(".ics");
    } while (QFileInfo::exists(path));

    icaltimezone* utc = icaltimezone_get_utc_timezone();
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Velk//Velk Calendar//EN"));
    icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(icaltime_current_time_with_zone(utc)));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(icaltime_from_timet_with_zone(
                                           time_t(event.start.toSecsSinceEpoch()), 0, utc)));
    icalcomponent_add_property(
        vevent, icalproperty_new_dtend(icaltime_from_timet_with_zone(time_t(event.end.toSecsSinceEpoch()), 0, utc)));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title.toUtf8().constData()));
    icalcomponent_add_component(calendar, vevent);
    char* text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(text ? text : "");
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);

    // Written aside and renamed into place: a sync tool never sees half an event, and a
    // failed write (a full disk) leaves nothing behind. A new event never replaces a file.
    if (const auto failure = writeWholeFile(path, bytes, {.replace = false}))
        return QStringLiteral("“%1” could not be written: %2").arg(path, failure->detail);
    return std::nullopt;
}

QUrl VdirCalendarStore::accessSettingsUrl()
{
    QDir().mkpath(root_);
    return QUrl::fromLocalFile(root_);
}

} // namespace platform::linux_
