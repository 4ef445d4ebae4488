#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform {
class UserDefaults;
class SystemLocale;
} // namespace platform

// The language choice and the lookup of English texts in the chosen language's
// "Localizable" table. No instances. The choice is read from the defaults on every
// call, so a change is seen by the next lookup.
class VelkLanguage {
public:
    VelkLanguage() = delete;

    static const QString defaultsKey; // "velk.language"
    static const QStringList& codes();
    static const QHash<QString, QString>& displayNames();

    static QString resolvedCode(const QString& choice);
    static QString currentCode();
    static QLocale currentLocale();
    static bool isRightToLeft();
    // The text in the chosen language, naming the Focus scripts' real folder.
    static QString text(const QString& english);
    // text(english) with its placeholders filled by `arguments` (see velkFormat), the
    // numbers in the chosen language's digits, as its dates write them.
    static QString formatted(const QString& english, const QList<QVariant>& arguments);
    static const QString kTablesShortcutsFolder; // "~/.config/velk/shortcuts"
    // `path` as the texts show it: under the home folder, from "~".
    static QString shownPath(const QString& path);

    // Where the stored choice, the preferred languages and the tables come from, and the
    // Focus scripts' folder the texts name (the tables say kTablesShortcutsFolder; empty
    // keeps that). By default: the system services and the tables built into the binary
    // (":/").
    static void setEnvironment(std::shared_ptr<platform::UserDefaults> defaults,
                               std::shared_ptr<platform::SystemLocale> locale,
                               QString bundleRoot = QStringLiteral(":/"), QString shortcutsFolder = {});
    static void resetEnvironment();
};
