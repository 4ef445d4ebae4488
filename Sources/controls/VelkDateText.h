#pragma once

#include "platform/DateFormatter.h"

#include <QDateTime>
#include <QString>

// The date and time texts of the views. Dates built from parts follow the view tree's
// language (a VelkLanguage code such as "fr" or "zh-Hans"; an unknown code writes
// English); dates and times written in a style follow the system locale (an id such as
// "en_US", see systemLocale()). Moments are shown in the local time zone. Without a
// formatter (bare test services) the texts come from QLocale's formats instead.
// No instances.
class VelkDateText {
public:
    VelkDateText() = delete;
    using Formatter = const platform::DateFormatter*;

    // What a download without a date shows in place of the time elapsed.
    static const QString unknownDate; // "—"

    // The formatter's locale id for a VelkLanguage code: "zh-Hans" -> "zh_Hans".
    static QString localeForLanguage(const QString& code);
    // The system locale for texts written in a style.
    static QString systemLocale(Formatter formatter);

    // --- built from parts, in the language `code` ---
    // Wide weekday, abbreviated month, day: "Tuesday, Dec 15", "mardi 15 déc.".
    static QString headerDate(Formatter formatter, const QDateTime& moment, const QString& code);
    static QString agendaDate(Formatter formatter, const QDateTime& moment, const QString& code);
    // "Tue"
    static QString weekdayShort(Formatter formatter, const QDateTime& moment, const QString& code);
    // The day of the month as the language writes it alone: "15", "15日".
    static QString dayOfMonth(Formatter formatter, const QDateTime& moment, const QString& code);
    // Abbreviated month and year: "Dec 2020".
    static QString monthYear(Formatter formatter, const QDateTime& moment, const QString& code);

    // --- in the locale `locale`, normally systemLocale() ---
    // Abbreviated weekday and day: "15 Tue", "mar. 15".
    static QString calendarCardDate(Formatter formatter, const QDateTime& moment, const QString& locale);
    // The full date style: "Tuesday, December 15, 2020".
    static QString fullDate(Formatter formatter, const QDateTime& moment, const QString& locale);
    // The abbreviated (medium) date style: "Dec 15, 2020".
    static QString eventFormDate(Formatter formatter, const QDateTime& moment, const QString& locale);
    // The short time style, 12- or 24-hour as the locale has it: "1:30 PM", "13:30".
    static QString shortTime(Formatter formatter, const QDateTime& moment, const QString& locale);

    // --- the time from `date` to `now`, in the language `code` ---
    // "5 minutes ago", "il y a 5 minutes", "now"; unknownDate for a date that is missing
    // (invalid, or at or before 1970-01-01, where file systems put the dates they lack).
    static QString relativeDate(Formatter formatter, const QDateTime& date, const QDateTime& now, const QString& code);

    // The largest calendar unit with a whole, non-zero count between the two moments
    // (years, months, weeks, days, hours, minutes, seconds), negative when `date` is
    // before `now`; `now` under one second apart.
    struct Elapsed {
        int amount = 0;
        platform::DateFormatter::RelativeUnit unit = platform::DateFormatter::RelativeUnit::now;
        friend bool operator==(const Elapsed&, const Elapsed&) = default;
    };
    static Elapsed elapsed(const QDateTime& date, const QDateTime& now);
};
