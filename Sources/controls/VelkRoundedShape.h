#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded rectangle with continuous corners: each corner starts further along the
// edges than a circular arc would (about 1.53 r) and bends in without a jump in
// curvature, so the edge flows into the corner. A radius of at least half the shorter
// side gives a capsule.
class VelkRoundedShape {
public:
    explicit VelkRoundedShape(qreal cornerRadius) : cornerRadius_(cornerRadius) {}

    qreal cornerRadius() const { return cornerRadius_; }
    QPainterPath path(const QRectF& rect) const;
    QPainterPath operator()(const QRectF& rect) const { return path(rect); }

private:
    qreal cornerRadius_;
};

// A capsule: round ends on the shorter side.
class VelkCapsuleShape {
public:
    QPainterPath path(const QRectF& rect) const;
    QPainterPath operator()(const QRectF& rect) const { return path(rect); }
};
