#pragma once

#include "platform/linux/LinuxOnly.h"

#include <thread>

namespace platform::linux_ {

// Starts reading the system's font configuration (parsing its files, the larger part of
// filling Qt's font database) on a thread of its own. It needs no application object,
// so it can run while Qt connects to the display; whoever fills the font database joins
// it first. Qt's own reading then finds the configuration loaded.
std::jthread readFontConfiguration();

} // namespace platform::linux_
