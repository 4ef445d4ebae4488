#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/ProcessLauncher.h"

namespace platform::linux_ {

// posix_spawn with pipes, a pidfd to wait on and poll() to drain the pipes while waiting.
// The child leads its own process group, so terminating it also stops what it started.
class SpawnProcessLauncher final : public ProcessLauncher {
public:
    std::unique_ptr<Process> start(const Launch& launch, QString& error) override;
};

} // namespace platform::linux_
