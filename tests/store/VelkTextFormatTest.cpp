#include "store/VelkTextFormat.h"
#include "store/VelkLanguage.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(VelkTextFormat, PlaceholdersTakeTheirArgumentsInOrderOrByPosition)
{
    const QLocale en(QStringLiteral("en"));
    const struct {
        const char* format;
        QList<QVariant> arguments;
        const char* text;
    } cases[] = {
        {"%lld × %lld pt", {186, 38}, "186 × 38 pt"},
        {"%2$lld × %1$lld", {186, 38}, "38 × 186"}, // a translation may reorder
        {"%2$@ : %1$lld", {1, QStringLiteral("event")}, "event : 1"},
        {"%lld %@", {qint64(12000), QStringLiteral("events")}, "12000 events"}, // no group separator
        {"%d and %ld", {1, 2}, "1 and 2"},
        {"%lldm", {25}, "25m"},
        {"%lld%% %lld", {5, 6}, "5% 6"},
        {"100%%", {}, "100%"},
        {"%lld %lld", {7}, "7 %lld"},  // a missing argument leaves its placeholder
        {"%@ and %", {1}, "%@ and %"}, // a number is not a text, a lone "%" stays
        {"%lld", {QStringLiteral("7")}, "%lld"},
        {"%9$lld %0$lld %s", {1}, "%9$lld %0$lld %s"},
        {"%@ %lld", {QStringLiteral("%lld"), 1}, "%lld 1"},     // an argument is not expanded again
        {"%@ %lld", {2, QStringLiteral("events")}, "events 2"}, // each takes the next of its kind
        {"%lld", {qint64(-3)}, "-3"},
        {"trailing %", {1}, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velkFormat(QString::fromUtf8(c.format), c.arguments, en), QString::fromUtf8(c.text)) << c.format;
}

// Numbers take the language's own digits, as its dates do: Arabic-Indic in Arabic,
// Bengali digits in Bengali; Urdu and Hindi write Latin digits on the desktop.
TEST(VelkTextFormat, NumbersAreWrittenInTheLanguagesDigits)
{
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    const struct {
        const char* code;
        const char* files;
        const char* upcoming;
    } cases[] = {
        {"en", "0 files", "1024 upcoming"}, {"ar", "٠ ملفات", "١٠٢٤ قادمة"}, {"ur", "0 فائلیں", "1024 آنے والے"},
        {"bn", "০ ফাইল", "১০২৪ আসন্ন"},      {"hi", "0 फ़ाइलें", "1024 आगामी"},  {"zh-Hans", "0 个文件", "1024 个即将开始"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        fakes.defaults->setString(VelkLanguage::defaultsKey, QString::fromLatin1(c.code));
        EXPECT_EQ(VelkLanguage::formatted(QStringLiteral("%lld files"), {0}), QString::fromUtf8(c.files));
        EXPECT_EQ(VelkLanguage::formatted(QStringLiteral("%lld upcoming"), {1024}), QString::fromUtf8(c.upcoming));
        // The digits agree with the language's dates.
        EXPECT_EQ(VelkLanguage::formatted(QStringLiteral("%lld"), {7}),
                  VelkLanguage::currentLocale().toString(QDate(2024, 6, 7), QStringLiteral("d")));
    }
}
