#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/FilePicker.h"

namespace platform::linux_ {

// Qt's own open dialog, set up so that folders can be chosen as well as files, owned by
// the window it opens from (or Velk's stay-on-top panel) and kept above it.
class DialogFilePicker final : public FilePicker {
public:
    std::optional<QStringList> chooseFilesAndFolders() override;
};

} // namespace platform::linux_
