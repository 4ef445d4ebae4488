#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace platform::linux_ {

// Why a file could not be written. The kind is what a person can act on; the detail
// names the file and the system's own words.
struct WriteFailure {
    enum class Kind { diskFull, readOnly, other };
    Kind kind = Kind::other;
    QString detail;
};

struct WholeFileOptions {
    mode_t mode = 0666; // less the process's umask
    // Off: a file already at the path is kept and the write fails instead.
    bool replace = true;
};

// Writes `bytes` to `path` whole or not at all: into a temporary file beside it, every
// write checked, flushed to the disk, then renamed over the path. On any failure the
// file at the path is exactly as it was and the temporary file is gone. The folder must
// exist. A symbolic link at the path is followed: the file it names is the one replaced.
std::optional<WriteFailure> writeWholeFile(const QString& path, const QByteArray& bytes,
                                           const WholeFileOptions& options = {});

// The kind of failure an errno value stands for.
WriteFailure::Kind writeFailureKind(int error);

} // namespace platform::linux_
