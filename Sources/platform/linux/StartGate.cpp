#include "platform/linux/StartGate.h"

#include <utility>

namespace platform::linux_ {

void StartGate::hold(std::function<void()> work)
{
    if (open_)
        work();
    else
        held_.push_back(std::move(work));
}

void StartGate::open()
{
    if (open_)
        return;
    open_ = true;
    // Work that holds more while it runs gets it run at once, as the gate is open.
    for (auto& work : std::exchange(held_, {}))
        work();
}

} // namespace platform::linux_
