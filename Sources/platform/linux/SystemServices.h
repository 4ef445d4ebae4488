#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Services.h"

namespace platform::linux_ {

// The system services on Linux: the executable installs this with
// platform::installSystemServices() before anything asks for them.
Services makeSystemServices();

// Lets the system services start what the pill's first frame does not need (the
// players on the bus, the now-playing library, the first reads of the calendar and of
// the Downloads folder): the executable calls it once the pill has been drawn.
// Services made later start it at once.
void startDeferredServices();

} // namespace platform::linux_
