#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QString>

namespace platform::linux_ {

// The XDG base folders, read from the environment at each call so tests can move them.
QString homeFolder();
QString xdgConfigHome(); // $XDG_CONFIG_HOME, else ~/.config
QString xdgDataHome();   // $XDG_DATA_HOME, else ~/.local/share

} // namespace platform::linux_
