/*
 * Turns moments into display text for the views, through an optional platform date formatter with
 * QLocale as the fallback. Part-based texts go through fromSkeleton, which asks the formatter for
 * a locale pattern built from a field skeleton. Style-based texts go through fromStyles, which
 * asks for a date or time style pattern. Both convert to local time first and fall back to QLocale
 * when there is no formatter or it returns empty text.
 */
#include "controls/VelkDateText.h"

#include "store/VelkLanguage.h"

#include <QLocale>

namespace {

using Style = platform::DateFormatter::Style;
using Unit = platform::DateFormatter::RelativeUnit;

// Skeletons name the fields only; the locale decides their order and punctuation.
constexpr auto weekdayMonthDay = "EEEEMMMd";
constexpr auto shortWeekday = "EEE";
constexpr auto shortWeekdayDay = "EEEd";
constexpr auto day = "d";
constexpr auto monthAndYear = "MMMy";

// An invalid moment gives an empty string, not the fallback. An empty formatter result falls
// through to the Qt format string `fallbackFormat`, read in the same locale.
QString fromSkeleton(VelkDateText::Formatter formatter, const QDateTime& moment, const char* skeleton,
                     const QString& locale, const QString& fallbackFormat)
{
    if (!moment.isValid())
        return {};
    const QDateTime local = moment.toLocalTime();
    if (formatter) {
        const QString text =
            formatter->format(local, formatter->patternForSkeleton(QLatin1String(skeleton), locale), locale);
        if (!text.isEmpty())
            return text;
    }
    return QLocale(locale).toString(local, fallbackFormat);
}

// The fallback is a callable because the style fallbacks need QLocale's date-only or time-only
// overloads, which one format string cannot choose between.
template <typename Fallback>
QString fromStyles(VelkDateText::Formatter formatter, const QDateTime& moment, Style date, Style time,
                   const QString& locale, Fallback fallback)
{
    if (!moment.isValid())
        return {};
    const QDateTime local = moment.toLocalTime();
    if (formatter) {
        const QString text = formatter->format(local, formatter->patternForStyles(date, time, locale), locale);
        if (!text.isEmpty())
            return text;
    }
    return fallback(QLocale(locale), local);
}

} // namespace

const QString VelkDateText::unknownDate = QStringLiteral("\u2014");

// Codes outside VelkLanguage::codes() fall back to English. The copy is needed because replace
// changes the string in place.
QString VelkDateText::localeForLanguage(const QString& code)
{
    if (!VelkLanguage::codes().contains(code))
        return QStringLiteral("en");
    return QString(code).replace(u'-', u'_');
}

QString VelkDateText::systemLocale(Formatter formatter)
{
    return formatter ? formatter->systemLocale() : QLocale::system().name();
}

QString VelkDateText::headerDate(Formatter formatter, const QDateTime& moment, const QString& code)
{
    return fromSkeleton(formatter, moment, weekdayMonthDay, localeForLanguage(code), QStringLiteral("dddd, MMM d"));
}

QString VelkDateText::agendaDate(Formatter formatter, const QDateTime& moment, const QString& code)
{
    // Returns exactly the header's text, so the two always match.
    return headerDate(formatter, moment, code);
}

QString VelkDateText::weekdayShort(Formatter formatter, const QDateTime& moment, const QString& code)
{
    return fromSkeleton(formatter, moment, shortWeekday, localeForLanguage(code), QStringLiteral("ddd"));
}

QString VelkDateText::dayOfMonth(Formatter formatter, const QDateTime& moment, const QString& code)
{
    return fromSkeleton(formatter, moment, day, localeForLanguage(code), QStringLiteral("d"));
}

QString VelkDateText::monthYear(Formatter formatter, const QDateTime& moment, const QString& code)
{
    return fromSkeleton(formatter, moment, monthAndYear, localeForLanguage(code), QStringLiteral("MMM yyyy"));
}

// Takes a locale id as given, unlike the part-based methods above, which map a language code
// first.
QString VelkDateText::calendarCardDate(Formatter formatter, const QDateTime& moment, const QString& locale)
{
    return fromSkeleton(formatter, moment, shortWeekdayDay, locale, QStringLiteral("ddd d"));
}

QString VelkDateText::fullDate(Formatter formatter, const QDateTime& moment, const QString& locale)
{
    return fromStyles(formatter, moment, Style::fullStyle, Style::none, locale,
                      [](const QLocale& l, const QDateTime& t) { return l.toString(t.date(), QLocale::LongFormat); });
}

QString VelkDateText::eventFormDate(Formatter formatter, const QDateTime& moment, const QString& locale)
{
    return fromStyles(formatter, moment, Style::mediumStyle, Style::none, locale,
                      [](const QLocale& l, const QDateTime& t) { return l.toString(t.date(), QLocale::ShortFormat); });
}

QString VelkDateText::shortTime(Formatter formatter, const QDateTime& moment, const QString& locale)
{
    return fromStyles(formatter, moment, Style::none, Style::shortStyle, locale,
                      [](const QLocale& l, const QDateTime& t) { return l.toString(t.time(), QLocale::ShortFormat); });
}

QString VelkDateText::relativeDate(Formatter formatter, const QDateTime& date, const QDateTime& now,
                                   const QString& code)
{
    // Year one, the store's stand-in for a missing date, would read "2,025 years ago".
    if (!date.isValid() || !now.isValid() || date.toMSecsSinceEpoch() <= 0)
        return unknownDate;
    const QString locale = localeForLanguage(code);
    if (formatter) {
        const Elapsed e = elapsed(date, now);
        const QString text = formatter->relative(e.amount, e.unit, locale);
        if (!text.isEmpty())
            return text;
    }
    // Without formatter text, the absolute short date is shown instead of a relative phrase, so
    // elapsed is not used.
    return QLocale(locale).toString(date.toLocalTime(), QLocale::ShortFormat);
}

VelkDateText::Elapsed VelkDateText::elapsed(const QDateTime& date, const QDateTime& now)
{
    // The count is taken from the earlier moment to the later one so every count below is
    // non-negative; sign restores the direction, so a date an hour before now gives {-1, hours}.
    const bool past = date < now;
    const QDateTime from = (past ? date : now).toLocalTime();
    const QDateTime to = (past ? now : date).toLocalTime();
    const int sign = past ? -1 : 1;
    if (from.msecsTo(to) < 1000)
        return {0, Unit::now};

    // Whole calendar months first (Jan 31 + 1 month is Feb 28/29), then whole calendar
    // days, then the clock: a day across a daylight-saving change is still one day.
    int months = (to.date().year() - from.date().year()) * 12 + (to.date().month() - from.date().month());
    // The raw month difference overcounts when the day or time has not come round yet. Jan 31 to
    // Mar 1 gives 2, but Jan 31 plus 2 months is Mar 31, after Mar 1, so the result is 1 month.
    if (months > 0 && from.addMonths(months) > to)
        --months;
    // Fourteen months reads as 1 year; the leftover months are dropped.
    if (months >= 12)
        return {sign * (months / 12), Unit::years};
    if (months > 0)
        return {sign * months, Unit::months};

    qint64 days = from.date().daysTo(to.date());
    // The same correction applies to days. From 23:00 to 01:00 the next day is 1 day by date, but
    // adding one day lands after `to`, so the count is 0 days and the clock gives 2 hours.
    if (days > 0 && from.addDays(days) > to)
        --days;
    // Thirteen days gives 1 week.
    if (days >= 7)
        return {sign * int(days / 7), Unit::weeks};
    if (days > 0)
        return {sign * int(days), Unit::days};

    // Here the gap is under one day, and the early return leaves at least one second.
    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return {sign * int(seconds / 3600), Unit::hours};
    if (seconds >= 60)
        return {sign * int(seconds / 60), Unit::minutes};
    return {sign * int(seconds), Unit::seconds};
}
