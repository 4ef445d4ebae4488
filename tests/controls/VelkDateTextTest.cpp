/*
 * Tests VelkDateText's texts built through the ICU formatter for en_US, with the local zone set to
 * New York in every test. The fixed moment is 03:30 UTC on 16 December 2020, which is 22:30 on the
 * 15th in New York, so any text that ignores the local zone shows the wrong day. The tests cover
 * formats chosen by language code and by locale, one format reused across daylight-saving offsets,
 * relative dates and the calendar arithmetic behind them, missing dates, unknown languages, and
 * the fallback when no formatter is given.
 */
#include "controls/VelkDateText.h"
#include "platform/linux/IcuDateFormatter.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using Unit = platform::DateFormatter::RelativeUnit;

namespace {

// 22:30 on Tuesday 15 December 2020 in New York, already Wednesday in UTC: a text that
// ignores the local zone shows the 16th.
QDateTime tuesdayEvening() { return QDateTime(QDate(2020, 12, 16), QTime(3, 30), Qt::UTC); }

class VelkDateTextTest : public ::testing::Test {
protected:
    // Every test in the fixture runs with the local zone set to New York through this member.
    ScopedTimeZone zone{"America/New_York"};
    platform::linux_::IcuDateFormatter formatter{QStringLiteral("en_US")};
};

} // namespace

TEST_F(VelkDateTextTest, DatesFromPartsFollowTheLanguageAndTheLocalZone)
{
    const struct {
        QString code, systemLocale;
        QString header, card, monthYear;
    } cases[] = {
        {"en", "en_US", "Tuesday, Dec 15", "15 Tue", "Dec 2020"},
        {"fr", "fr_FR", "mardi 15 déc.", "mar. 15", "déc. 2020"},
        // Arabic keeps ICU's default Arabic-Indic digits.
        {"ar", "ar_EG", "الثلاثاء، ١٥ ديسمبر", "الثلاثاء، ١٥", "ديسمبر ٢٠٢٠"},
        {"zh-Hans", "zh_CN", "12月15日星期二", "15日周二", "2020年12月"},
        {"pt", "pt_BR", "terça-feira, 15 de dez.", "ter., 15", "dez. de 2020"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(VelkDateText::headerDate(&formatter, tuesdayEvening(), c.code), c.header);
        // The agenda date is expected to read exactly like the header date for each language.
        EXPECT_EQ(VelkDateText::agendaDate(&formatter, tuesdayEvening(), c.code), c.header);
        // Takes a system locale such as fr_FR rather than a language code.
        EXPECT_EQ(VelkDateText::calendarCardDate(&formatter, tuesdayEvening(), c.systemLocale), c.card);
        EXPECT_EQ(VelkDateText::monthYear(&formatter, tuesdayEvening(), c.code), c.monthYear);
    }
    EXPECT_EQ(VelkDateText::weekdayShort(&formatter, tuesdayEvening(), "en"), "Tue");
    EXPECT_EQ(VelkDateText::dayOfMonth(&formatter, tuesdayEvening(), "en"), "15");
    // Arabic day numbers keep Arabic-Indic digits here too.
    EXPECT_EQ(VelkDateText::dayOfMonth(&formatter, tuesdayEvening(), "ar"), "١٥");
}

TEST_F(VelkDateTextTest, StyledDatesAndTimesFollowTheGivenLocale)
{
    const struct {
        QString locale, time, full, abbreviated;
    } cases[] = {
        {"en_US", "10:30\u202fPM", "Tuesday, December 15, 2020", "Dec 15, 2020"},
        {"fr_FR", "22:30", "mardi 15 décembre 2020", "15 déc. 2020"},
        {"de_DE", "22:30", "Dienstag, 15. Dezember 2020", "15.12.2020"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.toStdString());
        EXPECT_EQ(VelkDateText::shortTime(&formatter, tuesdayEvening(), c.locale), c.time);
        EXPECT_EQ(VelkDateText::fullDate(&formatter, tuesdayEvening(), c.locale), c.full);
        EXPECT_EQ(VelkDateText::eventFormDate(&formatter, tuesdayEvening(), c.locale), c.abbreviated);
    }
    // Reports the formatter's own locale, the en_US it was built with.
    EXPECT_EQ(VelkDateText::systemLocale(&formatter), "en_US");
}

TEST_F(VelkDateTextTest, OneCachedFormatFollowsEachMomentsOffset)
{
    // Noon UTC is 14:00 in Paris in July (UTC+2) and 13:00 in January (UTC+1); asking for July
    // again after January checks that a reused format does not keep the winter offset.
    ScopedTimeZone paris("Europe/Paris");
    const QDateTime summerNoon(QDate(2021, 7, 1), QTime(12, 0), Qt::UTC);
    const QDateTime winterNoon(QDate(2021, 1, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(VelkDateText::shortTime(&formatter, summerNoon, "fr_FR"), "14:00");
    EXPECT_EQ(VelkDateText::shortTime(&formatter, winterNoon, "fr_FR"), "13:00");
    EXPECT_EQ(VelkDateText::shortTime(&formatter, summerNoon, "fr_FR"), "14:00");
}

TEST_F(VelkDateTextTest, RelativeDatesInTheChosenLanguage)
{
    const QDateTime now = tuesdayEvening();
    const struct {
        qint64 seconds;
        QString en, fr;
    } cases[] = {
        {0, "now", "maintenant"},
        {-30, "30 seconds ago", "il y a 30 secondes"},
        {-5 * 60 - 59, "5 minutes ago", "il y a 5 minutes"},
        {-3 * 3600, "3 hours ago", "il y a 3 heures"},
        {-2 * 86400, "2 days ago", "il y a 2 jours"},
        {-10 * 86400, "1 week ago", "il y a 1 semaine"},
        {-45 * 86400, "1 month ago", "il y a 1 mois"},
        {-400 * 86400, "1 year ago", "il y a 1 an"},
        {5 * 60, "in 5 minutes", "dans 5 minutes"}, // a file dated ahead of the clock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QDateTime date = now.addSecs(c.seconds);
        EXPECT_EQ(VelkDateText::relativeDate(&formatter, date, now, "en"), c.en);
        EXPECT_EQ(VelkDateText::relativeDate(&formatter, date, now, "fr"), c.fr);
    }
}

TEST_F(VelkDateTextTest, ElapsedCountsCalendarUnits)
{
    // Berlin puts its clocks forward on 28 March 2021, so noon on the 27th to noon on the 28th is
    // 23 hours but counts as 1 day, while 13:00 to noon is 22 hours.
    ScopedTimeZone berlin("Europe/Berlin");
    const auto local = [](int y, int m, int d, int h = 12, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    };
    const struct {
        QDateTime date, now;
        VelkDateText::Elapsed expected;
    } cases[] = {
        {local(2021, 1, 31), local(2021, 3, 1), {-1, Unit::months}},  // not 29 days
        {local(2021, 1, 31), local(2021, 2, 28), {-1, Unit::months}}, // the month's end stands for the 31st
        {local(2021, 1, 31), local(2021, 2, 27), {-3, Unit::weeks}},
        {local(2021, 3, 27), local(2021, 3, 28), {-1, Unit::days}}, // 23 hours across the clock change
        {local(2021, 3, 27, 13), local(2021, 3, 28), {-22, Unit::hours}},
        {local(2020, 3, 1), local(2021, 2, 28), {-11, Unit::months}},
        {local(2020, 2, 29), local(2021, 3, 1), {-1, Unit::years}},
        {local(2021, 6, 1, 12, 0), local(2021, 6, 1, 12, 59), {-59, Unit::minutes}},
        {local(2021, 6, 2), local(2021, 6, 1), {1, Unit::days}},
        {local(2021, 6, 1), local(2021, 6, 1).addMSecs(999), {0, Unit::now}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.date.toString(Qt::ISODate) + " -> " + c.now.toString(Qt::ISODate)).toStdString());
        // Past dates give negative amounts and future ones positive, e.g. 2 June against 1 June
        // gives +1 day; 31 January to 28 February counts as a month because the month's end stands
        // for the 31st, while to 27 February it is 27 days, so 3 weeks; 999 ms is still now.
        const auto e = VelkDateText::elapsed(c.date, c.now);
        EXPECT_EQ(e.amount, c.expected.amount);
        EXPECT_EQ(e.unit, c.expected.unit);
    }
}

TEST_F(VelkDateTextTest, MissingDatesReadAsUnknownAndOldOnesStillCount)
{
    const QDateTime now = tuesdayEvening();
    // The store's stand-in for a file without a date, the epoch, and no date at all.
    for (const QDateTime& missing :
         {QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QDateTime::fromSecsSinceEpoch(0, Qt::UTC), QDateTime()}) {
        // Year 1, the epoch and an invalid date all read as unknown, with or without a formatter.
        EXPECT_EQ(VelkDateText::relativeDate(&formatter, missing, now, "en"), VelkDateText::unknownDate);
        EXPECT_EQ(VelkDateText::relativeDate(nullptr, missing, now, "en"), VelkDateText::unknownDate);
    }
    // A real old date still counts: June 1999 against December 2020 is 21 years.
    EXPECT_EQ(VelkDateText::relativeDate(&formatter, QDateTime(QDate(1999, 6, 1), QTime(0, 0), Qt::UTC), now, "en"),
              "21 years ago");
    // An invalid date gives an empty header.
    EXPECT_EQ(VelkDateText::headerDate(&formatter, QDateTime(), "en"), "");
}

TEST_F(VelkDateTextTest, UnknownLanguagesAndLocalesWriteEnglish)
{
    const QDateTime now = tuesdayEvening();
    // A made-up code, an empty code, uppercase "EN", and zh-Hant and de all fall back to English.
    for (const QString code : {"xx", "", "zh-Hant", "EN", "de"}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(VelkDateText::headerDate(&formatter, now, code), "Tuesday, Dec 15");
        EXPECT_EQ(VelkDateText::relativeDate(&formatter, now.addSecs(-300), now, code), "5 minutes ago");
    }
    // A system locale ICU has no language for writes English too, not the environment's language.
    EXPECT_EQ(VelkDateText::calendarCardDate(&formatter, now, "xx_YY"), "15 Tue");
    // Language codes with a script map to ICU's underscore form, zh-Hans to zh_Hans.
    EXPECT_EQ(VelkDateText::localeForLanguage("zh-Hans"), "zh_Hans");
}

TEST_F(VelkDateTextTest, WithoutFormatterFallsBackToQtLocaleFormats)
{
    const QDateTime now = tuesdayEvening();
    // Without a formatter the checks are loose, looking only for the day 15, the hour 22 and the
    // year 2020, because Qt's own formats vary by Qt version and system.
    EXPECT_TRUE(VelkDateText::headerDate(nullptr, now, "en").contains("15"));
    EXPECT_TRUE(VelkDateText::calendarCardDate(nullptr, now, "en_US").contains("15"));
    EXPECT_TRUE(VelkDateText::shortTime(nullptr, now, "fr_FR").contains("22"));
    EXPECT_TRUE(VelkDateText::fullDate(nullptr, now, "en_US").contains("2020"));
    EXPECT_FALSE(VelkDateText::relativeDate(nullptr, now.addSecs(-300), now, "fr").isEmpty());
    EXPECT_FALSE(VelkDateText::systemLocale(nullptr).isEmpty());
}
