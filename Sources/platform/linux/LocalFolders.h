#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Folders.h"

namespace platform::linux_ {

// The local file system's folders, read with the directory calls themselves: the
// Downloads scan lists a whole folder on the main thread every few seconds.
class LocalFolders final : public Folders {
public:
    QString home() const override;
    // The desktop's own (user-dirs.dirs, often translated: "~/Téléchargements").
    QString downloads() const override;
    std::optional<QList<File>> regularFiles(const QString& folder) const override;
};

} // namespace platform::linux_
