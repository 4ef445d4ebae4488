/*
 * Formats dates over ICU, passing UTF-16 code units between QString and UnicodeString. Each
 * formatting method takes the one mutex in Cache and resolves the locale id, using English for
 * languages ICU lacks. It then looks up or builds the ICU object, keyed by the resolved locale's
 * name plus the pattern, skeleton or styles. Failures are cached too, as empty patterns or null
 * formats, so a bad input is not rebuilt on each repaint.
 */
#include "platform/linux/IcuDateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <QHash>
#include <QRegularExpression>
#include <climits>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace platform::linux_ {
namespace {

icu::UnicodeString toIcu(const QString& text)
{
    // Both sides are UTF-16, so the code units pass over unchanged; the length counts QChars, not
    // code points.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    // QString copies the units, so the result outlives `text`.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Languages ICU has formatting data for. Any other falls back to ICU's default locale,
// which follows the environment; we want English there, whatever the environment says.
const std::set<std::string>& knownLanguages()
{
    // Built once on first use, keeping only language codes: "fr_CA" and "fr_FR" both add "fr".
    static const std::set<std::string> languages = [] {
        std::set<std::string> result;
        int32_t count = 0;
        const icu::Locale* available = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i)
            result.insert(available[i].getLanguage());
        return result;
    }();
    return languages;
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle: return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

URelativeDateTimeUnit icuUnit(DateFormatter::RelativeUnit unit)
{
    switch (unit) {
    // relative() formats `now` on its own path and never calls this for it.
    case DateFormatter::RelativeUnit::now:
    case DateFormatter::RelativeUnit::seconds: return UDAT_REL_UNIT_SECOND;
    case DateFormatter::RelativeUnit::minutes: return UDAT_REL_UNIT_MINUTE;
    case DateFormatter::RelativeUnit::hours: return UDAT_REL_UNIT_HOUR;
    case DateFormatter::RelativeUnit::days: return UDAT_REL_UNIT_DAY;
    case DateFormatter::RelativeUnit::weeks: return UDAT_REL_UNIT_WEEK;
    case DateFormatter::RelativeUnit::months: return UDAT_REL_UNIT_MONTH;
    case DateFormatter::RelativeUnit::years: return UDAT_REL_UNIT_YEAR;
    }
    return UDAT_REL_UNIT_SECOND;
}

// "GMT+01:00": a custom zone id ICU writes as an offset, never as a named zone.
icu::UnicodeString offsetZoneId(int offsetSeconds)
{
    // -5400 seconds gives 90 minutes, sign '-', hours 01 and minutes 30: "GMT-01:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    const QString id = QStringLiteral("GMT%1%2:%3")
                           .arg(offsetSeconds < 0 ? u'-' : u'+')
                           .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                           .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return toIcu(id);
}

// One entry per locale and pattern; `built` records the attempt, so a rejected pattern is tried
// once.
struct CachedFormat {
    bool built = false;
    std::unique_ptr<icu::SimpleDateFormat> format; // null when ICU refused the pattern
    // INT_MIN matches no real offset, so the first format always sets the zone.
    int offsetSeconds = INT_MIN;                   // the offset its zone was last set to
};

} // namespace

// Everything ICU builds, by locale and pattern. The formatters keep state between
// calls (the zone, the generator's internals), so one lock guards them all.
struct IcuDateFormatter::Cache {
    std::mutex mutex;
    QHash<QString, icu::Locale> locales; // id as given -> resolved locale
    std::unordered_map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators;
    QHash<QString, QString> patterns;                         // locale + skeleton or styles -> pattern
    std::unordered_map<std::u16string, CachedFormat> formats; // locale + pattern
    std::unordered_map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> relative;

    // Called only under the cache's mutex; memoised by the id exactly as given.
    const icu::Locale& locale(const QString& id)
    {
        auto it = locales.constFind(id);
        if (it != locales.constEnd())
            return *it;
        const QByteArray name = id.trimmed().toUtf8().replace('-', '_');
        icu::Locale resolved = icu::Locale::createCanonical(name.constData());
        if (resolved.isBogus() || !knownLanguages().count(resolved.getLanguage()))
            resolved = icu::Locale::getEnglish();
        return *locales.insert(id, resolved);
    }
};

IcuDateFormatter::IcuDateFormatter(QString systemLocale)
    : fixedSystemLocale_(std::move(systemLocale)), cache_(std::make_unique<Cache>())
{
}

IcuDateFormatter::~IcuDateFormatter() = default;

// The first non-empty value wins: an empty LC_ALL with LC_TIME "de_DE" gives de_DE.
QString IcuDateFormatter::fromEnvironment(const QString& lcAll, const QString& lcTime, const QString& lang)
{
    QString locale;
    for (const QString& v : {lcAll, lcTime, lang}) {
        if (!v.isEmpty()) {
            locale = v;
            break;
        }
    }
    // "pt_BR.UTF-8@euro" -> "pt_BR"
    const qsizetype cut = locale.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        locale.truncate(cut);
    locale = locale.trimmed();
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return QStringLiteral("en_US_POSIX");
    return locale;
}

QString IcuDateFormatter::systemLocale() const
{
    if (!fixedSystemLocale_.isEmpty())
        return fixedSystemLocale_;
    return fromEnvironment(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_TIME"),
                           qEnvironmentVariable("LANG"));
}

// Keyed by the resolved locale's name, so "en-US" and "en_US" share an entry; the 0x1f separator
// keeps the locale apart from the skeleton.
QString IcuDateFormatter::patternForSkeleton(const QString& skeleton, const QString& locale) const
{
    std::lock_guard lock(cache_->mutex);
    const icu::Locale& loc = cache_->locale(locale);
    const QString key = QString::fromLatin1(loc.getName()) + u'\x1f' + skeleton;
    if (auto it = cache_->patterns.constFind(key); it != cache_->patterns.constEnd())
        return *it;

    // operator[] inserts a null slot on first use; a generator ICU fails to create stays null and
    // is tried again on the next uncached skeleton for that locale.
    auto& generator = cache_->generators[loc.getName()];
    UErrorCode status = U_ZERO_ERROR;
    if (!generator) {
        generator.reset(icu::DateTimePatternGenerator::createInstance(loc, status));
        if (U_FAILURE(status))
            generator.reset();
    }
    QString pattern;
    if (generator) {
        status = U_ZERO_ERROR;
        const icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
        if (U_SUCCESS(status))
            pattern = fromIcu(best);
    }
    // An empty pattern is cached as well, so a skeleton ICU cannot serve costs one attempt.
    cache_->patterns.insert(key, pattern);
    return pattern;
}

QString IcuDateFormatter::patternForStyles(Style date, Style time, const QString& locale) const
{
    std::lock_guard lock(cache_->mutex);
    const icu::Locale& loc = cache_->locale(locale);
    // '#' marks a styles key in the table it shares with skeletons.
    const QString key = QString::fromLatin1(loc.getName()) + QStringLiteral("\x1f#%1%2").arg(int(date)).arg(int(time));
    if (auto it = cache_->patterns.constFind(key); it != cache_->patterns.constEnd())
        return *it;

    QString pattern;
    // With both styles none there is nothing to format, and the pattern stays empty.
    if (date != Style::none || time != Style::none) {
        const std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), loc));
        // Only a SimpleDateFormat exposes its pattern; anything else, or null, leaves it empty.
        if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get())) {
            icu::UnicodeString text;
            pattern = fromIcu(simple->toPattern(text));
        }
    }
    cache_->patterns.insert(key, pattern);
    return pattern;
}

QString IcuDateFormatter::format(const QDateTime& moment, const QString& pattern, const QString& locale) const
{
    if (!moment.isValid() || pattern.isEmpty())
        return {};
    std::lock_guard lock(cache_->mutex);
    const icu::Locale& loc = cache_->locale(locale);
    std::u16string key = QString::fromLatin1(loc.getName()).toStdU16String();
    key += u'\x1f';
    key += pattern.toStdU16String();

    CachedFormat& cached = cache_->formats[key];
    if (!cached.built) {
        UErrorCode status = U_ZERO_ERROR;
        cached.format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), loc, status);
        // `built` is set even on failure, so a rejected pattern returns empty text without being
        // parsed again.
        if (U_FAILURE(status))
            cached.format.reset();
        cached.built = true;
    }
    if (!cached.format)
        return {};

    // The moment's own offset rather than a zone looked up by name: the fields then
    // read exactly as Qt's local time does, with ICU's zone data out of the picture.
    const int offset = moment.offsetFromUtc();
    // The zone is replaced only when the offset changes, as across a daylight-saving switch;
    // adoptTimeZone takes ownership of the new zone.
    if (cached.offsetSeconds != offset) {
        // ICU wants milliseconds: 3600 seconds becomes 3600000, with the id "GMT+01:00".
        cached.format->adoptTimeZone(new icu::SimpleTimeZone(offset * 1000, offsetZoneId(offset)));
        cached.offsetSeconds = offset;
    }
    icu::UnicodeString text;
    cached.format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

QString IcuDateFormatter::relative(int amount, RelativeUnit unit, const QString& locale) const
{
    std::lock_guard lock(cache_->mutex);
    const icu::Locale& loc = cache_->locale(locale);
    // A failed construction leaves the slot null, so it is tried again on the next call.
    auto& formatter = cache_->relative[loc.getName()];
    UErrorCode status = U_ZERO_ERROR;
    if (!formatter) {
        formatter = std::make_unique<icu::RelativeDateTimeFormatter>(loc, status);
        if (U_FAILURE(status)) {
            formatter.reset();
            return {};
        }
    }
    icu::UnicodeString text;
    status = U_ZERO_ERROR;
    // `now` takes ICU's absolute wording and ignores `amount`; other units format the number, so
    // -3 days in English reads "3 days ago".
    if (unit == RelativeUnit::now)
        formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
    else
        formatter->formatNumeric(double(amount), icuUnit(unit), text, status);
    return U_SUCCESS(status) ? fromIcu(text) : QString();
}

} // namespace platform::linux_
