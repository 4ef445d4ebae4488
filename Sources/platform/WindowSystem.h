#pragma once

class QRegion;
class QWindow;

namespace platform {

// What the notch panel needs from the desktop's window system beyond a plain window.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Makes `window`, created but never shown, the notch panel: above normal windows, on
    // every virtual desktop, without taskbar or pager entry, not movable by the user, and
    // still able to take keyboard focus when one of its text fields is clicked.
    virtual void preparePanel(QWindow& window) = 0;

    // Gives `window` the keyboard on the user's action (a press on one of its text fields,
    // a menu opened from it), also where the window manager focuses a panel only when asked
    // on the user's behalf.
    virtual void activate(QWindow& window) = 0;

    // Whether a compositing manager blends translucent windows with what lies below.
    // Without one, the transparent pixels of a translucent window show black.
    virtual bool composites() const = 0;

    // Asks the compositor to blur what lies behind `region` of `window` (in the window's
    // device pixels), where the desktop's compositor offers that; others ignore the
    // request. An empty region withdraws it.
    virtual void setBlurBehind(QWindow& window, const QRegion& region) = 0;
};

} // namespace platform
