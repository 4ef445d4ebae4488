#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>

namespace platform {

// The pointer, wherever it is on the desktop.
class Pointer {
public:
    virtual ~Pointer() = default;

    // Where the pointer is now, in screen space (platform/Screens.h). May ask the window
    // system each time: read it while something is going on, not to wait for the pointer.
    virtual QPointF location() const = 0;

    // Calls `entered` once when the pointer comes into one of `areas` (screen space), then
    // stops watching; the areas take no clicks from the windows below them. A new call
    // replaces the watch, an empty list ends it. Answers false where the system cannot
    // tell: the caller then has to keep reading location().
    virtual bool watchForEntering(const QList<QRectF>& areas, std::function<void()> entered)
    {
        Q_UNUSED(areas);
        Q_UNUSED(entered);
        return false;
    }

    // Where a pointer the system does not show counts as being: outside every screen.
    static constexpr QPointF farAway{-1.0e6, -1.0e6};
};

} // namespace platform
