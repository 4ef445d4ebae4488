#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/calendar/CachedEvent.h"

#include <QByteArray>

namespace platform::linux_::calendar {

// Whether a VEVENT's text is plainly a single event that lies far from `window`: no
// rule, date list or overridden slot, and its start and end written in the plain forms
// (a date, or a date and time, floating, UTC or with a TZID), read by their fields with
// days of margin for any zone. Anything less plain answers false, and the event is
// parsed as usual; this only spares libical the events a large file holds elsewhere.
bool plainlyOutside(const QByteArray& eventText, const SecondsWindow& window);

} // namespace platform::linux_::calendar
