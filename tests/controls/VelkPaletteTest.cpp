/*
 * Pins the palette's colours. Each colour that depends on the appearance is called with the light
 * flag true and false and compared channel by channel within 1e-4, and alpha must be exactly 1.
 * Gold, pale gold, bronze and base have a single value each. The second test checks that the calls
 * without an argument follow the scheme that ScopedAppearance applies, and that gold stays the
 * same across schemes.
 */
#include "controls/VelkPalette.h"
#include "controls/ScopedAppearance.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
    double r, g, b;
};

void expectColor(const QColor& c, Rgb rgb, const std::string& what)
{
    EXPECT_NEAR(c.redF(), rgb.r, 1e-4) << what;
    EXPECT_NEAR(c.greenF(), rgb.g, 1e-4) << what;
    EXPECT_NEAR(c.blueF(), rgb.b, 1e-4) << what;
    EXPECT_DOUBLE_EQ(c.alphaF(), 1.0) << what;
}

} // namespace

TEST(VelkPaletteTest, ColumnsForLightAndDark)
{
    const struct {
        const char* name;
        // pick is the palette function that takes the light flag, so one row covers both
        // appearances of a colour.
        QColor (*pick)(bool);
        Rgb light, dark;
    } columns[] = {
        {"ivory", &VelkPalette::ivory, {0.18, 0.15, 0.13}, {0.973, 0.955, 0.929}},
        {"muted", &VelkPalette::muted, {0.44, 0.41, 0.38}, {0.68, 0.66, 0.65}},
        {"panel", &VelkPalette::panel, {0.91, 0.89, 0.86}, {0.11, 0.105, 0.11}},
        {"contrast", &VelkPalette::contrast, {0, 0, 0}, {1, 1, 1}},
    };
    for (const auto& c : columns) {
        expectColor(c.pick(true), c.light, std::string(c.name) + " light");
        expectColor(c.pick(false), c.dark, std::string(c.name) + " dark");
    }
    expectColor(VelkPalette::gold(), {0.816, 0.682, 0.522}, "gold");
    expectColor(VelkPalette::paleGold(), {0.937, 0.839, 0.698}, "paleGold");
    expectColor(VelkPalette::bronze(), {0.651, 0.49, 0.318}, "bronze");
    expectColor(VelkPalette::base(), {0.055, 0.055, 0.065}, "base");
}

TEST(VelkPaletteTest, FollowsTheAppearanceAppliedToTheApplication)
{
    ScopedAppearance appearance(ScopedAppearance::Scheme::light);
    EXPECT_TRUE(VelkPalette::lightMode());
    expectColor(VelkPalette::ivory(), {0.18, 0.15, 0.13}, "ivory while light");
    expectColor(VelkPalette::contrast(), {0, 0, 0}, "contrast while light");

    appearance.force(ScopedAppearance::Scheme::dark);
    EXPECT_FALSE(VelkPalette::lightMode());
    expectColor(VelkPalette::ivory(), {0.973, 0.955, 0.929}, "ivory while dark");
    expectColor(VelkPalette::muted(), {0.68, 0.66, 0.65}, "muted while dark");
    expectColor(VelkPalette::gold(), {0.816, 0.682, 0.522}, "gold stays");
}
