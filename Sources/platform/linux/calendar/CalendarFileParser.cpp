#include "platform/linux/calendar/CalendarFileParser.h"

#include "platform/linux/calendar/IcsComponentStream.h"
#include "platform/linux/calendar/PlainEventSpan.h"
#include "platform/linux/calendar/TzidZones.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <map>

namespace platform::linux_::calendar {
namespace {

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
icaltimetype utcOf(const icaltimetype& t) { return icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone()); }

} // namespace

ParsedCalendarFile::~ParsedCalendarFile()
{
    if (tree)
        icalcomponent_free(tree);
}

std::unique_ptr<ParsedCalendarFile> parseCalendarFile(int fd, const QString& calendar, const QString& fileName,
                                                      std::optional<SecondsWindow> keepOnly)
{
    auto file = std::make_unique<ParsedCalendarFile>();
    // Each VCALENDAR of the file gets one in the tree holding its zones, where an event
    // looks up its TZIDs through its parents: the event being read sits there while it
    // is read, and the calendar's series stay in a bag below it for later reads. (The
    // bag keeps the calendar's own children few: a component is found by walking them.)
    file->tree = icalcomponent_new(ICAL_XROOT_COMPONENT);
    struct Scope {
        icalcomponent* zones = nullptr;
        icalcomponent* series = nullptr;
    };
    std::map<int, Scope> scopes;
    const auto scopeFor = [&](int calendarIndex) -> Scope& {
        Scope& scope = scopes[calendarIndex];
        if (!scope.zones) {
            scope.zones = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
            icalcomponent_add_component(file->tree, scope.zones);
        }
        return scope;
    };
    const auto parsed = [](const IcsComponentStream::Component& c) {
        return icalparser_parse_string(c.text.constData());
    };

    // Zones first: a file may define a zone after the events that name it.
    IcsComponentStream zones(fd);
    while (const auto c = zones.next()) {
        if (c->name == "VTIMEZONE")
            if (icalcomponent* zone = parsed(*c))
                icalcomponent_add_component(scopeFor(c->calendar).zones, zone);
    }

    struct Exclusion {
        QString uid;
        icaltimetype slot;
    };
    std::vector<Exclusion> overridden;
    bool keptSeries = false;
    IcsComponentStream stream(fd);
    std::vector<icalcomponent*> events;
    while (const auto c = stream.next()) {
        // Only events are read, and calendars nested in the file's own.
        if (c->name != "VEVENT" && c->name != "VCALENDAR")
            continue;
        if (keepOnly && c->name == "VEVENT" && plainlyOutside(c->text, *keepOnly))
            continue;
        icalcomponent* component = parsed(*c);
        if (!component)
            continue;
        Scope& scope = scopeFor(c->calendar);
        icalcomponent_add_component(scope.zones, component);
        events.clear();
        collectEvents(component, events);
        bool series = false;
        for (icalcomponent* event : events) {
            std::optional<CachedEvent> e = cache(event);
            if (!e)
                continue;
            e->identifier = calendar + QLatin1Char('/') + e->uid.value_or(fileName);
            // A series and its overriding occurrences share the UID (and, in a vdir, the file).
            if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY); p && e->uid) {
                const icaltimetype slot = resolved(icalproperty_get_recurrenceid(p), event, p);
                if (!icaltime_is_null_time(slot))
                    overridden.push_back({*e->uid, slot.is_date || !slot.zone ? slot : utcOf(slot)});
            }
            if (e->recurring) {
                series = true;
            } else {
                // A single event keeps its values, not its component. A zone defined in
                // the file lives in the tree, so a zoned start moves to UTC first.
                if (e->kind == TimeKind::zoned)
                    e->dtstart = utcOf(e->dtstart);
                e->component = nullptr;
                if (keepOnly) {
                    const auto [low, high] = e->startRange(*keepOnly);
                    if (e->startKey < low || e->startKey >= high)
                        continue;
                }
            }
            file->events.push_back(std::move(*e));
        }
        icalcomponent_remove_component(scope.zones, component);
        if (series) {
            keptSeries = true;
            if (!scope.series) {
                scope.series = icalcomponent_new(ICAL_XROOT_COMPONENT);
                icalcomponent_add_component(scope.zones, scope.series);
            }
            icalcomponent_add_component(scope.series, component);
        } else {
            icalcomponent_free(component);
        }
    }

    QHash<QString, std::vector<size_t>> seriesByUid;
    for (size_t i = 0; i < file->events.size(); ++i)
        if (file->events[i].recurring && file->events[i].uid)
            seriesByUid[*file->events[i].uid].push_back(i);
    for (const Exclusion& o : overridden)
        for (const size_t series : seriesByUid.value(o.uid))
            file->events[series].exclude(o.slot);
    for (CachedEvent& e : file->events) {
        std::sort(e.excludedKeys.begin(), e.excludedKeys.end());
        std::sort(e.excludedDays.begin(), e.excludedDays.end());
    }

    // Most files hold single events only: nothing of the tree is needed any more.
    if (!keptSeries) {
        icalcomponent_free(file->tree);
        file->tree = nullptr;
    }
    return file;
}

} // namespace platform::linux_::calendar
