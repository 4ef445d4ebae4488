#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <optional>

namespace platform {

// Screen space: the desktop in device-independent pixels, with its origin at the top left
// of the desktop and y growing downwards. Every frame, area and pointer position the
// platform hands out is in it, and all frame maths stays in it; a system that counts from
// another corner converts in its own layer, once.

// One screen as the notch panel sees it.
struct Screen {
    // The full frame, menu bars and docks included.
    QRectF frame;
    // What is left of the frame once panels and bars have taken their strips; empty when
    // the desktop does not say, which counts as the whole frame.
    QRectF workArea;
    // The top safe-area inset: the height of a camera housing at the top edge; 0 without one.
    double topInset = 0;
    // The top strips left and right of a camera housing, when the screen has one.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    // Frames per second the screen shows.
    double refreshRate = 60;

    // The work area, or the frame where none is known.
    QRectF usableArea() const { return workArea.isEmpty() ? frame : workArea; }

    friend bool operator==(const Screen&, const Screen&) = default;
};

// The screens attached now. Main thread only.
class Screens : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The screen holding the primary output; nothing while no screen is attached.
    virtual std::optional<Screen> mainScreen() const = 0;
    // Every screen, the main one first.
    virtual QList<Screen> screens() const = 0;

signals:
    // A screen was attached or removed, another became the main one, or a screen's
    // frame or work area changed.
    void changed();
};

} // namespace platform
