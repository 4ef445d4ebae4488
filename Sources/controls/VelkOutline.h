#pragma once

#include <QPainterPath>
#include <QRectF>
#include <functional>

// An outline for a rectangle: VelkTopAttachedShape, VelkRoundedShape, VelkCapsuleShape
// or any function of that form.
using VelkOutline = std::function<QPainterPath(const QRectF&)>;
