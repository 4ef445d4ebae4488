#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QString>

namespace platform::linux_ {

// The XDG base folders, read from the environment at each call so tests can move them.
// Each is empty when there is no home folder to put it under.
QString homeFolder();    // $HOME, else the user's home in the password database
QString xdgConfigHome(); // $XDG_CONFIG_HOME, else ~/.config
QString xdgDataHome();   // $XDG_DATA_HOME, else ~/.local/share
// The desktop's download folder as user-dirs.dirs names it (often translated:
// "~/Téléchargements"), else ~/Downloads.
QString xdgDownloadFolder();

} // namespace platform::linux_
