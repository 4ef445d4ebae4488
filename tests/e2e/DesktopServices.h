#pragma once

#include "platform/Clock.h"
#include "platform/linux/CursorPointer.h"
#include "platform/linux/DesktopScreens.h"
#include "platform/linux/X11WindowSystem.h"
#include "support/FakeServices.h"

// The fakes, but with this desktop's screens, pointer and window system and the real
// clock: what the panel needs to run as the application runs it.
inline platform::Services desktopServices(const FakeServices& fakes)
{
    platform::Services s = fakes.services();
    s.clock = std::make_shared<platform::SystemClock>();
    s.screens = std::make_shared<platform::linux_::DesktopScreens>();
    s.pointer = std::make_shared<platform::linux_::CursorPointer>(false);
    s.windowSystem = std::make_shared<platform::linux_::X11WindowSystem>();
    return s;
}
