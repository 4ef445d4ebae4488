#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/AlertSound.h"

namespace platform::linux_ {

// QApplication::beep(): the X bell under xcb, silent offscreen.
class ApplicationAlertSound final : public AlertSound {
public:
    void beep() override;
};

} // namespace platform::linux_
