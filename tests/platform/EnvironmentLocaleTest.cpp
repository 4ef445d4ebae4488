/*
 * Checks that EnvironmentLocale::fromEnvironment turns LANGUAGE, LC_ALL, LC_MESSAGES and LANG into
 * an ordered list of UI languages. LANGUAGE's colon-separated entries come first, then one locale
 * with its codeset and @modifier dropped, and Chinese entries gain a script.
 */
#include "platform/linux/EnvironmentLocale.h"

#include <gtest/gtest.h>

using platform::linux_::EnvironmentLocale;

TEST(EnvironmentLocale, OrdersLanguageListThenLocale)
{
    // Each row gives the four variables in the order passed, then the expected list. LC_ALL wins
    // over LC_MESSAGES, which wins over LANG, and an empty LANGUAGE entry after a colon is
    // skipped.
    const struct {
        QString language, lcAll, lcMessages, lang;
        QStringList expected;
    } cases[] = {
        {"", "", "", "pt_BR.UTF-8", {"pt_BR"}},
        {"pt_BR:en", "", "", "pt_BR.UTF-8", {"pt_BR", "en"}},
        {"", "fr_CA.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", {"fr_CA"}},
        {"", "", "de_DE@euro", "en_US.UTF-8", {"de_DE"}},
        {"sv:", "", "", "de_DE.UTF-8", {"sv", "de_DE"}},
        {"fr", "", "", "C.UTF-8", {}}, // LANGUAGE is ignored under the C locale
        {"", "", "", "", {}},
        {"zh_TW:zh", "", "", "zh_CN.UTF-8", {"zh-Hant-TW", "zh", "zh-Hans-CN"}},
        {"", "", "", "zh_SG.GB2312", {"zh-Hans-SG"}},
        {"", "", "", "zh_HK.UTF-8", {"zh-Hant-HK"}},
    };
    // The streamed text joins the four inputs with '|' so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentLocale::fromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << qPrintable(c.language + "|" + c.lcAll + "|" + c.lcMessages + "|" + c.lang);
}
