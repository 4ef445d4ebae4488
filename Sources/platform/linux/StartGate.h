#pragma once

#include "platform/linux/LinuxOnly.h"

#include <functional>
#include <vector>

namespace platform::linux_ {

// Holds the start of what the pill's first frame does not need (the players on the
// bus, the now-playing library, the first reads of the calendar and the Downloads
// folder) until the application opens it, once the pill has been drawn. Nothing of it
// then competes with the pill for the processor. Main thread only.
class StartGate {
public:
    // Runs `work` when the gate opens, in the order held; at once when it is open.
    void hold(std::function<void()> work);
    // Runs what is held; from here on the gate stays open. A second call does nothing.
    void open();
    bool isOpen() const { return open_; }

private:
    bool open_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace platform::linux_
