#include "platform/linux/EnvironmentLocale.h"

#include <QRegularExpression>

namespace platform::linux_ {
namespace {

// Linux locales name Chinese by region only; the script is what tells the two apart.
QString withChineseScript(const QString& locale)
{
    static const QRegularExpression chinese(QStringLiteral("^zh[_-]([A-Za-z]{2})$"));
    const auto match = chinese.match(locale);
    if (!match.hasMatch())
        return locale;
    const QString region = match.captured(1).toUpper();
    const bool traditional =
        region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO");
    return QStringLiteral("zh-%1-%2").arg(traditional ? QStringLiteral("Hant") : QStringLiteral("Hans"), region);
}

// "pt_BR.UTF-8@euro" -> "pt_BR"; "zh_CN.UTF-8" -> "zh-Hans-CN"; "C" and "POSIX" name no language.
QString languageOf(QString locale)
{
    const qsizetype cut = locale.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        locale.truncate(cut);
    locale = locale.trimmed();
    if (locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    return withChineseScript(locale);
}

} // namespace

QStringList EnvironmentLocale::fromEnvironment(const QString& language, const QString& lcAll, const QString& lcMessages,
                                               const QString& lang)
{
    // The first of LC_ALL, LC_MESSAGES, LANG that is set decides the locale; glibc only
    // honours LANGUAGE when that locale is not "C".
    QString locale;
    for (const QString& v : {lcAll, lcMessages, lang}) {
        if (!v.isEmpty()) {
            locale = v;
            break;
        }
    }
    const QString primary = languageOf(locale);

    QStringList result;
    if (!primary.isEmpty()) {
        for (const QString& part : language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString l = languageOf(part);
            if (!l.isEmpty() && !result.contains(l))
                result.append(l);
        }
    }
    if (!primary.isEmpty() && !result.contains(primary))
        result.append(primary);
    return result;
}

QStringList EnvironmentLocale::preferredLanguages() const
{
    return fromEnvironment(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                           qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

} // namespace platform::linux_
