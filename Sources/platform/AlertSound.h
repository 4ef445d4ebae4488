#pragma once

namespace platform {

// The desktop's short alert sound.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    // Plays the alert once. Main thread only.
    virtual void beep() = 0;
};

} // namespace platform
