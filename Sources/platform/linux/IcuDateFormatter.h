#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/DateFormatter.h"

#include <memory>

namespace platform::linux_ {

// Dates and times through ICU, the library Qt itself runs on. Pattern generators,
// date formats and relative formatters are built once per locale (and pattern) and
// kept, since their texts are drawn on every repaint.
class IcuDateFormatter final : public DateFormatter {
public:
    // With an empty `systemLocale` the system locale is read from the environment on
    // each call; tests fix it.
    explicit IcuDateFormatter(QString systemLocale = {});
    ~IcuDateFormatter() override;

    QString systemLocale() const override;
    QString patternForSkeleton(const QString& skeleton, const QString& locale) const override;
    QString patternForStyles(Style date, Style time, const QString& locale) const override;
    QString format(const QDateTime& moment, const QString& pattern, const QString& locale) const override;
    QString relative(int amount, RelativeUnit unit, const QString& locale) const override;

    // The date and time locale of the POSIX variables, the first set of LC_ALL, LC_TIME
    // and LANG: "fr_FR.UTF-8" -> "fr_FR"; "C", "POSIX" or nothing -> "en_US_POSIX". Pure.
    static QString fromEnvironment(const QString& lcAll, const QString& lcTime, const QString& lang);

private:
    struct Cache;
    QString fixedSystemLocale_;
    std::unique_ptr<Cache> cache_;
};

} // namespace platform::linux_
