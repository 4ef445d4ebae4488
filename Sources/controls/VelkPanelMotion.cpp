/*
 * Supplies the panel's shared timing: the easing curve and the open or close duration in whole
 * milliseconds.
 */
#include "controls/VelkPanelMotion.h"

#include <QPointF>
#include <cmath>

QEasingCurve VelkPanelMotion::timingFunction()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.74), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

VelkPanelMotion::Animation VelkPanelMotion::viewAnimation(bool isClosing)
{
    const double seconds = isClosing ? closeDuration : openDuration;
    // 0.28 s becomes 280 ms and 0.34 s becomes 340 ms.
    return {int(std::lround(seconds * 1000)), timingFunction()};
}
