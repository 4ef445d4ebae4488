/*
 * Checks the text and scale helpers behind the settings rows: how notch sizes, widths and close
 * delays are written, and how the two slider scales turn stored values into whole positions and
 * back. The close delay is checked under a German default locale, so its format must not follow
 * the locale.
 */
#include "tabs/VelkSettingsRows.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(SettingsTexts, NotchWidthAndCloseDelay)
{
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    EXPECT_EQ(settingsNotchText(QSizeF(186.9, 38.5)), QStringLiteral("186 × 38 pt")); // fractions dropped
    EXPECT_EQ(settingsCompactWidthText(240), QStringLiteral("240 pt"));
    EXPECT_EQ(settingsCompactWidthText(100000), QStringLiteral("100000 pt"));

    // One decimal and a full stop, whatever the locale writes.
    const QLocale before;
    // German writes a decimal comma, so a locale-following formatter would fail here; the default
    // is restored afterwards so later tests see the original locale.
    QLocale::setDefault(QLocale(QLocale::German));
    for (auto [seconds, text] : {std::pair{0.42, "0.4 s"}, {0.2, "0.2 s"}, {2.0, "2.0 s"}, {1.96, "2.0 s"}})
        EXPECT_EQ(settingsCloseDelayText(seconds), QString::fromLatin1(text)) << seconds;
    QLocale::setDefault(before);
}

TEST(SettingsTexts, SlidersKeepToTheirRangeAndSteps)
{
    struct Case {
        VelkSliderScale scale;
        double value;
        int position;
    };
    // Width positions are the value in tens and delay positions the value in tenths of a second,
    // rounded and clamped: 246 gives 24.6, so 25; 5 and -3e18 clamp up to 20; 1e308 clamps down to
    // 20; NaN lands on the lowest delay position, 2.
    const Case cases[] = {
        {compactWidthScale, 240, 24},   {compactWidthScale, 5, 20},   {compactWidthScale, 100000, 34},
        {compactWidthScale, -3e18, 20}, {compactWidthScale, 246, 25}, {closeDelayScale, 0.42, 4},
        {closeDelayScale, 0.0, 2},      {closeDelayScale, 2.0, 20},   {closeDelayScale, 1e308, 20},
        {closeDelayScale, qQNaN(), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scale.position(c.value), c.position) << c.value;

    EXPECT_EQ(compactWidthScale.value(20), 200);
    EXPECT_EQ(compactWidthScale.value(34), 340);
    EXPECT_EQ(closeDelayScale.value(3), 0.3); // the nearest double to 0.3, not 0.30000000000000004
    EXPECT_EQ(closeDelayScale.value(20), 2.0);
}
