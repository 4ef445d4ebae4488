#include "platform/linux/VdirCalendarStore.h"

#include "platform/linux/WholeFileWrite.h"
#include "platform/MainQueue.h"
#include "platform/linux/InotifyFolderWatch.h"
#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <libical/ical.h>
#include <limits>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_ {
namespace {

// No rule gets more candidates than this per read, even when it has the read to itself.
constexpr qsizetype kMaxRuleSteps = 20000;
// Dates and floating times are compared by their fields read as UTC; local time is
// never more than 14 h away, so two days of slack keeps every candidate.
constexpr qint64 kLocalSlack = 2 * 86400;
// File timestamps are as coarse as 2 s on some file systems: a file changed within
// that time of a read is read again next time, whatever its stamp says.
constexpr time_t kRacySeconds = 2;
constexpr qint64 kDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

enum class TimeKind { date, floating, zoned };

// A time's own fields read as UTC seconds.
qint64 fieldsOf(icaltimetype t)
{
    t.zone = nullptr;
    return qint64(icaltime_as_timet(t));
}

// Seconds for ordering and window tests: exact for zoned times, the wall-clock
// fields read as UTC for dates and floating times.
qint64 keyOf(const icaltimetype& t)
{
    if (!t.is_date && t.zone)
        return qint64(icaltime_as_timet_with_zone(t, t.zone));
    return fieldsOf(t);
}

QDate dateOf(const icaltimetype& t) { return QDate(t.year, t.month, t.day); }

QDate dateOfFields(qint64 fields) { return QDate::fromJulianDay(floorDiv(fields, kDay) + kUnixEpochJulianDay); }

// The user's zone for one read. It is looked up once; every conversion after that is
// arithmetic. (The C library stats /etc/localtime at each local-time call when TZ
// is unset, which made that most of a read's cost.)
class LocalZone {
public:
    LocalZone() : zone_(systemZone()) {}

    int offsetAt(qint64 utc) const
    {
        if (utc >= span_.from && utc < span_.to)
            return span_.offset;
        const QDateTime at = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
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

    // A wall-clock time (its fields as UTC seconds) as a moment. A time the clocks
    // skip reads with the offset in force before the change, as iCalendar does
    // (02:30 becomes 03:30); a time that happens twice is its first.
    qint64 wallToUtc(qint64 fields) const
    {
        const int before = offsetAt(fields - kDay);
        if (offsetAt(fields - before) == before)
            return fields - before;
        const int after = offsetAt(fields + kDay);
        if (offsetAt(fields - after) == after)
            return fields - after;
        return fields - before;
    }

    qint64 startOfDay(const QDate& date) const { return wallToUtc((date.toJulianDay() - kUnixEpochJulianDay) * kDay); }

    // All-day values are calendar dates in the user's zone, floating times are local
    // wall-clock times; only zoned values name an absolute moment.
    qint64 momentOf(const icaltimetype& t) const
    {
        if (t.is_date)
            return startOfDay(dateOf(t));
        if (t.zone)
            return keyOf(t);
        return wallToUtc(keyOf(t));
    }

    QDateTime at(qint64 utc) const { return QDateTime::fromSecsSinceEpoch(utc, Qt::OffsetFromUTC, offsetAt(utc)); }

private:
    static QTimeZone systemZone()
    {
        // An empty TZ is UTC to the C library, and so to the rest of the application.
        if (qEnvironmentVariableIsSet("TZ") && qEnvironmentVariableIsEmpty("TZ"))
            return QTimeZone::utc();
        return QTimeZone::systemTimeZone();
    }

    struct Span {
        qint64 from = 1;
        qint64 to = 0;
        int offset = 0;
    };
    QTimeZone zone_;
    mutable Span span_;
};

// The zone a TZID names, or null (floating time) when it names none. A TZID that
// names a zone libical knows reads with that zone's whole history: clients often
// send a block that covers only the changes near DTSTART. The file's own block is
// for the names libical does not know.
icaltimezone* zoneFor(icalcomponent* event, icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid)
        return nullptr;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid))
        return zone;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return zone;
    // A globally unique TZID ("/example.org/2019_1/Europe/Berlin") ends in the zone's name.
    if (tzid[0] == '/') {
        for (const char* p = tzid + 1; (p = std::strchr(p, '/')); ++p)
            if (icaltimezone* zone = icaltimezone_get_builtin_timezone(p + 1))
                return zone;
    }
    for (icalcomponent* c = event; c; c = icalcomponent_get_parent(c))
        if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid))
            return zone;
    return nullptr;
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

} // namespace

struct CachedEvent {
    icalcomponent* component = nullptr; // owned by the file's tree
    QString identifier;
    std::optional<QString> uid;
    std::optional<QString> title;
    std::optional<QString> location;
    icaltimetype dtstart{};
    TimeKind kind = TimeKind::zoned;
    qint64 startKey = 0;
    qint64 lengthSeconds = 0; // timed events
    int lengthDays = 1;       // all-day events
    bool recurring = false;
    // EXDATEs and overridden occurrences, sorted: dates drop every occurrence that day.
    std::vector<qint64> excludedKeys;
    std::vector<qint64> excludedDays;
    // For each RRULE: the key from which on it is known to have no occurrence.
    std::vector<std::optional<qint64>> noneFrom;

    qint64 slack() const { return kind == TimeKind::zoned ? 0 : kLocalSlack; }
    qint64 lengthKey() const { return kind == TimeKind::date ? qint64(lengthDays) * kDay : lengthSeconds; }

    void exclude(const icaltimetype& t)
    {
        if (t.is_date)
            excludedDays.push_back(dateOf(t).toJulianDay());
        else
            excludedKeys.push_back(keyOf(t));
    }
    bool excluded(const icaltimetype& t, qint64 key) const
    {
        return std::binary_search(excludedKeys.begin(), excludedKeys.end(), key) ||
               (!excludedDays.empty() &&
                std::binary_search(excludedDays.begin(), excludedDays.end(), dateOf(t).toJulianDay()));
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
    case ICAL_VEVENT_COMPONENT: out.push_back(c); return;
    case ICAL_VCALENDAR_COMPONENT:
    case ICAL_XROOT_COMPONENT:
        for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            collectEvents(child, out);
        return;
    default: return;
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
    e.recurring = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) ||
                  icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);
    if (!e.recurring)
        return e;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
        e.noneFrom.emplace_back();
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = resolved(icalproperty_get_exdate(p), component, p);
        if (!icaltime_is_null_time(t))
            e.exclude(t);
    }
    return e;
}

// Reads and parses an open calendar file; null when it is not a regular file. The
// stamp comes from the same open file as the bytes. `calendar` and `fileName` make
// the identifiers of its events.
std::unique_ptr<VdirCalendarStore::ParsedFile> parse(int fd, const timespec& readAt, const QString& calendar,
                                                     const QString& fileName)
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
    QHash<QString, std::vector<size_t>> seriesByUid;
    for (icalcomponent* c : components) {
        if (auto e = cache(c)) {
            e->identifier = calendar + QLatin1Char('/') + e->uid.value_or(fileName);
            if (e->recurring && e->uid)
                seriesByUid[*e->uid].push_back(file->events.size());
            file->events.push_back(std::move(*e));
        }
    }

    // A series and its overriding occurrences share the UID (and, in a vdir, the file).
    for (const CachedEvent& override : file->events) {
        icalproperty* p = icalcomponent_get_first_property(override.component, ICAL_RECURRENCEID_PROPERTY);
        if (!p || !override.uid)
            continue;
        const icaltimetype t = resolved(icalproperty_get_recurrenceid(p), override.component, p);
        if (icaltime_is_null_time(t))
            continue;
        for (const size_t series : seriesByUid.value(*override.uid))
            file->events[series].exclude(t);
    }
    for (CachedEvent& e : file->events) {
        std::sort(e.excludedKeys.begin(), e.excludedKeys.end());
        std::sort(e.excludedDays.begin(), e.excludedDays.end());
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

// What one series or rule may still spend in this read.
struct Allowance {
    qsizetype steps = 0;
    qsizetype occurrences = 0;

    // An even share of what is left among `takers`; the share's unspent part comes back.
    Allowance shareFor(qsizetype takers, qsizetype maxSteps = std::numeric_limits<qsizetype>::max()) const
    {
        return {std::min(maxSteps, steps / takers), occurrences / takers};
    }
    void spend(const Allowance& given, const Allowance& unspent)
    {
        steps -= given.steps - unspent.steps;
        occurrences -= given.occurrences - unspent.occurrences;
    }
};

// Keeps an occurrence that is not before `low`; false once the allowance has no room.
bool keep(const icaltimetype& t, qint64 key, qint64 low, Allowance& allowance, std::vector<Occurrence>& out)
{
    if (key < low)
        return true;
    if (allowance.occurrences <= 0)
        return false;
    --allowance.occurrences;
    out.push_back({t, key, std::nullopt});
    return true;
}

// The values of one BY part of a rule.
template <size_t N>
std::vector<int> partValues(const short (&part)[N])
{
    std::vector<int> values;
    for (size_t i = 0; i < N && part[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        values.push_back(part[i]);
    return values;
}

// A rule whose frequency is a fixed length (a second up to a day), as arithmetic on
// wall-clock fields. libical's iterator searches without bound for the next match
// (SECONDLY;BYMONTH=2;BYMONTHDAY=30 never returns); this looks only at the candidates
// that fall into the window, as many as the allowance pays for.
class FixedRule {
public:
    // False when the rule cannot be read this way; it then adds no occurrence.
    bool init(const icalrecurrencetype& r, const icaltimetype& dtstart)
    {
        unit_ = r.freq == ICAL_SECONDLY_RECURRENCE   ? 1
                : r.freq == ICAL_MINUTELY_RECURRENCE ? 60
                : r.freq == ICAL_HOURLY_RECURRENCE   ? 3600
                                                     : kDay;
        if ((dtstart.is_date && unit_ != kDay) || !partValues(r.by_week_no).empty())
            return false;
        period_ = unit_ * std::max<qint64>(1, r.interval);

        // Fields finer than the frequency spread over each period; coarser ones filter.
        const auto spread = [&](const std::vector<int>& given, int own, int limit) {
            std::vector<int> values = given.empty() ? std::vector<int>{own} : given;
            std::erase_if(values, [&](int v) { return v < 0 || v >= limit; });
            return values;
        };
        std::vector<int> hours{0}, minutes{0}, seconds{0};
        if (!dtstart.is_date) {
            if (unit_ > 3600)
                hours = spread(partValues(r.by_hour), dtstart.hour, 24);
            if (unit_ > 60)
                minutes = spread(partValues(r.by_minute), dtstart.minute, 60);
            if (unit_ > 1)
                seconds = spread(partValues(r.by_second), dtstart.second, 60);
        }
        for (int h : hours)
            for (int m : minutes)
                for (int s : seconds)
                    offsets_.push_back(h * 3600 + m * 60 + s);
        std::sort(offsets_.begin(), offsets_.end());
        offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());

        if (unit_ <= 3600)
            hourLimit_ = partValues(r.by_hour);
        if (unit_ <= 60)
            minuteLimit_ = partValues(r.by_minute);
        if (unit_ == 1)
            secondLimit_ = partValues(r.by_second);
        for (int m : partValues(r.by_month))
            months_.push_back(icalrecurrencetype_month_is_leap(short(m)) ? 0
                                                                         : icalrecurrencetype_month_month(short(m)));
        for (int d : partValues(r.by_day))
            weekdays_.push_back(int(icalrecurrencetype_day_day_of_week(short(d))));
        monthDays_ = partValues(r.by_month_day);
        yearDays_ = partValues(r.by_year_day);
        setPositions_ = partValues(r.by_set_pos);
        return true;
    }

    // Occurrences with keys in [low, high), after DTSTART, within COUNT and UNTIL.
    void expand(const CachedEvent& e, const icalrecurrencetype& r, qint64 low, qint64 high, Allowance& allowance,
                std::vector<Occurrence>& out) const
    {
        if (offsets_.empty())
            return;
        const icaltimezone* utc = icaltimezone_get_utc_timezone();
        const bool zoned = e.kind == TimeKind::zoned && e.dtstart.zone != utc;
        const auto fieldsAt = [&](qint64 key) {
            if (!zoned)
                return key;
            const icaltimetype t = icaltime_from_timet_with_zone(time_t(key), 0, utc);
            return fieldsOf(icaltime_convert_to_zone(t, const_cast<icaltimezone*>(e.dtstart.zone)));
        };
        const auto timeAt = [&](qint64 fields) {
            icaltimetype t = icaltime_from_timet_with_zone(time_t(fields), e.dtstart.is_date, nullptr);
            t.zone = e.dtstart.zone;
            return t;
        };
        std::optional<qint64> until;
        if (!icaltime_is_null_time(r.until))
            until = keyOf(r.until) + (r.until.is_date ? kDay - 1 : 0);

        const qint64 start = fieldsOf(e.dtstart);
        const qint64 base = floorDiv(start, unit_) * unit_;
        const qint64 lowFields = fieldsAt(low);
        // Zone offsets keep a key within a day of its fields.
        const qint64 lastFields = fieldsAt(high) + (zoned ? kDay : 0);
        const bool filtered = hasLimits();
        const qint64 perPeriod = qint64(offsets_.size());

        // COUNT counts the matches from DTSTART on (DTSTART among them when it matches,
        // as libical counts). Without filters every candidate matches, so the number
        // at any period is known without walking there.
        qint64 period = 0;
        qint64 number = 0;
        if (r.count == 0 || !filtered) {
            period = std::max<qint64>(0, -floorDiv(-(lowFields - base - unit_ + 1), period_));
            if (period > 0) {
                const qint64 fromStart =
                    std::count_if(offsets_.begin(), offsets_.end(), [&](qint64 o) { return base + o >= start; });
                number = fromStart + (period - 1) * perPeriod;
            }
        }
        std::vector<qint64> hits;
        for (;; ++period) {
            const qint64 from = base + period * period_;
            if (from >= lastFields || allowance.steps < perPeriod)
                return;
            allowance.steps -= perPeriod;
            hits.clear();
            for (qint64 offset : offsets_)
                if (!filtered || matches(from + offset))
                    hits.push_back(from + offset);
            select(hits);
            for (qint64 fields : hits) {
                if (fields < start)
                    continue;
                if (r.count > 0 && number >= r.count)
                    return;
                ++number;
                if (fields == start)
                    continue; // DTSTART comes on its own
                const icaltimetype t = timeAt(fields);
                const qint64 key = zoned ? keyOf(t) : fields;
                if ((until && key > *until) || key >= high || !keep(t, key, low, allowance, out))
                    return;
            }
        }
    }

private:
    bool hasLimits() const
    {
        return !hourLimit_.empty() || !minuteLimit_.empty() || !secondLimit_.empty() || !months_.empty() ||
               !weekdays_.empty() || !monthDays_.empty() || !yearDays_.empty() || !setPositions_.empty();
    }

    static bool within(const std::vector<int>& set, int value)
    {
        return set.empty() || std::find(set.begin(), set.end(), value) != set.end();
    }

    bool matches(qint64 fields) const
    {
        const qint64 second = floorMod(fields, kDay);
        if (!within(hourLimit_, int(second / 3600)) || !within(minuteLimit_, int(second / 60 % 60)) ||
            !within(secondLimit_, int(second % 60)))
            return false;
        if (months_.empty() && weekdays_.empty() && monthDays_.empty() && yearDays_.empty())
            return true;
        const QDate date = dateOfFields(fields);
        const auto dayIn = [](const std::vector<int>& set, int day, int length) {
            return set.empty() ||
                   std::any_of(set.begin(), set.end(), [&](int v) { return v == day || v == day - length - 1; });
        };
        // libical counts weekdays from Sunday = 1.
        return within(months_, date.month()) && within(weekdays_, date.dayOfWeek() % 7 + 1) &&
               dayIn(monthDays_, date.day(), date.daysInMonth()) &&
               dayIn(yearDays_, date.dayOfYear(), date.daysInYear());
    }

    // BYSETPOS picks among each period's matches.
    void select(std::vector<qint64>& hits) const
    {
        if (setPositions_.empty())
            return;
        std::vector<qint64> picked;
        const qsizetype n = qsizetype(hits.size());
        for (int position : setPositions_) {
            const qsizetype i = position > 0 ? position - 1 : n + position;
            if (position != 0 && i >= 0 && i < n)
                picked.push_back(hits[size_t(i)]);
        }
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        hits = std::move(picked);
    }

    qint64 unit_ = 1;
    qint64 period_ = 1;
    std::vector<qint64> offsets_;
    std::vector<int> hourLimit_, minuteLimit_, secondLimit_, months_, weekdays_, monthDays_, yearDays_, setPositions_;
};

// Weekly, monthly and yearly rules through libical's iterator, from the window when
// the rule allows it (COUNT rules are counted from DTSTART).
void expandIterated(CachedEvent& e, size_t ruleIndex, const icalrecurrencetype& recur, qint64 low, qint64 high,
                    Allowance& allowance, std::vector<Occurrence>& out)
{
    std::optional<qint64>& noneFrom = e.noneFrom[ruleIndex];
    if (noneFrom && *noneFrom <= low)
        return;
    if (!icaltime_is_null_time(recur.until) && keyOf(recur.until) + e.slack() < low)
        return;

    const bool skipAhead = recur.count == 0 && low > e.startKey;
    icalrecur_iterator* it = icalrecur_iterator_new(recur, e.dtstart);
    if (!it)
        return;
    qint64 fromKey = e.startKey;
    if (skipAhead) {
        icaltimetype lowTime = icaltime_from_timet_with_zone(time_t(low), e.dtstart.is_date, nullptr);
        if (e.kind == TimeKind::zoned) {
            lowTime = icaltime_from_timet_with_zone(time_t(low), 0, icaltimezone_get_utc_timezone());
            lowTime = icaltime_convert_to_zone(lowTime, const_cast<icaltimezone*>(e.dtstart.zone));
        }
        if (icalrecur_iterator_set_start(it, lowTime)) {
            fromKey = low;
        } else {
            icalrecur_iterator_free(it);
            it = icalrecur_iterator_new(recur, e.dtstart);
            if (!it)
                return;
        }
    }
    std::optional<qint64> last;
    while (allowance.steps > 0) {
        --allowance.steps;
        icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) {
            // Nothing after the last one found: later reads need not ask again.
            const qint64 none = last ? *last + 1 : fromKey;
            noneFrom = std::min(noneFrom.value_or(none), none);
            break;
        }
        t.zone = e.dtstart.zone;
        t.is_date = e.dtstart.is_date;
        const qint64 key = keyOf(t);
        last = key;
        if (key >= high || !keep(t, key, low, allowance, out))
            break;
    }
    icalrecur_iterator_free(it);
}

void expandRule(CachedEvent& e, size_t ruleIndex, const icalrecurrencetype& recur, qint64 low, qint64 high,
                Allowance& allowance, std::vector<Occurrence>& out)
{
    switch (recur.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
    case ICAL_DAILY_RECURRENCE: {
        FixedRule rule;
        if (rule.init(recur, e.dtstart))
            rule.expand(e, recur, low, high, allowance, out);
        return;
    }
    case ICAL_WEEKLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: expandIterated(e, ruleIndex, recur, low, high, allowance, out); return;
    default: return;
    }
}

// Every occurrence of a series whose key lies in [low, high): DTSTART itself, each
// RRULE and RDATE, less EXDATEs and overridden slots; as many as `allowance` pays for.
std::vector<Occurrence> expand(CachedEvent& e, qint64 low, qint64 high, Allowance& allowance)
{
    std::vector<Occurrence> found;
    if (e.startKey >= low && e.startKey < high && allowance.occurrences > 0) {
        found.push_back({e.dtstart, e.startKey, std::nullopt});
        --allowance.occurrences;
    }
    size_t ruleIndex = 0;
    for (icalproperty* p = icalcomponent_get_first_property(e.component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(e.component, ICAL_RRULE_PROPERTY), ++ruleIndex) {
        const Allowance given = allowance.shareFor(qsizetype(e.noneFrom.size() - ruleIndex), kMaxRuleSteps);
        Allowance left = given;
        expandRule(e, ruleIndex, icalproperty_get_rrule(p), low, high, left, found);
        allowance.spend(given, left);
    }
    for (icalproperty* p = icalcomponent_get_first_property(e.component, ICAL_RDATE_PROPERTY);
         p && allowance.steps > 0 && allowance.occurrences > 0;
         p = icalcomponent_get_next_property(e.component, ICAL_RDATE_PROPERTY)) {
        --allowance.steps;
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
        if (o.key < high && (o.key >= low || endKey >= low)) {
            found.push_back(o);
            --allowance.occurrences;
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.key < b.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Occurrence& a, const Occurrence& b) { return a.key == b.key; }),
                found.end());
    std::erase_if(found, [&](const Occurrence& o) { return e.excluded(o.start, o.key); });
    return found;
}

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

bool isHidden(const char* name) { return name[0] == '.'; }

bool endsWithIcs(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".ics") == 0; }

} // namespace

VdirCalendarStore::VdirCalendarStore(QString root) : root_(QDir::cleanPath(std::move(root)))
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
        const QString calendarName = QFile::decodeName(calendar->d_name);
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
            if (auto parsed = parse(fd, now, calendarName, QFile::decodeName(entry->d_name)))
                next.emplace(std::move(path), std::move(parsed));
            ::close(fd);
        }
        ::closedir(dir);
    }
    ::closedir(rootDir);
    files_ = std::move(next);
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
    const std::lock_guard lock(readMutex_);
    rescan();
    // Whatever this read returns, a large file is not kept for the next.
    struct Release {
        VdirCalendarStore* store;
        ~Release() { store->releaseLargeFiles(); }
    } release{this};
    const LocalZone zone;
    const qint64 startMs = start.toMSecsSinceEpoch();
    const qint64 endMs = end.toMSecsSinceEpoch();
    const qint64 windowStart = floorDiv(startMs, 1000);
    const qint64 windowEnd = -floorDiv(-endMs, 1000);
    const auto range = [&](const CachedEvent& e) {
        return std::pair{windowStart - e.lengthKey() - e.slack(), windowEnd + e.slack()};
    };

    // Single events first: each is one occurrence and costs nothing to find. Series
    // are noted with their place in the path order, which the result keeps.
    Allowance left{kReadSteps, kReadOccurrences};
    struct Series {
        qsizetype at;
        CachedEvent* event;
    };
    std::vector<Series> series;
    for (auto& [path, file] : files_) {
        for (CachedEvent& e : file->events) {
            if (e.recurring) {
                series.push_back({singles.size(), &e});
                continue;
            }
            const auto [low, high] = range(e);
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
        const auto [low, high] = range(e);
        for (const Occurrence& o : expand(e, low, high, unspent))
            emitIfOverlapping(e, o, zone, startMs, endMs, result);
        left.spend(given, unspent);
    }
    for (; copied < singles.size(); ++copied)
        result.append(std::move(singles[copied]));
    return result;
}

void VdirCalendarStore::releaseLargeFiles()
{
    bool released = false;
    for (auto it = files_.begin(); it != files_.end();) {
        if (it->second->stamp.size > kKeptFileBytes) {
            it = files_.erase(it);
            released = true;
        } else {
            ++it;
        }
    }
    // A large parse leaves its pages with the allocator; hand them back to the system.
    if (released)
        ::malloc_trim(0);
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
