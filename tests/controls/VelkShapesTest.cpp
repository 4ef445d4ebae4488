#include "controls/VelkRoundedShape.h"
#include "controls/VelkTopAttachedShape.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QList<QPointF> points(const QPainterPath& path)
{
    QList<QPointF> result;
    for (int i = 0; i < path.elementCount(); ++i)
        result.append(path.elementAt(i));
    return result;
}

// The point halfway along cubic element `i` (its end point is element i + 2).
QPointF cubicMidpoint(const QPainterPath& path, int i)
{
    const QPointF p0 = path.elementAt(i - 1), c1 = path.elementAt(i), c2 = path.elementAt(i + 1),
                  p3 = path.elementAt(i + 2);
    return (p0 + 3 * c1 + 3 * c2 + p3) / 8;
}

void expectNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

} // namespace

TEST(VelkTopAttachedShapeTest, OutlinePointsForPanelPillAndFlatCases)
{
    const struct {
        QRectF rect;
        qreal cornerRadius;
        qreal r; // the radius used
    } cases[] = {
        {QRectF(0, 0, 684, 435), 28, 28},
        {QRectF(10, 5, 200, 20), 16, 10}, // half the height
        {QRectF(0, 0, 40, 12), 16, 6},    // half the height, the bottom edge a point apart
    };
    for (const auto& c : cases) {
        const QRectF& rc = c.rect;
        const VelkTopAttachedShape shape(c.cornerRadius);
        EXPECT_DOUBLE_EQ(shape.radius(rc), c.r);
        const QPainterPath path = shape.path(rc);
        // move, line, line, quad (as a cubic: 3 elements), line, quad, line.
        const QList<QPointF> p = points(path);
        ASSERT_EQ(p.size(), 11);
        expectNear(p[0], rc.topLeft(), "starts at the top-left corner");
        expectNear(p[1], rc.topRight(), "top edge is straight to the corner");
        expectNear(p[2], QPointF(rc.right(), rc.bottom() - c.r), "right edge ends r above the bottom");
        expectNear(p[5], QPointF(rc.right() - c.r, rc.bottom()), "bottom-right corner ends r in");
        expectNear(p[6], QPointF(rc.left() + c.r, rc.bottom()), "bottom edge");
        expectNear(p[9], QPointF(rc.left(), rc.bottom() - c.r), "bottom-left corner ends r above the bottom");
        expectNear(p[10], rc.topLeft(), "left edge back to the top");
        // Quadratic corners with their control point on the corner: midpoint r/4 in.
        expectNear(cubicMidpoint(path, 3), rc.bottomRight() - QPointF(c.r / 4, c.r / 4), "bottom-right midpoint");
        expectNear(cubicMidpoint(path, 7), rc.bottomLeft() + QPointF(c.r / 4, -c.r / 4), "bottom-left midpoint");
        EXPECT_EQ(path.boundingRect(), rc);
    }
    EXPECT_DOUBLE_EQ(VelkTopAttachedShape().cornerRadius(), 16);
    EXPECT_DOUBLE_EQ(VelkTopAttachedShape(16).radius(QRectF(0, 0, 12, 40)), 6); // half the width
    EXPECT_DOUBLE_EQ(VelkTopAttachedShape(0).radius(QRectF(0, 0, 185, 32)), 0);
}

TEST(VelkTopAttachedShapeTest, RadiusZeroIsThePlainRectangle)
{
    const QRectF rc(0, 0, 40, 20);
    const QPainterPath path = VelkTopAttachedShape(0).path(rc);
    for (const QPointF corner :
         {QPointF(0.01, 19.99), QPointF(39.99, 19.99), QPointF(0.01, 0.01), QPointF(39.99, 0.01)})
        EXPECT_TRUE(path.contains(corner)) << corner.x() << "," << corner.y();
}

TEST(VelkRoundedShapeTest, ContinuousCornersStayInsideAndBendLikeTheirRadius)
{
    const struct {
        qreal radius;
        qreal height;
        qreal r; // the radius the corner shows
    } cases[] = {
        {16, 60, 16}, // room for the long corner
        {11, 32, 11}, // too little room: a shorter corner
        {40, 32, 16}, // a capsule
    };
    for (const auto& c : cases) {
        const QRectF rc(2, 3, 100, c.height);
        const QPainterPath path = VelkRoundedShape(c.radius).path(rc);
        EXPECT_EQ(path.boundingRect(), rc) << c.radius;
        // Whatever the corner's length, its midpoint lies about 0.29 r in, like a circular arc.
        QImage image(104, int(c.height) + 6, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::black);
        painter.end();
        const qreal inset = 0.2929 * c.r;
        const int deep = int(std::ceil(inset + 1)), shallow = int(std::floor(inset - 1));
        EXPECT_EQ(qAlpha(image.pixel(2 + shallow, 3 + shallow)), 0) << c.radius; // outside the corner
        EXPECT_EQ(qAlpha(image.pixel(2 + deep, 3 + deep)), 255) << c.radius;     // inside it
    }
    EXPECT_EQ(VelkRoundedShape(0).path(QRectF(0, 0, 10, 10)).boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(VelkRoundedShape(8).path(QRectF()).isEmpty());
}
