/*
 * Builds the notch outline for a rectangle: square top corners and bottom corners rounded with a
 * radius limited by radius(). The path runs clockwise from the top-left corner and closes back
 * there.
 */
#include "controls/VelkTopAttachedShape.h"

#include <algorithm>

qreal VelkTopAttachedShape::radius(const QRectF& rect) const
{
    // A 100 × 20 rectangle with the default 16 gets min(10, 50, 16) = 10; a negative corner radius
    // gives 0.
    return std::max<qreal>(0, std::min({rect.height() * 0.5, rect.width() * 0.5, cornerRadius_}));
}

QPainterPath VelkTopAttachedShape::path(const QRectF& rect) const
{
    const qreal r = radius(rect);
    QPainterPath p;
    p.moveTo(rect.left(), rect.top());
    p.lineTo(rect.right(), rect.top());
    p.lineTo(rect.right(), rect.bottom() - r);
    // The curve's control point is the corner itself, so it leaves the right edge r above the
    // bottom and meets the bottom edge r to the left.
    p.quadTo(rect.bottomRight(), QPointF(rect.right() - r, rect.bottom()));
    p.lineTo(rect.left() + r, rect.bottom());
    p.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - r));
    p.lineTo(rect.left(), rect.top());
    p.closeSubpath();
    return p;
}
