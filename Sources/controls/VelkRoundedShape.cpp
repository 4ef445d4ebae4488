#include "controls/VelkRoundedShape.h"

#include <algorithm>

namespace {

// How far along each edge a continuous corner of radius r starts, and how far its
// control points sit from the ends towards the corner. With these the corner's midpoint
// lies 0.29 r in, as for a circular arc, while both ends meet the edges almost flat.
constexpr qreal kExtent = 1.528665;
constexpr qreal kPull = 0.8248;
// The pull that makes one cubic a quarter circle.
constexpr qreal kCirclePull = 0.552285;

} // namespace

QPainterPath VelkRoundedShape::path(const QRectF& rect) const
{
    const qreal half = std::min(rect.width(), rect.height()) * 0.5;
    if (half <= 0)
        return {};
    const qreal r = std::clamp<qreal>(cornerRadius_, 0, half);
    if (r >= half)
        return VelkCapsuleShape().path(rect);
    if (r == 0) {
        QPainterPath p;
        p.addRect(rect);
        return p;
    }
    // A small rectangle has no room for the long corner: it shortens towards a quarter
    // circle, which it reaches where the shape becomes a capsule.
    const qreal a = std::min(r * kExtent, half);
    const qreal s = (a / r - 1) / (kExtent - 1);
    const qreal c = a * (kCirclePull + s * (kPull - kCirclePull));
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();

    QPainterPath p;
    p.moveTo(l + a, t);
    p.lineTo(rt - a, t);
    p.cubicTo(rt - a + c, t, rt, t + a - c, rt, t + a);
    p.lineTo(rt, b - a);
    p.cubicTo(rt, b - a + c, rt - a + c, b, rt - a, b);
    p.lineTo(l + a, b);
    p.cubicTo(l + a - c, b, l, b - a + c, l, b - a);
    p.lineTo(l, t + a);
    p.cubicTo(l, t + a - c, l + a - c, t, l + a, t);
    p.closeSubpath();
    return p;
}

QPainterPath VelkCapsuleShape::path(const QRectF& rect) const
{
    QPainterPath p;
    if (rect.isEmpty())
        return p;
    const qreal r = std::min(rect.width(), rect.height()) * 0.5;
    p.addRoundedRect(rect, r, r);
    return p;
}
