#include "platform/linux/VdirCalendarStore.h"

#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <numeric>
#include <dirent.h>
#include <fcntl.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_ {
namespace {

// A repeating rule may run for centuries at a one-second pace; no rule gets more
// steps than this per read, so a hostile file costs milliseconds, not minutes.
constexpr int kMaxRuleSteps = 20000;
// Dates and floating times are compared by their fields read as UTC; local time is
// never more than 14 h away, so two days of slack keeps every candidate.
constexpr qint64 kLocalSlack = 2 * 86400;
// File timestamps are as coarse as 2 s on some file systems: a file changed within
// that time of a read is read again next time, whatever its stamp says.
constexpr time_t kRacySeconds = 2;

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

enum class TimeKind { date, floating, zoned };

// Seconds for ordering and window tests: exact for zoned times, the wall-clock
// fields read as UTC for dates and floating times.
qint64 keyOf(const icaltimetype& t)
{
    if (!t.is_date && t.zone)
        return qint64(icaltime_as_timet_with_zone(t, t.zone));
    icaltimetype plain = t;
    plain.zone = nullptr;
    return qint64(icaltime_as_timet(plain));
}

QDate dateOf(const icaltimetype& t) { return QDate(t.year, t.month, t.day); }

// A floating wall-clock time (its fields read as UTC seconds) in the user's zone.
QDateTime wallClockToLocal(qint64 fields)
{
    const QDateTime asUtc = QDateTime::fromSecsSinceEpoch(fields, Qt::UTC);
    const QDateTime local(asUtc.date(), asUtc.time(), Qt::LocalTime);
    if (local.isValid())
        return local;
    // A time that the clocks skip going forward: read it with the offset in force
    // before the change, as iCalendar does (02:30 becomes 03:30).
    const int offsetBefore = QDateTime::fromSecsSinceEpoch(fields - 86400, Qt::UTC).toLocalTime().offsetFromUtc();
    return QDateTime::fromSecsSinceEpoch(fields - offsetBefore, Qt::UTC).toLocalTime();
}

// All-day values are calendar dates in the user's zone, floating times are local
// wall-clock times; only zoned values name an absolute moment.
QDateTime toDateTime(const icaltimetype& t)
{
    if (t.is_date)
        return dateOf(t).startOfDay();
    if (t.zone)
        return QDateTime::fromSecsSinceEpoch(keyOf(t), Qt::UTC).toLocalTime();
    return wallClockToLocal(keyOf(t));
}

icaltimezone* zoneFor(icalcomponent* event, icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid)
        return nullptr;
    for (icalcomponent* c = event; c; c = icalcomponent_get_parent(c))
        if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid))
            return zone;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid))
        return zone;
    return icaltimezone_get_builtin_timezone_from_tzid(tzid);
}

// A property's time with its TZID resolved; an unknown zone reads as floating time.
icaltimetype resolved(icaltimetype t, icalcomponent* event, icalproperty* property)
{
    if (icaltime_is_null_time(t) || t.is_date || icaltime_is_utc(t))
        return t;
    t.zone = zoneFor(event, property);
    return t;
}

std::optional<QString> textOf(icalcomponent* event, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    if (!property) {
        // libical drops a property with an empty value and leaves an error note in its
        // place; an empty text is still a text, unlike a missing one.
        const QByteArray note = QByteArray("No value for ") + icalproperty_kind_to_string(kind) + " property";
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY))
            if (const char* text = icalproperty_get_xlicerror(p); text && QByteArray(text).startsWith(note))
                return QString();
        return std::nullopt;
    }
    const char* text = icalvalue_get_text(icalproperty_get_value(property));
    return QString::fromUtf8(text ? text : "");
}

struct Exclusion {
    bool isDate = false;
    QDate date;
    qint64 key = 0;
};

} // namespace

struct CachedEvent {
    icalcomponent* component = nullptr; // owned by the file's tree
    std::optional<QString> uid;
    std::optional<QString> title;
    std::optional<QString> location;
    icaltimetype dtstart{};
    TimeKind kind = TimeKind::zoned;
    qint64 startKey = 0;
    qint64 lengthSeconds = 0; // timed events
    int lengthDays = 1;       // all-day events
    bool recurring = false;
    std::vector<Exclusion> exclusions; // EXDATEs and overridden occurrences
    // For each RRULE: the key of its last occurrence once the rule has been seen to end.
    std::vector<std::optional<qint64>> ruleEnds;

    qint64 slack() const { return kind == TimeKind::zoned ? 0 : kLocalSlack; }
    qint64 lengthKey() const { return kind == TimeKind::date ? qint64(lengthDays) * 86400 : lengthSeconds; }

    bool excluded(const icaltimetype& t, qint64 key) const
    {
        for (const Exclusion& x : exclusions)
            if (x.isDate ? x.date == dateOf(t) : x.key == key)
                return true;
        return false;
    }
};

struct VdirCalendarStore::ParsedFile {
    FileStamp stamp;
    // Changed so shortly before it was read that a further change could still carry
    // the same stamp (timestamps are coarse on many file systems): read it again.
    bool racy = false;
    // Kept only while a series needs it for expansion; single events keep what they need.
    icalcomponent* tree = nullptr;
    std::vector<CachedEvent> events;

    ParsedFile() = default;
    ParsedFile(const ParsedFile&) = delete;
    ParsedFile& operator=(const ParsedFile&) = delete;
    ~ParsedFile()
    {
        if (tree)
            icalcomponent_free(tree);
    }
};

namespace {

void collectEvents(icalcomponent* c, std::vector<icalcomponent*>& out)
{
    switch (icalcomponent_isa(c)) {
    case ICAL_VEVENT_COMPONENT:
        out.push_back(c);
        return;
    case ICAL_VCALENDAR_COMPONENT:
    case ICAL_XROOT_COMPONENT:
        for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            collectEvents(child, out);
        return;
    default:
        return;
    }
}

std::optional<CachedEvent> cache(icalcomponent* component)
{
    icalproperty* startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!startProperty)
        return std::nullopt;
    CachedEvent e;
    e.component = component;
    e.dtstart = resolved(icalproperty_get_dtstart(startProperty), component, startProperty);
    if (icaltime_is_null_time(e.dtstart) || !icaltime_is_valid_time(e.dtstart) || !dateOf(e.dtstart).isValid())
        return std::nullopt;
    e.kind = e.dtstart.is_date ? TimeKind::date : (e.dtstart.zone ? TimeKind::zoned : TimeKind::floating);
    e.startKey = keyOf(e.dtstart);
    if (const char* uid = icalcomponent_get_uid(component))
        e.uid = QString::fromUtf8(uid);
    e.title = textOf(component, ICAL_SUMMARY_PROPERTY);
    e.location = textOf(component, ICAL_LOCATION_PROPERTY);

    icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);
    icalproperty* durationProperty = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY);
    if (e.kind == TimeKind::date) {
        e.lengthDays = 1;
        if (endProperty) {
            const icaltimetype end = icalproperty_get_dtend(endProperty);
            if (!icaltime_is_null_time(end) && dateOf(end).isValid())
                e.lengthDays = int(dateOf(e.dtstart).daysTo(dateOf(end)));
        } else if (durationProperty) {
            const icaldurationtype d = icalproperty_get_duration(durationProperty);
            e.lengthDays = int(d.weeks * 7 + d.days) * (d.is_neg ? -1 : 1);
        }
        e.lengthDays = std::max(e.lengthDays, 0);
    } else {
        if (endProperty) {
            const icaltimetype end = resolved(icalproperty_get_dtend(endProperty), component, endProperty);
            if (!icaltime_is_null_time(end))
                e.lengthSeconds = keyOf(end) - e.startKey;
        } else if (durationProperty) {
            e.lengthSeconds = icaldurationtype_as_int(icalproperty_get_duration(durationProperty));
        }
        e.lengthSeconds = std::max<qint64>(e.lengthSeconds, 0);
    }

    // An overriding occurrence stands alone; its series leaves that slot out.
    if (icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY))
        return e;
    e.recurring = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);
    if (!e.recurring)
        return e;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
        e.ruleEnds.emplace_back();
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = resolved(icalproperty_get_exdate(p), component, p);
        if (!icaltime_is_null_time(t))
            e.exclusions.push_back({bool(t.is_date), dateOf(t), keyOf(t)});
    }
    return e;
}

// Reads and parses an open calendar file; null when it is not a regular file. The
// stamp comes from the same open file as the bytes.
std::unique_ptr<VdirCalendarStore::ParsedFile> parse(int fd, const timespec& readAt)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    auto file = std::make_unique<VdirCalendarStore::ParsedFile>();
    file->stamp = stampOf(st);
    file->racy = st.st_ctim.tv_sec + kRacySeconds >= readAt.tv_sec;

    // One read for the usual file: a short read of a regular file means its end.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype length = 0;
    for (;;) {
        if (length == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + length, size_t(bytes.size() - length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += n;
        if (length < bytes.size())
            break;
    }
    bytes.truncate(length);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        return file;
    file->tree = icalparser_parse_string(bytes.constData());
    if (!file->tree)
        return file;

    std::vector<icalcomponent*> components;
    collectEvents(file->tree, components);
    for (icalcomponent* c : components)
        if (auto e = cache(c))
            file->events.push_back(std::move(*e));

    // A series and its overriding occurrences share the UID (and, in a vdir, the file).
    for (const CachedEvent& override : file->events) {
        icalproperty* p = icalcomponent_get_first_property(override.component, ICAL_RECURRENCEID_PROPERTY);
        if (!p || !override.uid)
            continue;
        const icaltimetype t = resolved(icalproperty_get_recurrenceid(p), override.component, p);
        if (icaltime_is_null_time(t))
            continue;
        for (CachedEvent& series : file->events)
            if (series.recurring && series.uid == override.uid)
                series.exclusions.push_back({bool(t.is_date), dateOf(t), keyOf(t)});
    }

    // Most files hold one single event: keep its values, not the parsed tree. A zone
    // defined in the file lives in the tree, so zoned starts move to UTC first.
    if (std::none_of(file->events.begin(), file->events.end(), [](const CachedEvent& e) { return e.recurring; })) {
        for (CachedEvent& e : file->events) {
            if (e.kind == TimeKind::zoned)
                e.dtstart = icaltime_convert_to_zone(e.dtstart, icaltimezone_get_utc_timezone());
            e.component = nullptr;
        }
        icalcomponent_free(file->tree);
        file->tree = nullptr;
    }
    return file;
}

struct Occurrence {
    icaltimetype start;
    qint64 key;
    std::optional<icaltimetype> end; // an RDATE period's own end
};

bool hasByParts(const icalrecurrencetype& r)
{
    for (const short* part : {r.by_second, r.by_minute, r.by_hour, r.by_day, r.by_month_day, r.by_year_day,
                              r.by_week_no, r.by_month, r.by_set_pos})
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return true;
    return false;
}

icaltimetype shiftedWallClock(icaltimetype t, qint64 seconds)
{
    icaltime_adjust(&t, int(seconds / 86400), 0, 0, int(seconds % 86400));
    return t;
}

// Occurrences of one RRULE whose key lies in [low, high).
void expandRule(CachedEvent& e, size_t ruleIndex, icalrecurrencetype recur, qint64 low, qint64 high,
                std::vector<Occurrence>& out)
{
    if (recur.freq == ICAL_NO_RECURRENCE)
        return;
    std::optional<qint64>& ruleEnd = e.ruleEnds[ruleIndex];
    if (ruleEnd && *ruleEnd < low)
        return;
    if (!icaltime_is_null_time(recur.until) && keyOf(recur.until) + e.slack() < low)
        return;

    // COUNT rules are counted from DTSTART, so only rules without one may skip ahead.
    const bool skipAhead = recur.count == 0 && low > e.startKey;
    const bool subDaily = recur.freq == ICAL_SECONDLY_RECURRENCE || recur.freq == ICAL_MINUTELY_RECURRENCE
        || recur.freq == ICAL_HOURLY_RECURRENCE;
    icaltimetype from = e.dtstart;
    if (skipAhead && subDaily) {
        // The iterator's own skip loses the phase of intervals that do not divide a
        // day, so move DTSTART by whole steps of wall-clock time instead. With BY parts
        // the iterator's path depends on where it starts: move by whole weeks as well,
        // so that it starts at the same time of day and weekday as DTSTART.
        const qint64 unit = recur.freq == ICAL_SECONDLY_RECURRENCE ? 1 : recur.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 3600;
        qint64 step = unit * std::max<qint64>(1, recur.interval);
        if (hasByParts(recur))
            step = std::lcm(step, qint64(7 * 86400));
        icaltimetype lowWall = icaltime_from_timet_with_zone(time_t(low), 0, icaltimezone_get_utc_timezone());
        if (e.kind == TimeKind::zoned)
            lowWall = icaltime_convert_to_zone(lowWall, const_cast<icaltimezone*>(e.dtstart.zone));
        lowWall.zone = nullptr;
        icaltimetype startWall = e.dtstart;
        startWall.zone = nullptr;
        const qint64 steps = (icaltime_as_timet(lowWall) - icaltime_as_timet(startWall)) / step;
        if (steps > 0)
            from = shiftedWallClock(e.dtstart, steps * step);
    }
    icalrecur_iterator* it = icalrecur_iterator_new(recur, from);
    if (!it)
        return;
    if (skipAhead && !subDaily) {
        icaltimetype lowTime = icaltime_from_timet_with_zone(time_t(low), e.dtstart.is_date, nullptr);
        if (e.kind == TimeKind::zoned) {
            lowTime = icaltime_from_timet_with_zone(time_t(low), 0, icaltimezone_get_utc_timezone());
            lowTime = icaltime_convert_to_zone(lowTime, const_cast<icaltimezone*>(e.dtstart.zone));
        }
        if (!icalrecur_iterator_set_start(it, lowTime)) {
            icalrecur_iterator_free(it);
            it = icalrecur_iterator_new(recur, e.dtstart);
            if (!it)
                return;
        }
    }
    std::optional<qint64> last;
    for (int steps = 0; steps < kMaxRuleSteps; ++steps) {
        icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) {
            if (!skipAhead)
                ruleEnd = last.value_or(e.startKey);
            break;
        }
        t.zone = e.dtstart.zone;
        t.is_date = e.dtstart.is_date;
        const qint64 key = keyOf(t);
        last = key;
        if (key >= high)
            break;
        if (key >= low)
            out.push_back({t, key, std::nullopt});
    }
    icalrecur_iterator_free(it);
}

// Every occurrence of a series whose key lies in [low, high): DTSTART itself, each
// RRULE and RDATE, less EXDATEs and overridden slots.
std::vector<Occurrence> expand(CachedEvent& e, qint64 low, qint64 high)
{
    std::vector<Occurrence> found;
    if (e.startKey >= low && e.startKey < high)
        found.push_back({e.dtstart, e.startKey, std::nullopt});
    size_t ruleIndex = 0;
    for (icalproperty* p = icalcomponent_get_first_property(e.component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(e.component, ICAL_RRULE_PROPERTY), ++ruleIndex)
        expandRule(e, ruleIndex, icalproperty_get_rrule(p), low, high, found);
    for (icalproperty* p = icalcomponent_get_first_property(e.component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(e.component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        Occurrence o{value.time, 0, std::nullopt};
        if (!icaltime_is_null_time(value.period.start)) {
            o.start = value.period.start;
            o.end = icaltime_is_null_time(value.period.end) ? icaltime_add(value.period.start, value.period.duration)
                                                            : value.period.end;
            o.end = resolved(*o.end, e.component, p);
        }
        o.start = resolved(o.start, e.component, p);
        if (icaltime_is_null_time(o.start) || !dateOf(o.start).isValid())
            continue;
        o.key = keyOf(o.start);
        // A period carries its own end, which may outlast the series' length.
        const qint64 endKey = o.end ? keyOf(*o.end) : o.key;
        if (o.key < high && (o.key >= low || endKey >= low))
            found.push_back(o);
    }
    std::stable_sort(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) { return a.key < b.key; });
    found.erase(std::unique(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) { return a.key == b.key; }),
                found.end());
    std::erase_if(found, [&](const Occurrence& o) { return e.excluded(o.start, o.key); });
    return found;
}

void emitIfOverlapping(const CachedEvent& e, const Occurrence& o, const QDateTime& windowStart,
                       const QDateTime& windowEnd, QList<CalendarEvent>& out)
{
    const QDateTime start = toDateTime(o.start);
    if (!start.isValid())
        return;
    QDateTime end;
    if (o.end)
        end = toDateTime(*o.end);
    else if (e.kind == TimeKind::date)
        end = dateOf(o.start).addDays(e.lengthDays).startOfDay();
    else if (!o.start.is_date && !o.start.zone)
        end = wallClockToLocal(o.key + e.lengthSeconds); // floating: the end is a wall-clock time too
    else
        end = start.addSecs(e.lengthSeconds);
    if (!end.isValid() || end < start)
        end = start;
    // Overlap decides, not the start; an event of no length counts where it starts.
    if (!(start < windowEnd && (end > windowStart || start >= windowStart)))
        return;
    out.append({e.uid, e.title, start, end, e.kind == TimeKind::date, e.location});
}

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool isHidden(const char* name) { return name[0] == '.'; }

bool endsWithIcs(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ics") == 0;
}

} // namespace

VdirCalendarStore::VdirCalendarStore(QString root) : root_(QDir::cleanPath(std::move(root))) {}

VdirCalendarStore::~VdirCalendarStore() = default;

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

void VdirCalendarStore::rescan()
{
    std::map<std::string, std::unique_ptr<ParsedFile>> next;
    const std::string root = nativePath(root_);
    DIR* rootDir = ::opendir(root.c_str());
    if (!rootDir) {
        files_.clear();
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (dirent* calendar = ::readdir(rootDir)) {
        if (isHidden(calendar->d_name))
            continue;
        const std::string calendarPath = root + '/' + calendar->d_name;
        struct stat st {};
        // Follows links: calendars may be linked in from a sync tool's folder.
        if (::stat(calendarPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        DIR* dir = ::opendir(calendarPath.c_str());
        if (!dir)
            continue;
        // Work relative to the open folder: this loop runs over every file once a minute.
        const int dirFd = ::dirfd(dir);
        while (dirent* entry = ::readdir(dir)) {
            if (isHidden(entry->d_name))
                continue;
            std::string path = calendarPath + '/' + entry->d_name;
            if (!endsWithIcs(path))
                continue;
            auto known = files_.extract(path);
            // A file whose type the folder does not tell is looked at before it is
            // opened: opening a pipe or a device is not harmless.
            if (!known.empty() || entry->d_type != DT_REG) {
                if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                    continue;
                if (!known.empty() && !known.mapped()->racy && known.mapped()->stamp == stampOf(st)) {
                    next.insert(std::move(known));
                    continue;
                }
            }
            const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                continue;
            if (auto parsed = parse(fd, now))
                next.emplace(std::move(path), std::move(parsed));
            ::close(fd);
        }
        ::closedir(dir);
    }
    ::closedir(rootDir);
    files_ = std::move(next);
}

QList<CalendarEvent> VdirCalendarStore::events(const QDateTime& start, const QDateTime& end)
{
    QList<CalendarEvent> result;
    if (!start.isValid() || !end.isValid() || !(start < end))
        return result;
    rescan();
    const qint64 windowStart = start.toSecsSinceEpoch();
    const qint64 windowEnd = (end.toMSecsSinceEpoch() + 999) / 1000;
    for (auto& [path, file] : files_) {
        for (CachedEvent& e : file->events) {
            const qint64 low = windowStart - e.lengthKey() - e.slack();
            const qint64 high = windowEnd + e.slack();
            if (!e.recurring) {
                if (e.startKey >= low && e.startKey < high)
                    emitIfOverlapping(e, {e.dtstart, e.startKey, std::nullopt}, start, end, result);
                continue;
            }
            for (const Occurrence& o : expand(e, low, high))
                emitIfOverlapping(e, o, start, end, result);
        }
    }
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
    if (event.calendar.isEmpty() || event.calendar.contains(QLatin1Char('/')) || event.calendar.startsWith(QLatin1Char('.')))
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
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(icaltime_from_timet_with_zone(time_t(event.start.toSecsSinceEpoch()), 0, utc)));
    icalcomponent_add_property(vevent, icalproperty_new_dtend(icaltime_from_timet_with_zone(time_t(event.end.toSecsSinceEpoch()), 0, utc)));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title.toUtf8().constData()));
    icalcomponent_add_component(calendar, vevent);
    char* text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(text ? text : "");
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);

    // Written aside and renamed into place: a sync tool never sees half an event,
    // and a failed write leaves nothing behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("“%1” could not be created: %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("“%1” could not be written: %2").arg(path, error);
    }
    return std::nullopt;
}

QUrl VdirCalendarStore::accessSettingsUrl()
{
    QDir().mkpath(root_);
    return QUrl::fromLocalFile(root_);
}

} // namespace platform::linux_
