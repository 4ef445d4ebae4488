/*
 * Tests which locale IcuDateFormatter takes from the environment for time formatting. It also
 * checks that patterns, time zones and relative phrases come out as that locale's data gives them.
 */
#include "platform/linux/IcuDateFormatter.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using platform::linux_::IcuDateFormatter;

TEST(IcuDateFormatter, SystemLocaleIsTheTimeCategoryOfTheEnvironment)
{
    // LC_ALL wins over LC_TIME, which wins over LANG. Codeset and @modifier are dropped, and C,
    // POSIX or an empty value map to en_US_POSIX.
    const struct {
        QString lcAll, lcTime, lang, expected;
    } cases[] = {
        {"", "", "fr_FR.UTF-8", "fr_FR"},
        {"", "da_DK.UTF-8", "en_US.UTF-8", "da_DK"},            // LC_TIME over LANG
        {"de_DE.UTF-8", "da_DK.UTF-8", "en_US.UTF-8", "de_DE"}, // LC_ALL over both
        {"", "", "sr_RS@latin", "sr_RS"},
        {"", "", "C.UTF-8", "en_US_POSIX"},
        {"", "", "POSIX", "en_US_POSIX"},
        {"", "", "", "en_US_POSIX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IcuDateFormatter::fromEnvironment(c.lcAll, c.lcTime, c.lang), c.expected)
            << qPrintable(c.lcAll + "|" + c.lcTime + "|" + c.lang);

    // With LC_ALL cleared and LC_TIME set, the default constructor reads the process environment,
    // while a locale given to the constructor takes its place.
    ScopedEnvironment all("LC_ALL", QByteArray());
    ScopedEnvironment time("LC_TIME", QByteArray("en_GB.UTF-8"));
    EXPECT_EQ(IcuDateFormatter().systemLocale(), "en_GB");
    EXPECT_EQ(IcuDateFormatter(QStringLiteral("fr_FR")).systemLocale(), "fr_FR");
}

TEST(IcuDateFormatter, PatternsComeFromTheLocaleAndZonesFromTheMoment)
{
    IcuDateFormatter formatter;
    EXPECT_EQ(formatter.patternForSkeleton("EEEEMMMd", "en"), "EEEE, MMM d");
    // The same skeleton yields a differently ordered pattern in each locale.
    EXPECT_EQ(formatter.patternForSkeleton("EEEEMMMd", "zh-Hans"), "M月d日EEEE");
    EXPECT_EQ(formatter.patternForStyles(IcuDateFormatter::Style::none, IcuDateFormatter::Style::shortStyle, "fr"),
              "HH:mm");
    // With neither a date nor a time style, the pattern is empty.
    EXPECT_EQ(formatter.patternForStyles(IcuDateFormatter::Style::none, IcuDateFormatter::Style::none, "fr"), "");

    const QDateTime moment(QDate(2020, 12, 15), QTime(9, 5), Qt::UTC);
    // An invalid QDateTime formats as an empty string.
    EXPECT_EQ(formatter.format(QDateTime(), "HH:mm", "en"), "");
    EXPECT_EQ(formatter.format(moment, "HH:mm", "en"), "09:05");
    // The zone comes from the moment's own offset: 09:05 UTC moved to -01:00 prints as 08:05 with
    // that offset.
    EXPECT_EQ(formatter.format(moment.toOffsetFromUtc(-3600), "HH:mm zzzz", "en"), "08:05 GMT-01:00");
    EXPECT_EQ(formatter.relative(-2, IcuDateFormatter::RelativeUnit::hours, "da"), "for 2 timer siden");
}
