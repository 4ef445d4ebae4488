/*
 * Picks the user interface language and translates English strings from per-language tables. One
 * process-wide state under one mutex holds the environment (settings, system locale, table root,
 * shown shortcuts folder) and a cache of parsed tables. Callers copy the environment out and work
 * without the lock. The stored choice, or the locale's preferred languages when the choice is
 * Automatic, resolves to one of codes(), and text() looks up the string in that language's table.
 * setEnvironment() and resetEnvironment() replace the environment, clear the cache and bump a
 * generation, so reads begun earlier do not fill the new cache.
 */
#include "store/VelkLanguage.h"

#include "platform/Services.h"
#include "platform/ShortcutsTool.h"
#include "platform/SystemLocale.h"
#include "platform/UserDefaults.h"
#include "store/LocalizableStrings.h"
#include "store/VelkTextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QString automatic = QStringLiteral("Automatic");
const QString fallbackCode = QStringLiteral("en");
const QString simplifiedChinese = QStringLiteral("zh-Hans");

struct Environment {
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::SystemLocale> locale;
    QString bundleRoot;
    QString shortcutsFolder; // as shown
    // Copied from State::generation when the environment is built, so tableFor can tell whether it
    // is still current.
    quint64 generation = 0;
};

// Parsed tables by file path; a null entry is a table that is missing or malformed.
// Tables are only looked at once per environment: the built-in ones never change, and
// tests set a new environment for each bundle they build.
using TableCache = QHash<QString, std::shared_ptr<const LocalizableStrings::Table>>;

struct State {
    QMutex mutex;
    bool injected = false;
    quint64 generation = 0; // bumped on every environment change
    Environment environment;
    TableCache tables;
};

State& state()
{
    static State s;
    return s;
}

Environment environment()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Filled only when nothing was injected and no settings are held yet. If the system has no
    // settings object, this runs again on every call.
    if (!s.injected && !s.environment.defaults) {
        // The system services exist only once the application object does, so they are
        // taken on first use rather than at static initialisation.
        const platform::Services& system = platform::systemServices();
        const QString shortcuts = system.shortcutsTool ? system.shortcutsTool->folder() : QString();
        s.environment = Environment{system.defaults, system.locale, QStringLiteral(":/"),
                                    VelkLanguage::shownPath(shortcuts), s.generation};
    }
    return s.environment;
}

QString storedChoice(const Environment& env)
{
    if (env.defaults) {
        if (const auto text = env.defaults->string(VelkLanguage::defaultsKey))
            return *text;
    }
    // With no stored value the choice is Automatic, and resolve() answers it from the locale; a
    // stored code outside codes() is treated the same way.
    return automatic;
}

QString resolve(const QString& choice, const Environment& env)
{
    if (choice != automatic && VelkLanguage::codes().contains(choice))
        return choice;
    const QStringList preferred = env.locale ? env.locale->preferredLanguages() : QStringList();
    for (const QString& identifier : preferred) {
        // Examples: "pt_BR" becomes "pt-br" and resolves to "pt". "zh_CN" becomes "zh-cn", whose
        // first part "zh" is not in codes(), so the next preferred language is tried. "zh" alone
        // gives "zh-Hans". With no match at all the result is English.
        const QString t = QString(identifier).replace(u'_', u'-').toLower();
        if (t.startsWith(QLatin1String("zh-hans")) || t == QLatin1String("zh"))
            return simplifiedChinese;
        if (t.startsWith(QLatin1String("zh-hant")))
            continue; // Traditional Chinese is not offered
        const QStringList parts = t.split(u'-', Qt::SkipEmptyParts);
        if (!parts.isEmpty() && VelkLanguage::codes().contains(parts.first()))
            return parts.first();
    }
    return fallbackCode;
}

std::shared_ptr<const LocalizableStrings::Table> tableFor(const QString& code, const Environment& env)
{
    const QString folder = QDir(env.bundleRoot).filePath(code + QStringLiteral(".lproj"));
    const QString path = QDir(folder).filePath(QStringLiteral("Localizable.strings"));

    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        // The lookup and the insert take the lock separately, so the file is read and parsed
        // without holding it. Two callers may parse the same table, and the later insert replaces
        // the earlier one.
        const auto it = s.tables.constFind(path);
        if (it != s.tables.constEnd())
            return *it;
    }

    std::shared_ptr<const LocalizableStrings::Table> table;
    // A missing folder skips parsing and caches null, so the file system is not asked again in
    // this environment.
    if (QFileInfo(folder).isDir()) {
        if (auto parsed = LocalizableStrings::load(path))
            table = std::make_shared<const LocalizableStrings::Table>(std::move(*parsed));
    }

    QMutexLocker lock(&s.mutex);
    // The environment may have changed while the file was read; keep the old
    // environment's table out of the new cache.
    if (s.generation == env.generation)
        s.tables.insert(path, table);
    return table;
}

} // namespace

const QString VelkLanguage::defaultsKey = QStringLiteral("velk.language");

const QStringList& VelkLanguage::codes()
{
    static const QStringList all{QStringLiteral("en"), QStringLiteral("da"), QStringLiteral("es"),
                                 QStringLiteral("fr"), QStringLiteral("pt"), QStringLiteral("zh-Hans"),
                                 QStringLiteral("hi"), QStringLiteral("bn"), QStringLiteral("ar"),
                                 QStringLiteral("ur"), QStringLiteral("id")};
    return all;
}

const QHash<QString, QString>& VelkLanguage::displayNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("bn"), QStringLiteral("বাংলা")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("ur"), QStringLiteral("اردو")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
    };
    return names;
}

QString VelkLanguage::resolvedCode(const QString& choice) { return resolve(choice, environment()); }

QString VelkLanguage::currentCode()
{
    const Environment env = environment();
    return resolve(storedChoice(env), env);
}

QLocale VelkLanguage::currentLocale() { return QLocale(currentCode()); }

bool VelkLanguage::isRightToLeft()
{
    const QString code = currentCode();
    return code == QLatin1String("ar") || code == QLatin1String("ur");
}

QString VelkLanguage::text(const QString& english)
{
    const Environment env = environment();
    const auto table = tableFor(resolve(storedChoice(env), env), env);
    // A string with no entry, or no table at all, falls back to the English text itself.
    QString translated = table ? table->value(english, english) : english;
    // Tables write the shortcuts folder as kTablesShortcutsFolder. It is replaced by the shown
    // path of the real folder when that path is known and differs.
    if (!env.shortcutsFolder.isEmpty() && env.shortcutsFolder != kTablesShortcutsFolder)
        translated.replace(kTablesShortcutsFolder, env.shortcutsFolder);
    return translated;
}

QString VelkLanguage::formatted(const QString& english, const QList<QVariant>& arguments)
{
    return velkFormat(text(english), arguments, currentLocale());
}

const QString VelkLanguage::kTablesShortcutsFolder = QStringLiteral("~/.config/velk/shortcuts");

QString VelkLanguage::shownPath(const QString& path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    // Example with home "/home/a": "/home/a/.config/x" gives "~/.config/x" and "/home/a" gives
    // "~". "/home/ab" stays unchanged because the prefix must end in '/'.
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

void VelkLanguage::setEnvironment(std::shared_ptr<platform::UserDefaults> defaults,
                                  std::shared_ptr<platform::SystemLocale> locale, QString bundleRoot,
                                  QString shortcutsFolder)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Once set, this keeps environment() from swapping in the system services, even if the
    // injected environment has no settings.
    s.injected = true;
    // The bump makes a tableFor that is still reading a file for the old environment skip its
    // insert.
    ++s.generation;
    s.environment = Environment{std::move(defaults), std::move(locale), std::move(bundleRoot),
                                shownPath(shortcutsFolder), s.generation};
    s.tables.clear();
}

void VelkLanguage::resetEnvironment()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.injected = false;
    ++s.generation;
    // An empty environment with injected false makes the next environment() take the system
    // services again.
    s.environment = Environment{};
    s.tables.clear();
}
