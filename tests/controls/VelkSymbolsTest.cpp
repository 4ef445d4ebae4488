/*
 * Tests the VelkSymbols catalogue of named SVG symbols. Every name must resolve to a valid
 * built-in SVG, and every SVG under :/symbols must be reachable by some name. The pixmap path is
 * checked for device-pixel sizing, for tint and alpha, and for how filled variants differ from
 * outlines. The paint path is checked to snap to whole device pixels so that it matches pixmap
 * output exactly. Unknown names must produce null pixmaps and draw nothing. The helper
 * coveredPixels counts non-transparent pixels and asserts that each fully opaque one has exactly
 * the tint colour.
 */
#include "controls/VelkSymbols.h"
#include "controls/VelkAssets.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// Counts the pixels the symbol covers, and checks that every one is the tint.
int coveredPixels(const QPixmap& pm, QColor tint)
{
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 0)
                continue;
            ++covered;
            // Only fully opaque pixels are compared; antialiased edges with partial alpha can
            // carry rounded colour, and QColor(px).rgb() drops alpha anyway.
            if (qAlpha(px) == 255) {
                EXPECT_EQ(QColor(px).rgb(), tint.rgb()) << x << "," << y;
            }
        }
    return covered;
}

bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

TEST(VelkSymbolsTest, EveryNameDrawsABuiltInSvgAndEveryBuiltInSvgHasAName)
{
    QStringList used;
    for (const QString& name : VelkSymbols::names()) {
        const QString path = VelkSymbols::resourcePath(name);
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << qPrintable(name) << " → " << qPrintable(path);
        used.append(QFileInfo(path).fileName());
    }
    const QStringList built = QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")});
    for (const QString& file : built)
        EXPECT_TRUE(used.contains(file)) << qPrintable(file) << " is built in but no name draws it";
    // The count of names may exceed the count of files, since several names can draw the same
    // file.
    EXPECT_GE(used.size(), built.size());
}

TEST(VelkSymbolsTest, FilledNamesDrawTheFilledVariant)
{
    const QColor tint(0xEF, 0xD6, 0xB2);
    int pairs = 0;
    for (const QString& filled : VelkSymbols::names()) {
        // chopped(5) strips ".fill", so "checkmark.circle.fill" pairs with "checkmark.circle";
        // names without that suffix are skipped on the next line.
        const QString outline = filled.chopped(5);
        if (!filled.endsWith(QStringLiteral(".fill")) || !VelkSymbols::contains(outline))
            continue;
        ++pairs;
        EXPECT_NE(VelkSymbols::pixmap(filled, 24, tint, 2).toImage(),
                  VelkSymbols::pixmap(outline, 24, tint, 2).toImage())
            << qPrintable(filled);
    }
    // At least three filled/outline pairs must exist for this check to mean anything.
    EXPECT_GE(pairs, 3);
    const int ring = coveredPixels(VelkSymbols::pixmap(QStringLiteral("checkmark.circle"), 24, tint, 2), tint);
    const int disc = coveredPixels(VelkSymbols::pixmap(QStringLiteral("checkmark.circle.fill"), 24, tint, 2), tint);
    // The filled disc must cover more than one and a half times the pixels of the outline ring.
    EXPECT_GT(disc, ring * 1.5);
}

TEST(VelkSymbolsTest, RenderedForTheDevicePixelsTintedWithOpacity)
{
    const QColor tint = QColor::fromRgbF(0.973f, 0.955f, 0.929f);
    for (const qreal dpr : {1.0, 1.5, 2.0, 3.0}) {
        const QPixmap pm = VelkSymbols::pixmap(QStringLiteral("tray"), 17, tint, dpr);
        ASSERT_FALSE(pm.isNull());
        EXPECT_EQ(pm.devicePixelRatio(), dpr);
        // Each side is the point size times the ratio, rounded up: 17 at 1.5 gives ceil(25.5) =
        // 26.
        EXPECT_EQ(pm.size(), QSize(int(std::ceil(17 * dpr)), int(std::ceil(17 * dpr)))) << dpr;
        EXPECT_GT(coveredPixels(pm, tint), 0);
    }
    // At 80 % the drawn pixels carry the opacity.
    QColor faint = tint;
    faint.setAlphaF(0.8f);
    const QImage image = VelkSymbols::pixmap(QStringLiteral("circle"), 24, faint, 2).toImage();
    int maxAlpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            maxAlpha = std::max(maxAlpha, qAlpha(image.pixel(x, y)));
    // An alpha of 0.8 becomes 0.8 × 255 = 204, so no pixel may be more opaque than the tint's own
    // alpha.
    EXPECT_EQ(maxAlpha, 204);
}

TEST(VelkSymbolsTest, UnknownNameDrawsNothing)
{
    // An empty name and a doubled ".fill" suffix must both be rejected like any unknown name.
    for (const QString& name :
         {QStringLiteral("no.such.symbol"), QStringLiteral(""), QStringLiteral("tray.fill.fill")}) {
        EXPECT_FALSE(VelkSymbols::contains(name));
        EXPECT_TRUE(VelkSymbols::resourcePath(name).isEmpty());
        EXPECT_TRUE(VelkSymbols::pixmap(name, 16, Qt::white, 2).isNull());
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        VelkSymbols::paint(p, name, QRectF(4, 4, 30, 30), Qt::white);
        // The painter is ended before the image is read, so every drawing command has landed.
        p.end();
        EXPECT_TRUE(blank(image)) << qPrintable(name);
    }
}

TEST(VelkSymbolsTest, PaintLandsOnWholeDevicePixels)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A box at a fraction of a pixel: the symbol is still drawn unscaled, so its pixels
    // match the pixmap's exactly.
    VelkSymbols::paint(p, QStringLiteral("square.grid.2x2"), QRectF(3.3, 2.7, 17, 17), Qt::white);
    // Ending the painter flushes the drawing before the region is compared.
    p.end();
    const QImage expected = VelkSymbols::pixmap(QStringLiteral("square.grid.2x2"), 17, Qt::white, 2).toImage();
    // 3.3 → 6.6 device pixels → 7; 2.7 → 5.4 → 5.
    EXPECT_EQ(image.copy(7, 5, expected.width(), expected.height()).convertToFormat(expected.format()), expected);
}

TEST(VelkSymbolsTest, BuiltInImages)
{
    const struct {
        QString path;
        QSize size;
    } images[] = {{VelkAssets::statusIcon(), {18, 18}},
                  {VelkAssets::glyph(), {30, 30}},
                  {VelkAssets::applicationIcon(), {256, 256}}};
    for (const auto& i : images) {
        QSvgRenderer renderer(i.path);
        ASSERT_TRUE(renderer.isValid()) << qPrintable(i.path);
        // Each built-in image must declare its expected intrinsic size.
        EXPECT_EQ(renderer.defaultSize(), i.size) << qPrintable(i.path);
    }
    // The tray icon is monochrome: tinted, every covered pixel is the tint.
    const QColor tint(Qt::white);
    // More than 40 pixels must be covered, and each one must be pure white once tinted.
    EXPECT_GT(coveredPixels(VelkSymbols::tinted(VelkAssets::statusIcon(), QSizeF(18, 18), tint, 2), tint), 40);
}
