#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Workspace.h"

namespace platform::linux_ {

// QDesktopServices for opening; the freedesktop FileManager1 D-Bus service for reveal,
// falling back to opening the containing folder.
class DesktopWorkspace final : public Workspace {
public:
    bool open(const QUrl& url) override;
    bool reveal(const QString& path) override;
    bool openApplication(const QString& path) override;
};

} // namespace platform::linux_
