#pragma once

#include <QPointF>

namespace platform {

// The pointer, wherever it is on the desktop.
class Pointer {
public:
    virtual ~Pointer() = default;

    // Where the pointer is now, in screen space (platform/Screens.h). Cheap: it is read
    // many times a second for the life of the process.
    virtual QPointF location() const = 0;

    // Where a pointer the system does not show counts as being: outside every screen.
    static constexpr QPointF farAway{-1.0e6, -1.0e6};
};

} // namespace platform
