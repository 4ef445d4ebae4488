#pragma once

#include "platform/linux/LinuxOnly.h"

#include <libical/ical.h>

namespace platform::linux_::calendar {

// The zone a property's TZID names, or null (floating time) when it names none. A TZID
// that names a zone libical knows reads with that zone's whole history: clients often
// send a block that covers only the changes near DTSTART. The file's own block (found
// through the component's parents) is for the names libical does not know.
icaltimezone* zoneFor(icalcomponent* component, icalproperty* property);

// A property's time with its TZID resolved; an unknown zone reads as floating time.
icaltimetype resolved(icaltimetype t, icalcomponent* component, icalproperty* property);

} // namespace platform::linux_::calendar
