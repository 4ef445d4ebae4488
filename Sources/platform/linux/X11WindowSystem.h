#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/WindowSystem.h"

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace platform::linux_ {

// The panel's place among X11 windows, set through xcb. On any other Qt platform
// (offscreen, a native Wayland one) it leaves the window as Qt has it, activation is Qt's own,
// and composition is taken for granted.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;

    void preparePanel(QWindow& window) override;
    void activate(QWindow& window) override;
    bool composites() const override;
    void setBlurBehind(QWindow& window, const QRegion& region) override;

    // Whether Qt talks to an X server now.
    static bool onX11();
    // Qt's own connection to the X server, or null when Qt talks to none.
    static xcb_connection_t* connection();
    // The root window of DISPLAY's screen.
    static uint32_t rootWindow(xcb_connection_t* c);

private:
    class UserTime;
    std::unique_ptr<UserTime> userTime_;
    mutable uint32_t compositorSelection_ = 0;
    uint32_t blurProperty_ = 0;
};

// Wayland gives a client neither absolute placement nor the global pointer, so under a
// Wayland session Velk runs through XWayland unless the user chose a Qt platform. Call
// before the application object exists.
void preferXWaylandUnderWayland();

// Whether Qt talks to XWayland: an X server that sees the pointer only over our windows.
bool runsUnderXWayland();

} // namespace platform::linux_
