#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Services.h"

namespace platform::linux_ {

// The system services on Linux: the executable installs this with
// platform::installSystemServices() before anything asks for them.
Services makeSystemServices();

} // namespace platform::linux_
