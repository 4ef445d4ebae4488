/*
 * Maps a property's TZID to a libical zone. Several steps are tried in turn: libical's built-in
 * zone by that exact name, then by its own TZID form, then the tail after each '/' of a TZID that
 * starts with '/'. Last come the VTIMEZONEs that the component and its parents hold. resolved()
 * applies the result to a time.
 */
#include "platform/linux/calendar/TzidZones.h"

#include <cstring>

namespace platform::linux_::calendar {

icaltimezone* zoneFor(icalcomponent* component, icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    // A missing or empty TZID is floating time.
    if (!tzid || !*tzid)
        return nullptr;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid))
        return zone;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return zone;
    // A globally unique TZID ("/example.org/2019_1/Europe/Berlin") ends in the zone's name.
    if (tzid[0] == '/') {
        // For the example in the comment below, it tries "2019_1/Europe/Berlin" first, and then
        // "Europe/Berlin".
        for (const char* p = tzid + 1; (p = std::strchr(p, '/')); ++p)
            if (icaltimezone* zone = icaltimezone_get_builtin_timezone(p + 1))
                return zone;
    }
    for (icalcomponent* c = component; c; c = icalcomponent_get_parent(c))
        if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid))
            return zone;
    return nullptr;
}

icaltimetype resolved(icaltimetype t, icalcomponent* component, icalproperty* property)
{
    // Null times, dates and UTC times are returned unchanged. Any other time gets the TZID's zone,
    // or null when none is found.
    if (icaltime_is_null_time(t) || t.is_date || icaltime_is_utc(t))
        return t;
    t.zone = zoneFor(component, property);
    return t;
}

} // namespace platform::linux_::calendar
