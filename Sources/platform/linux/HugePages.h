#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QtGlobal>

namespace platform::linux_ {

// Asks for huge pages behind a large buffer not yet written to. Fresh memory costs a
// page fault per 4 KiB on first touch, which for the buffers of a long note costs more
// than reading and parsing it. Only advice: where the system has none, nothing happens.
void preferHugePages(void* buffer, qsizetype size);

} // namespace platform::linux_
