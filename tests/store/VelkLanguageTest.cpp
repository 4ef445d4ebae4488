/*
 * Tests how VelkLanguage picks a language and looks texts up, and how LocalizableStrings reads
 * ".strings" tables. The fixture points VelkLanguage at fake user defaults, a fake locale and a
 * temporary bundle folder before each test, and calls resetEnvironment afterwards. Each test
 * stores a choice with choose, sets the system's preferred languages with prefer, writes tables
 * with writeTable, and then queries the resolved code, a text, the reading direction or the
 * locale. The ShippedTables tests set up their own environment and load the tables built into the
 * ":/" resources, checking their keys, their translations and their direction marks.
 */
#include "store/VelkLanguage.h"
#include "store/LocalizableStrings.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The stored choice that hands the decision to the preferred languages: with it, each case's
// result comes from the list given to prefer.
const QString automatic = QStringLiteral("Automatic");
// The English table maps each of these titles to itself, and every other shipped table must change
// each one.
const QStringList statusMenuTitles{QStringLiteral("Open VELK"), QStringLiteral("Settings…"),
                                   QStringLiteral("Check for Updates…"), QStringLiteral("Quit Tavrholm Velk")};

class VelkLanguageTest : public ::testing::Test {
protected:
    // Every test in the fixture reads its choice from fakes.defaults, its preferred languages from
    // fakes.locale and its tables from the temporary folder. TearDown calls resetEnvironment so
    // these fakes do not reach the tests that set up their own environment.
    void SetUp() override { VelkLanguage::setEnvironment(fakes.defaults, fakes.locale, bundle.path()); }
    void TearDown() override { VelkLanguage::resetEnvironment(); }

    // The choice is stored under the same key the code reads, and it is read again on each lookup,
    // as NextLookupSeesAChangedChoice relies on.
    void choose(const QString& choice) { fakes.defaults->setString(VelkLanguage::defaultsKey, choice); }
    // Replaces the whole preferred list; an empty list leaves only the English fallback.
    void prefer(const QStringList& languages) { fakes.locale->languages = languages; }
    void writeTable(const QString& code, const QByteArray& contents)
    {
        // Tables sit at "<code>.lproj/Localizable.strings" under the bundle root given to
        // setEnvironment.
        bundle.write(code + QStringLiteral(".lproj/Localizable.strings"), contents);
    }

    FakeServices fakes;
    TempFolder bundle;
};

// A supported stored code wins over the preferred list. Otherwise each preferred entry is split at
// '-' or '_' and the first entry that matches a supported code wins, with "en" last. For example,
// "pt_BR" gives "pt", and "zh-Hans-CN", "zh_hans" and bare "zh" all give "zh-Hans". "zh-HK" has a
// region but no script, so it matches nothing. "EN_gb" still gives "en", so preferred entries
// ignore case, but a stored "zh-hans" is not a code and falls through to the preferred list.
TEST_F(VelkLanguageTest, ResolvesChoiceThenPreferredLanguages)
{
    const struct {
        QString choice;
        QStringList preferred;
        QString expected;
    } cases[] = {
        {"da", {"fr-FR"}, "da"},
        {"ar", {}, "ar"},
        {automatic, {"pt_BR", "en"}, "pt"},
        {automatic, {"zh-Hant-TW", "fr-CA"}, "fr"}, // Traditional Chinese is not offered
        {automatic, {"zh_Hant_HK", "ZH-HANT", "id"}, "id"},
        {automatic, {"zh-Hans-CN"}, "zh-Hans"},
        {automatic, {"zh_hans"}, "zh-Hans"},
        {automatic, {"zh"}, "zh-Hans"},
        {automatic, {"zh-HK"}, "en"}, // no script: no match from it
        {automatic, {"zh-HK", "es-MX"}, "es"},
        {automatic, {"de-DE", "sv-SE"}, "en"},
        {automatic, {}, "en"},
        {automatic, {"-ur-PK"}, "ur"}, // a leading hyphen gives no empty part
        {automatic, {"", "-", "hi_IN"}, "hi"},
        {automatic, {"EN_gb"}, "en"},
        {"zh-hans", {"ar-EG"}, "ar"}, // codes are case-sensitive
        {"Dansk", {"bn-BD"}, "bn"},   // a display name is not a code
        {"", {"da"}, "da"},
    };
    // Each row is checked twice: through resolvedCode given the choice directly, and through
    // currentCode reading the stored value. Both paths must agree.
    for (const auto& c : cases) {
        prefer(c.preferred);
        choose(c.choice);
        // Labels a failure with its choice and preferred list, since one test runs every row.
        const QString where = c.choice + " | " + c.preferred.join(',');
        EXPECT_EQ(VelkLanguage::resolvedCode(c.choice), c.expected) << qPrintable(where);
        EXPECT_EQ(VelkLanguage::currentCode(), c.expected) << qPrintable(where);
    }
}

// With nothing stored under the key, the preferred list decides on its own.
TEST_F(VelkLanguageTest, NoStoredChoiceFollowsTheSystem)
{
    prefer({"fr_CA"});
    EXPECT_EQ(VelkLanguage::currentCode(), "fr");
    // A value that is not a text reads as its text form, which is no code.
    fakes.defaults->setInteger(VelkLanguage::defaultsKey, 7);
    EXPECT_EQ(VelkLanguage::currentCode(), "fr");
}

// text returns the key unchanged whenever the resolved language has no usable table, or the table
// has no entry for the key.
TEST_F(VelkLanguageTest, LooksTextsUpInTheChosenTable)
{
    writeTable("da", "/* Danish */\n\"Open VELK\" = \"Åbn VELK\";\n\"Music\" = \"Musik\";\n");
    // The first entry lacks its semicolon, so the whole table is rejected. That is why "Music",
    // though well formed, also comes back as the key.
    writeTable("es", "\"Open VELK\" = \"Abrir VELK\"\n\"Music\" = \"Música\";\n"); // no semicolon
    QDir(bundle.path()).mkpath("fr.lproj");                                        // folder without a table
    // A file for a code outside the supported set is never read.
    bundle.write("de.lproj/Localizable.strings", "\"Music\" = \"Musik\";");        // not a supported code

    const struct {
        QString choice, key, expected;
    } cases[] = {
        {"da", "Open VELK", "Åbn VELK"},
        {"da", "Shelf", "Shelf"}, // no entry
        {"da", "", ""},
        {"es", "Open VELK", "Open VELK"}, // malformed table
        {"es", "Music", "Music"},
        {"fr", "Music", "Music"}, // no table in the folder
        {"en", "Music", "Music"}, // no English folder at all
        {"de", "Music", "Music"}, // resolves to English
        {"pt", "Music", "Music"},
    };
    // Only the choice changes between rows; the tables written above stay in place for all of
    // them.
    for (const auto& c : cases) {
        choose(c.choice);
        EXPECT_EQ(VelkLanguage::text(c.key), c.expected) << qPrintable(c.choice + ": " + c.key);
    }
}

// Lookups follow each change of the stored choice: "da", then "en", then Automatic resolving
// "fr-BE" to "fr", then back to "da". Removing the key returns to the system language.
TEST_F(VelkLanguageTest, NextLookupSeesAChangedChoice)
{
    writeTable("da", "\"Notes\" = \"Noter\";");
    writeTable("fr", "\"Notes\" = \"Remarques\";");
    prefer({"fr-BE"});

    choose("da");
    EXPECT_EQ(VelkLanguage::text("Notes"), "Noter");
    choose("en");
    EXPECT_EQ(VelkLanguage::text("Notes"), "Notes");
    choose(automatic);
    EXPECT_EQ(VelkLanguage::text("Notes"), "Remarques");
    choose("da");
    EXPECT_EQ(VelkLanguage::text("Notes"), "Noter");
    // Removing the key behaves like never having stored one, not like an empty choice kept in
    // place.
    fakes.defaults->remove(VelkLanguage::defaultsKey);
    EXPECT_EQ(VelkLanguage::text("Notes"), "Remarques");
}

// Right to left holds only when the resolved code is "ar" or "ur". "he-IL" is skipped, so "ar"
// decides. "en" placed before "ar" wins. "AR" is no code, and "fa" is not offered, so that case
// resolves to English.
TEST_F(VelkLanguageTest, RightToLeftForArabicAndUrdu)
{
    const struct {
        QString choice;
        QStringList preferred;
        bool expected;
    } cases[] = {
        {"ur", {"en"}, true},
        {"ar", {}, true},
        {automatic, {"ar-SA", "en"}, true},
        {automatic, {"he-IL", "ar"}, true}, // Hebrew is not offered, Arabic is the first match
        {automatic, {"ur_PK"}, true},
        {automatic, {"en", "ar"}, false},
        {"da", {"ar"}, false},
        {"AR", {"fa"}, false},
    };
    for (const auto& c : cases) {
        choose(c.choice);
        prefer(c.preferred);
        EXPECT_EQ(VelkLanguage::isRightToLeft(), c.expected) << qPrintable(c.choice + " | " + c.preferred.join(','));
    }
}

// currentLocale follows the resolved code: "zh-Hans" carries the Simplified Han script, "pt_PT"
// gives Portuguese, and the unoffered "sv" falls back to English.
TEST_F(VelkLanguageTest, CurrentLocaleNamesTheResolvedLanguage)
{
    choose("zh-Hans");
    EXPECT_EQ(VelkLanguage::currentLocale().language(), QLocale::Chinese);
    EXPECT_EQ(VelkLanguage::currentLocale().script(), QLocale::SimplifiedHanScript);
    choose(automatic);
    prefer({"pt_PT"});
    EXPECT_EQ(VelkLanguage::currentLocale().language(), QLocale::Portuguese);
    prefer({"sv"});
    EXPECT_EQ(VelkLanguage::currentLocale().language(), QLocale::English);
}

TEST(LocalizableStrings, ReadsEntriesCommentsAndEscapes)
{
    const QByteArray text = "\xEF\xBB\xBF/* header\n   spanning lines */\n"
                            "// a line comment \"not\" = \"an entry\";\n"
                            "\"plain\" = \"value\";\n"
                            "  \"spaced\"\t=\n\"out\"  ;  \"same line\" = \"too\";\n"
                            "\"esc \\\"q\\\" \\\\\" = \"a\\nb\\tc\\rd\";\n"
                            "\"unicode\" = \"\\U00e9\\U4E2D\\Ud83d\\Ude00\";\n"
                            "\"utf8\" = \"Åbn — 简体中文 — العربية\";\n"
                            "\"a // b /* c */\" = \"kept\"; /* trailing */\n"
                            "\"dup\" = \"first\";\n\"dup\" = \"second\";\n"
                            "\"\" = \"empty key\";\n";
    // Filled with a message only when parsing fails; the ASSERT prints it.
    QString error;
    const auto table = LocalizableStrings::parse(text, &error);
    // Stops the test here, before the optional is dereferenced below.
    ASSERT_TRUE(table.has_value()) << qPrintable(error);
    const LocalizableStrings::Table expected{
        {"plain", "value"},
        {"spaced", "out"},
        {"same line", "too"},
        {"esc \"q\" \\", "a\nb\tc\rd"},
        {"unicode", QString::fromUtf8("é中\xF0\x9F\x98\x80")},
        {"utf8", "Åbn — 简体中文 — العربية"},
        {"a // b /* c */", "kept"},
        {"dup", "second"},
        {"", "empty key"},
    };
    EXPECT_EQ(*table, expected);

    // Empty input and input holding only comments are valid tables with no entries, not failures.
    EXPECT_EQ(LocalizableStrings::parse("")->size(), 0);
    EXPECT_EQ(LocalizableStrings::parse(" /* only */ // comments\n")->size(), 0);
}

// Every malformed input must yield no table and a non-empty error message. The cases cover a
// missing token, an unclosed string or comment, text after the last entry, an unknown escape, a \U
// escape with fewer than four hex digits or a '+' where they go, a surrogate half on its own or in
// the wrong order, and bytes that are not UTF-8.
TEST(LocalizableStrings, RejectsMalformedTables)
{
    const QByteArray cases[] = {
        "\"a\" = \"b\"",  // no semicolon
        "\"a\" \"b\";",   // no equals sign
        "\"a\" = ;",      // no value
        "\"a\" = \"b;\n", // value not closed
        "\"a = \"b\";",   // a quote missing after the key
        "a = \"b\";",     // unquoted key
        "\"a\" = \"b\"; junk",
        "\"a\" = \"b\"; /* not closed",
        "\"a\" = \"\\q\";",   // unknown escape
        "\"a\" = \"\\U12\";", // too few hex digits
        "\"a\" = \"\\U+123\";",
        "\"a\" = \"\\Ud83d\";", // half a surrogate pair
        "\"a\" = \"\\Ude00\\Ud83d\";",
        "\"a\" = \"\\",
        "\"a\" = \"\xC3\x28\";", // not UTF-8
        "\"ok\" = \"fine\";\n/",
    };
    for (const QByteArray& text : cases) {
        QString error;
        EXPECT_FALSE(LocalizableStrings::parse(text, &error).has_value()) << text.constData();
        EXPECT_FALSE(error.isEmpty()) << text.constData();
    }

    QString error;
    LocalizableStrings::parse("\"a\" = \"b\";\n\n\"c\" = \"d\"\n\"e\" = \"f\";", &error);
    EXPECT_TRUE(error.startsWith("line 4")) << qPrintable(error);
    // load reports an unreadable file the same way as a malformed one, with no table.
    EXPECT_FALSE(LocalizableStrings::load(QStringLiteral("/nonexistent/Localizable.strings"), &error).has_value());
}

// The tables built into the binary: every one parses, carries the same keys as the
// English one, and translates the status menu without touching the product names.
TEST(ShippedTables, EveryLanguageParsesAndTranslatesTheStatusMenu)
{
    // The word boundaries keep "Mac" from matching inside longer words such as "Machine".
    const QRegularExpression macWording(QStringLiteral("\\bMac\\b|macOS|Finder|System Settings"));
    const auto english = LocalizableStrings::load(QStringLiteral(":/en.lproj/Localizable.strings"));
    ASSERT_TRUE(english.has_value());
    // In the English table each status menu title is its own translation.
    for (const QString& title : statusMenuTitles)
        EXPECT_EQ(english->value(title), title);

    // Equal sizes plus a display name for each code make the two lists cover the same codes.
    ASSERT_EQ(VelkLanguage::displayNames().size(), VelkLanguage::codes().size());
    for (const QString& code : VelkLanguage::codes()) {
        EXPECT_TRUE(VelkLanguage::displayNames().contains(code)) << qPrintable(code);

        QString error;
        const auto table = LocalizableStrings::load(":/" + code + ".lproj/Localizable.strings", &error);
        ASSERT_TRUE(table.has_value()) << qPrintable(code + ": " + error);
        // A missing key reads as an empty string, which fails the check below. Together with the
        // size check further on, this makes each table hold exactly the English keys.
        for (auto it = english->cbegin(); it != english->cend(); ++it) {
            const QString translation = table->value(it.key());
            EXPECT_FALSE(translation.trimmed().isEmpty()) << qPrintable(code + ": " + it.key());
            for (const QString& name : {QStringLiteral("Tavrholm Velk"), QStringLiteral("VELK - Focus On"),
                                        QStringLiteral("VELK - Focus Off"), QStringLiteral("VELK")}) {
                if (it.key().contains(name)) {
                    EXPECT_TRUE(translation.contains(name)) << qPrintable(code + ": " + it.key());
                }
            }
            // Texts that name the Mac keep their keys, but what shows says what is true here.
            EXPECT_FALSE(translation.contains(macWording)) << qPrintable(code + ": " + it.key());
        }
        // Given that every English key was found above, equal sizes leave no extra keys.
        EXPECT_EQ(table->size(), english->size()) << qPrintable(code);
        // A key given twice hides one of its values: every entry line is a key of its own.
        QFile raw(":/" + code + ".lproj/Localizable.strings");
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        qsizetype entries = 0;
        for (const QByteArray& line : raw.readAll().split('\n'))
            entries += line.startsWith('"') ? 1 : 0;
        EXPECT_EQ(entries, table->size()) << qPrintable(code + ": a key stands twice");
        // English is exempt because its titles are meant to map to themselves.
        if (code != QLatin1String("en")) {
            for (const QString& title : statusMenuTitles)
                EXPECT_NE(table->value(title), title) << qPrintable(code + ": " + title);
        }
    }
}

// In right-to-left tables, paths and the shortcuts' names are isolated left to right:
// otherwise their slashes and dashes are placed by the Arabic around them.
TEST(ShippedTables, RightToLeftTablesIsolateLeftToRightFragments)
{
    // U+2066 is the Unicode left-to-right isolate and U+2069 pops it; each fragment must sit
    // directly between the two.
    const QChar isolate(0x2066), popIsolate(0x2069);
    const QStringList fragments{QStringLiteral("~/.config/velk/shortcuts"), QStringLiteral("VELK - Focus On"),
                                QStringLiteral("VELK - Focus Off")};
    for (const QString& code : {QStringLiteral("ar"), QStringLiteral("ur")}) {
        const auto table = LocalizableStrings::load(":/" + code + ".lproj/Localizable.strings");
        ASSERT_TRUE(table.has_value()) << qPrintable(code);
        int seen = 0;
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            const QString& value = it.value();
            for (const QString& fragment : fragments) {
                // Visits every occurrence of the fragment, resuming one character past the last
                // match.
                for (qsizetype at = value.indexOf(fragment); at >= 0; at = value.indexOf(fragment, at + 1)) {
                    ++seen;
                    // at > 0 keeps value[at - 1] in range, and mid returns an empty string at the
                    // end of the text, so a fragment that ends the value fails instead of reading
                    // out of range.
                    EXPECT_TRUE(at > 0 && value[at - 1] == isolate && value.mid(at + fragment.size(), 1) == popIsolate)
                        << qPrintable(code + ": " + it.key());
                }
            }
        }
        // Makes sure each table contains at least one fragment, so the checks above cannot pass
        // with nothing checked.
        EXPECT_GT(seen, 0) << qPrintable(code);
    }
}

// Called without a bundle path, setEnvironment must read the tables built into the resources. Real
// translations for "fr" and "zh-Hans" prove it.
TEST(ShippedTables, BuiltInBundleIsTheDefaultRoot)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    auto locale = std::make_shared<FixedLocale>();
    VelkLanguage::setEnvironment(defaults, locale);
    defaults->setString(VelkLanguage::defaultsKey, QStringLiteral("fr"));
    EXPECT_EQ(VelkLanguage::text(QStringLiteral("Open VELK")), QStringLiteral("Ouvrir VELK"));
    defaults->setString(VelkLanguage::defaultsKey, QStringLiteral("zh-Hans"));
    EXPECT_EQ(VelkLanguage::text(QStringLiteral("Quit Tavrholm Velk")), QStringLiteral("退出 Tavrholm Velk"));
    VelkLanguage::resetEnvironment();
}

} // namespace

// The Focus texts name the scripts' folder where it really is (XDG_CONFIG_HOME may point
// anywhere), from "~" when it lies in the home folder, isolated in right-to-left tables.
TEST(ShippedTables, FocusTextsNameTheRealShortcutsFolder)
{
    // HOME points at a temporary folder, so whether a folder lies inside it, and is therefore
    // shown from "~", depends only on the cases below.
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    const QString subtitle = QStringLiteral("One-time setup using Apple Shortcuts");
    const struct {
        QString folder;
        const char* language;
        QString shown;
    } cases[] = {
        {home.path() + QStringLiteral("/.config/velk/shortcuts"), "en", QStringLiteral("~/.config/velk/shortcuts")},
        {home.path() + QStringLiteral("/cfg/velk/shortcuts"), "en", QStringLiteral("~/cfg/velk/shortcuts")},
        {home.path() + QStringLiteral("-other/velk/shortcuts"), "en",
         home.path() + QStringLiteral("-other/velk/shortcuts")},
        {QStringLiteral("/srv/conf/velk/shortcuts"), "fr", QStringLiteral("/srv/conf/velk/shortcuts")},
        {QStringLiteral("/srv/conf/velk/shortcuts"), "ar", QStringLiteral("/srv/conf/velk/shortcuts")},
        {QString(), "en", QStringLiteral("~/.config/velk/shortcuts")}, // a tool without a folder
    };
    auto defaults = std::make_shared<MemoryUserDefaults>();
    for (const auto& c : cases) {
        // The fourth argument is the real shortcuts folder; an empty one, as in the last case,
        // keeps the path written in the tables.
        VelkLanguage::setEnvironment(defaults, std::make_shared<FixedLocale>(), QStringLiteral(":/"), c.folder);
        defaults->setString(VelkLanguage::defaultsKey, QString::fromLatin1(c.language));
        const QString text = VelkLanguage::text(subtitle);
        EXPECT_TRUE(text.contains(c.shown)) << qPrintable(text);
        // The path as written in the tables appears in the result only when the real folder
        // displays as that same path.
        EXPECT_EQ(text.contains(VelkLanguage::kTablesShortcutsFolder), c.shown == VelkLanguage::kTablesShortcutsFolder)
            << qPrintable(text);
        // In Arabic the displayed folder is wrapped in the left-to-right isolate marks, as the
        // right-to-left test requires for the built-in path.
        if (QLatin1String(c.language) == QLatin1String("ar")) {
            EXPECT_TRUE(text.contains(QChar(0x2066) + c.shown + QChar(0x2069))) << qPrintable(text);
        }
    }
    // Restores the environment this test replaced, since it runs outside the fixture.
    VelkLanguage::resetEnvironment();
}
