#include "EnvironmentLocale.h"

#include <gtest/gtest.h>

using platform::linux_::EnvironmentLocale;

TEST(EnvironmentLocale, OrdersLanguageListThenLocale)
{
    const struct {
        QString language, lcAll, lcMessages, lang;
        QStringList expected;
    } cases[] = {
        {"", "", "", "pt_BR.UTF-8", {"pt_BR"}},
        {"pt_BR:en", "", "", "pt_BR.UTF-8", {"pt_BR", "en"}},
        {"", "fr_CA.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", {"fr_CA"}},
        {"", "", "de_DE@euro", "en_US.UTF-8", {"de_DE"}},
        {"sv:", "", "", "de_DE.UTF-8", {"sv", "de_DE"}},
        {"fr", "", "", "C.UTF-8", {}},          // LANGUAGE is ignored under the C locale
        {"", "", "", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentLocale::fromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << qPrintable(c.language + "|" + c.lcAll + "|" + c.lcMessages + "|" + c.lang);
}
