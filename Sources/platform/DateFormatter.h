#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Dates and times written as a locale writes them. Locales are ids such as "en_US",
// "fr" or "zh_Hans"; one whose language the formatter has no data for writes as
// English. Implementations may be called from any thread.
class DateFormatter {
public:
    enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };
    // `now` is the single word for the present moment ("now", "maintenant").
    enum class RelativeUnit { now, seconds, minutes, hours, days, weeks, months, years };

    virtual ~DateFormatter() = default;

    // The locale the user chose for dates and times; texts written in a style follow it.
    virtual QString systemLocale() const = 0;

    // The locale's own pattern for the fields a skeleton names ("EEEEMMMd": wide
    // weekday, abbreviated month, day), in the locale's order and punctuation.
    virtual QString patternForSkeleton(const QString& skeleton, const QString& locale) const = 0;

    // The locale's pattern for a date style and a time style; `none` leaves that half out.
    virtual QString patternForStyles(Style date, Style time, const QString& locale) const = 0;

    // `moment` written with `pattern`, its fields as the wall clock of the moment's own
    // time zone (or offset) shows them. Empty for an invalid moment.
    virtual QString format(const QDateTime& moment, const QString& pattern, const QString& locale) const = 0;

    // A whole number of units from now: negative in the past ("5 minutes ago"),
    // positive in the future ("in 5 minutes"). `amount` is ignored for `now`.
    virtual QString relative(int amount, RelativeUnit unit, const QString& locale) const = 0;
};

} // namespace platform
