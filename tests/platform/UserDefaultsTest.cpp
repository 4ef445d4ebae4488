/*
 * Checks how typed reads of user defaults convert between stored kinds, using an in-memory store.
 * The objectAs readers return a value only for a matching kind, with a whole-number double also
 * accepted as an integer, while boolean, string, data and integer convert more loosely or fall
 * back to a default.
 */
#include "support/MemoryUserDefaults.h"

#include <gtest/gtest.h>

using platform::DefaultsValue;

TEST(UserDefaultsTypedReads, TellKindsApart)
{
    MemoryUserDefaults d;
    d.setBool("b", true);
    d.setInteger("i", 240);
    d.setValue("whole", DefaultsValue(300.0));
    d.setValue("frac", DefaultsValue(240.5));
    d.setString("s", "no");
    d.setString("yes", "YES");
    d.setData("d", QByteArray("\x00\x01", 2));

    // objectAsBool accepts only a stored bool; a number, a string or an absent key gives no value.
    EXPECT_EQ(d.objectAsBool("b"), true);
    EXPECT_EQ(d.objectAsBool("i"), std::nullopt);
    EXPECT_EQ(d.objectAsBool("s"), std::nullopt);
    EXPECT_EQ(d.objectAsBool("absent"), std::nullopt);

    EXPECT_EQ(d.objectAsInteger("i"), 240);
    // A double with no fraction counts as an integer; 240.5 does not, and neither does a bool.
    EXPECT_EQ(d.objectAsInteger("whole"), 300);
    EXPECT_EQ(d.objectAsInteger("frac"), std::nullopt);
    EXPECT_EQ(d.objectAsInteger("s"), std::nullopt);
    EXPECT_EQ(d.objectAsInteger("b"), std::nullopt);

    // boolean is looser: a nonzero integer and the string YES read as true, while the string no,
    // data and an absent key read as false.
    EXPECT_TRUE(d.boolean("b"));
    EXPECT_TRUE(d.boolean("i"));
    EXPECT_TRUE(d.boolean("yes"));
    EXPECT_FALSE(d.boolean("s"));
    EXPECT_FALSE(d.boolean("d"));
    EXPECT_FALSE(d.boolean("absent"));

    EXPECT_EQ(d.string("s"), QStringLiteral("no"));
    // A stored integer reads as its decimal text, but data has no string form.
    EXPECT_EQ(d.string("i"), QStringLiteral("240"));
    EXPECT_EQ(d.string("d"), std::nullopt);
    EXPECT_EQ(d.data("d"), QByteArray("\x00\x01", 2));
    EXPECT_EQ(d.data("s"), std::nullopt);
    // integer truncates 240.5 to 240 and gives 0 for an absent key.
    EXPECT_EQ(d.integer("frac"), 240);
    EXPECT_EQ(d.integer("absent"), 0);
}

TEST(UserDefaultsTypedReads, DecimalsReadAsTextInTheShortestFormThatReadsBack)
{
    MemoryUserDefaults d;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"}, {240.5, "240.5"}, {1.0 / 3.0, "0.3333333333333333"}, {1e21, "1e+21"}, {-2.5e-8, "-2.5e-08"},
    };
    // Each double must become the shortest text that parses back to exactly the same value, using
    // exponent form for the very large and very small cases, as in -2.5e-08.
    for (const auto& c : cases) {
        d.setValue("x", DefaultsValue(c.value));
        const auto text = d.string("x");
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QString::fromLatin1(c.text));
        EXPECT_EQ(text->toDouble(), c.value) << c.text;
    }
}
