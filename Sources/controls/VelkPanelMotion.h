#pragma once

#include <QEasingCurve>

// The one motion of the panel: the window's frame and the root view's surfaces open and
// close with the same durations and curve, so they move as one.
class VelkPanelMotion {
public:
    VelkPanelMotion() = delete;

    static constexpr double openDuration = 0.28;  // seconds
    static constexpr double closeDuration = 0.34; // seconds

    // A quick start that settles gently: the cubic Bézier from (0, 0) to (1, 1)
    // through (0.2, 0.74) and (0.2, 1.0).
    static QEasingCurve timingFunction();

    struct Animation {
        int milliseconds;
        QEasingCurve curve;
    };
    // The timing of a surface change: the closing duration when the panel goes back to
    // the pill, the opening one otherwise.
    static Animation viewAnimation(bool isClosing);
};
