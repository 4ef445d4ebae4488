/*
 * Tests the liquid-glass surfaces: the card and capsule modifiers that give a widget a fill and a
 * border, and the backdrop that fills a shape behind content. Geometry is checked with coverage
 * masks of the modifier's fill and border paths, drawn at four times the size. Colours from the
 * static styleFor and look functions are compared with palette values. Other checks grab the real
 * widget and read pixels, including a contrast ratio on the light scheme. The last test renders a
 * backdrop into a transparent image to find any pixel inside a masked window's cut that is only
 * partly covered.
 */
#include "controls/ContrastRatio.h"
#include "controls/ScopedAppearance.h"
#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkLiquidCapsuleModifier.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkTopAttachedShape.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Draws `path` filled (or stroked `width` wide) four times larger, as a coverage mask.
QImage mask(const QPainterPath& path, QSize size, qreal width = 0)
{
    // The image is four times the widget in each dimension and the painter is scaled to match.
    // Antialiased edges then spread over several pixels, and partial coverage shows as alpha
    // between 0 and 255.
    QImage image(size * 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(4, 4);
    // A positive width strokes the path with a pen that wide in widget units; a width of zero
    // fills it instead.
    if (width > 0)
        p.strokePath(path, QPen(Qt::black, width));
    else
        p.fillPath(path, Qt::black);
    return image;
}

std::string describe(bool capsule, bool selected)
{
    return std::string(capsule ? "capsule" : "card") + (selected ? " selected" : " plain");
}

} // namespace

TEST(VelkLiquidSurfaceTest, BorderIsDrawnInsideTheOutlineAndReachesIt)
{
    for (const bool capsule : {false, true})
        for (const bool selected : {false, true}) {
            QWidget target;
            target.resize(90, 30);
            // Both factory calls return a modifier for target. The capsule's is cast to the shared
            // base so both kinds go through the same checks.
            VelkLiquidModifier* m = capsule ? static_cast<VelkLiquidModifier*>(velkLiquidCapsule(&target, selected))
                                            : velkLiquidSurface(&target, 11, selected);
            const QImage fill = mask(m->fillPath(), target.size());
            const QImage stroke = mask(m->borderPath(), target.size(), m->style().borderWidth);
            int outside = 0, onEdge = 0;
            for (int y = 0; y < stroke.height(); ++y)
                for (int x = 0; x < stroke.width(); ++x) {
                    const int s = qAlpha(stroke.pixel(x, y)), f = qAlpha(fill.pixel(x, y));
                    // Any stroke coverage where the fill has none means the border spills past the
                    // outline.
                    if (s > 0 && f == 0)
                        ++outside;
                    // A strong stroke pixel over a partly covered fill pixel lies on the outline's
                    // antialiased edge. More than 100 of these show that the stroke's outer edge
                    // reaches the outline rather than sitting inset.
                    if (s > 128 && f > 0 && f < 255)
                        ++onEdge;
                }
            EXPECT_EQ(outside, 0) << describe(capsule, selected);
            EXPECT_GT(onEdge, 100) << describe(capsule, selected); // the stroke's outer edge is the outline's
        }
}

TEST(VelkLiquidSurfaceTest, BorderColoursAndWidths)
{
    using P = VelkPalette;
    // Both lambdas pass false as styleFor's second argument and vary only the selection.
    const auto card = [](bool selected) { return VelkLiquidCardModifier::styleFor(selected, false); };
    const auto capsule = [](bool selected) { return VelkLiquidCapsuleModifier::styleFor(selected, false); };
    EXPECT_EQ(card(true).border, P::withOpacity(P::paleGold(), 0.45));
    EXPECT_EQ(card(false).border, P::withOpacity(Qt::white, 0.12));
    // Card borders are 0.7 wide whether selected or not, so only the colour marks the selection.
    EXPECT_EQ(card(true).borderWidth, 0.7);
    EXPECT_EQ(card(false).borderWidth, 0.7);
    EXPECT_EQ(capsule(true).border, P::withOpacity(P::gold(), 0.5));
    EXPECT_EQ(capsule(false).border, P::withOpacity(Qt::white, 0.09));
    EXPECT_EQ(capsule(true).borderWidth, 0.8);

    // The surface without arguments: radius 16, not selected.
    QWidget target;
    VelkLiquidCardModifier* m = velkLiquidSurface(&target);
    EXPECT_EQ(m->radius(), 16);
    EXPECT_FALSE(m->selected());
}

// The ring of a selected card or capsule is the cue that it is chosen: on the light
// glass it reads at 3:1 against the surface it rings, as drawn.
TEST(VelkLiquidSurfaceTest, SelectionRingsShowOnTheLightGlass)
{
    ScopedAppearance appearance(ScopedAppearance::Scheme::light);
    for (const bool capsule : {false, true}) {
        QWidget target;
        target.resize(120, 28);
        QPalette palette = target.palette();
        // The target is filled with the light panel colour, so the ring is measured against the
        // surface the panel shows.
        palette.setColor(QPalette::Window, VelkPalette::panel(true));
        target.setPalette(palette);
        target.setAutoFillBackground(true);
        if (capsule)
            velkLiquidCapsule(&target, true);
        else
            velkLiquidSurface(&target, 11, true);
        const QImage image = target.grab().toImage();
        // (60, 0) is on the top edge, where the ring is drawn. (60, 14) is the middle of the
        // 28-pixel-high target.
        const QRgb inside = image.pixel(60, 14), edge = image.pixel(60, 0);
        // The edge must have a contrast ratio of at least 3 against the inside. On failure, both
        // colours are printed as names.
        EXPECT_GE(contrastRatio(edge, inside), 3) << describe(capsule, true) << ": " << qPrintable(QColor(edge).name())
                                                  << " on " << qPrintable(QColor(inside).name());
    }
}

TEST(VelkLiquidSurfaceTest, FillUnderTheContentBorderOverIt)
{
    QWidget target;
    target.resize(60, 24);
    velkLiquidSurface(&target, 8, true);
    // A child added later, opaque to the edges: the border still shows over it.
    auto* content = new QLabel(&target);
    content->setAutoFillBackground(true);
    QPalette black = content->palette();
    black.setColor(QPalette::Window, Qt::black);
    content->setPalette(black);
    // The label covers the whole target in opaque black.
    content->setGeometry(target.rect());
    target.show();
    const QImage shot = target.grab().toImage();
    const QColor edge = shot.pixelColor(30, 0);
    const QColor middle = shot.pixelColor(30, 12);
    EXPECT_EQ(middle, QColor(Qt::black));
    EXPECT_GT(edge.red(), 40) << "pale-gold border over the black content";
    // Red above 40 and above blue tells the gold border apart from the black beneath it.
    EXPECT_GT(edge.red(), edge.blue());
}

TEST(VelkLiquidSurfaceTest, SurfaceFollowsTheAppearance)
{
    ScopedAppearance appearance(ScopedAppearance::Scheme::dark);
    QWidget target;
    VelkLiquidCardModifier* m = velkLiquidSurface(&target);
    EXPECT_EQ(m->style().fill, VelkLiquidModifier::materialFill(false));
    appearance.force(ScopedAppearance::Scheme::light);
    // The fill changes after force without any call on the modifier, so style reflects the current
    // appearance.
    EXPECT_EQ(m->style().fill, VelkLiquidModifier::materialFill(true));
}

TEST(VelkLiquidSurfaceTest, BackdropTintAndSheenAndClicksPassThrough)
{
    using P = VelkPalette;
    const VelkLiquidBackdrop::Look dark = VelkLiquidBackdrop::look(false);
    EXPECT_EQ(dark.tint, P::withOpacity(P::base(), 0.82));
    EXPECT_EQ(dark.sheenFirst, P::withOpacity(Qt::white, 0.075));
    EXPECT_EQ(dark.sheenMiddle, P::withOpacity(P::paleGold(), 0.025));
    EXPECT_EQ(dark.sheenLast, P::withOpacity(Qt::black, 0.085));
    const VelkLiquidBackdrop::Look light = VelkLiquidBackdrop::look(true);
    EXPECT_EQ(light.tint, P::withOpacity(QColor::fromRgbF(0.92f, 0.91f, 0.89f), 0.84));
    EXPECT_EQ(light.sheenFirst, P::withOpacity(Qt::white, 0.16));
    EXPECT_EQ(light.sheenMiddle, P::withOpacity(P::paleGold(), 0.045));
    EXPECT_EQ(light.sheenLast, P::withOpacity(Qt::black, 0.015));

    // Laid over a button, the backdrop lets the pointer reach it.
    QWidget panel;
    panel.resize(200, 100);
    auto* button = new QPushButton(&panel);
    button->setGeometry(20, 20, 60, 30);
    auto* backdrop = new VelkLiquidBackdrop(VelkTopAttachedShape(28), false, &panel);
    backdrop->setGeometry(panel.rect());
    backdrop->raise();
    // childAt passes over widgets that are transparent for mouse events. Finding the button at
    // (40, 30) under the raised backdrop shows that the backdrop lets the pointer through.
    EXPECT_EQ(panel.childAt(40, 30), button);

    // Drawn only inside its outline: the corner below the rounded edge stays clear.
    panel.show();
    const QImage shot = backdrop->grab().toImage();
    // (199, 99) is the bottom-right corner, outside the shape's rounded bottom. (100, 50) is its
    // middle and must be nearly opaque.
    EXPECT_EQ(qAlpha(shot.pixel(199, 99)), 0);
    EXPECT_GT(qAlpha(shot.pixel(100, 50)), 200);
}

// Unblended (no compositor), a pixel's colour shows as it is stored: one half covered at
// the rounded corner would show half dark. Cut by a mask, the window's backdrop is solid
// out to the mask's edge; blended, its corners stay smooth.
TEST(VelkLiquidSurfaceTest, BackdropFillingAMaskedWindowHasNoHalfCoveredEdge)
{
    for (const bool masked : {false, true}) {
        QWidget window;
        window.resize(240, 60);
        const QPainterPath outline = VelkTopAttachedShape(16).path(QRectF(window.rect()));
        // The cut is the outline turned into an integer polygon, and only the masked pass applies
        // it to the window.
        const QRegion cut(outline.toFillPolygon().toPolygon());
        if (masked)
            window.setMask(cut);
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto* backdrop = new VelkLiquidBackdrop(VelkTopAttachedShape(16), true, &window);
        backdrop->setGeometry(window.rect());
        // fillsMaskedWindow must follow whether the window has a mask, which is set only in the
        // masked pass.
        EXPECT_EQ(backdrop->fillsMaskedWindow(), masked);

        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        backdrop->render(&image);
        int lowest = 255;
        // Every pixel inside the cut is visited and the lowest alpha is kept, so 255 means every
        // pixel is fully covered.
        for (const QRect& r : cut)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    lowest = std::min(lowest, qAlpha(image.pixel(x, y)));
        if (masked)
            EXPECT_EQ(lowest, 255) << "a half-covered pixel inside the cut";
        else
            EXPECT_LT(lowest, qAlpha(image.pixel(120, 30))) << "a blended window keeps smooth corners";
    }
}
