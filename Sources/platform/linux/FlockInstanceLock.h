#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/InstanceLock.h"

#include <QString>

namespace platform::linux_ {

// An exclusive flock on a file. The kernel drops it when the process ends, however it
// ends, so a stale file never blocks; the descriptor is not inherited by children, so
// a program Velk started cannot keep it alive.
class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(QString path);
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    Result tryLock() override;

    // "$XDG_RUNTIME_DIR/velk.lock" (the session's own folder), else the config folder's
    // "velk/velk.lock".
    static QString standardPath();

private:
    QString path_;
    int fd_ = -1;
};

} // namespace platform::linux_
