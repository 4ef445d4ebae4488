#include "controls/VelkPanelMotion.h"

#include <gtest/gtest.h>

namespace {

// The cubic Bézier from (0, 0) to (1, 1) through (0.2, 0.74) and (0.2, 1.0): y for x,
// found by bisection on the curve's parameter (x grows with it).
double bezierY(double x)
{
    const auto coord = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 80; ++i) {
        const double mid = (lo + hi) / 2;
        (coord(mid, 0.2, 0.2) < x ? lo : hi) = mid;
    }
    return coord((lo + hi) / 2, 0.74, 1.0);
}

} // namespace

TEST(VelkPanelMotionTest, CurveIsTheCubicBezier)
{
    const QEasingCurve curve = VelkPanelMotion::timingFunction();
    for (const double x : {0.0, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0})
        EXPECT_NEAR(curve.valueForProgress(x), bezierY(x), 1e-3) << x;
    // A quick start: most of the way there in the first quarter.
    EXPECT_GT(curve.valueForProgress(0.25), 0.7);
}

TEST(VelkPanelMotionTest, ViewAnimationClosesSlowerThanItOpens)
{
    EXPECT_EQ(VelkPanelMotion::viewAnimation(true).milliseconds, 340);
    EXPECT_EQ(VelkPanelMotion::viewAnimation(false).milliseconds, 280);
    EXPECT_EQ(VelkPanelMotion::viewAnimation(false).curve, VelkPanelMotion::timingFunction());
}
