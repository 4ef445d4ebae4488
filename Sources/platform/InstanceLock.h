#pragma once

#include <memory>

namespace platform {

// One running application per user session. The lock is held for the life of the
// object and dies with the process, so a crashed run never blocks the next one.
class InstanceLock {
public:
    enum class Result {
        acquired,      // this process is the one instance
        heldElsewhere, // another instance runs in this session
        unavailable,   // no lock can be taken here; run anyway rather than never start
    };

    virtual ~InstanceLock() = default;
    virtual Result tryLock() = 0;
};

// The lock of the current user session.
std::unique_ptr<InstanceLock> sessionInstanceLock();

} // namespace platform
