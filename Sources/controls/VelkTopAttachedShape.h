#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of the notch surfaces: a straight top edge that hangs from the top of the
// screen and two rounded bottom corners. The corners are quadratic curves with their
// control point on the corner, so each curve's midpoint lies r/4 in from the corner on
// both axes (a circular arc would pass about 0.29 r in).
class VelkTopAttachedShape {
public:
    VelkTopAttachedShape() = default;
    explicit VelkTopAttachedShape(qreal cornerRadius) : cornerRadius_(cornerRadius) {}

    qreal cornerRadius() const { return cornerRadius_; }

    // The corner radius used in `rect`: never more than half its height or width.
    qreal radius(const QRectF& rect) const;
    QPainterPath path(const QRectF& rect) const;
    QPainterPath operator()(const QRectF& rect) const { return path(rect); }

private:
    qreal cornerRadius_ = 16;
};
