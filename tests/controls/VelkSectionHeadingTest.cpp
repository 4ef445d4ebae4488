/*
 * Tests the section heading. It builds child labels found by object name: "title" with "subtitle"
 * at the default size, or "title" with "detail" at the row size. It translates the texts through
 * the chosen language and sets their fonts, colours and spacing. Each test installs French with
 * one entry, so one text is translated and the other stays in English. The colours are checked
 * again after the scheme is forced to light, showing the labels follow the appearance without
 * being rebuilt.
 */
#include "controls/VelkSectionHeading.h"
#include "controls/ChosenLanguage.h"
#include "controls/ScopedAppearance.h"
#include "controls/VelkPalette.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(VelkSectionHeadingTest, LocalisedTitleOverSubtitleInTheirFontsAndColours)
{
    ChosenLanguage french(QStringLiteral("fr"), "\"Downloads\" = \"Téléchargements\";\n");
    ScopedAppearance appearance(ScopedAppearance::Scheme::dark);

    VelkSectionHeading heading(QStringLiteral("Downloads"), QStringLiteral("Recent files from your Downloads folder."));
    auto* title = heading.findChild<QLabel*>(QStringLiteral("title"));
    auto* subtitle = heading.findChild<QLabel*>(QStringLiteral("subtitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Téléchargements"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Recent files from your Downloads folder.")); // no entry: English
    EXPECT_EQ(title->font().pixelSize(), 19);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(subtitle->font().pixelSize(), 11);
    EXPECT_EQ(subtitle->font().weight(), QFont::Normal);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), VelkPalette::ivory(false));
    EXPECT_EQ(subtitle->palette().color(QPalette::WindowText), VelkPalette::muted(false));
    heading.show();
    // QRect::bottom is top + height − 1, so subtracting a further 1 counts the empty rows between
    // the labels. For example, a title bottom of 22 and a subtitle top of 27 give 27 − 22 − 1 = 4.
    EXPECT_EQ(subtitle->geometry().top() - title->geometry().bottom() - 1, 4);

    appearance.force(ScopedAppearance::Scheme::light);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), VelkPalette::ivory(true));
    EXPECT_EQ(subtitle->palette().color(QPalette::WindowText), VelkPalette::muted(true));
}

TEST(VelkSectionHeadingTest, ARowLabelIsSmallerAndItsDetailWrapsAndFollowsNewTexts)
{
    ChosenLanguage french(QStringLiteral("fr"), "\"Close delay\" = \"Délai de fermeture\";\n");

    VelkSectionHeading label(VelkSectionHeading::Size::row, QStringLiteral("Software updates"),
                             QStringLiteral("Check for a newer version."));
    auto* title = label.findChild<QLabel*>(QStringLiteral("title"));
    auto* detail = label.findChild<QLabel*>(QStringLiteral("detail"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(detail, nullptr);
    // The row size uses a detail label in place of a subtitle.
    EXPECT_EQ(label.findChild<QLabel*>(QStringLiteral("subtitle")), nullptr);
    EXPECT_EQ(title->font().pixelSize(), 12);
    EXPECT_EQ(title->font().weight(), QFont::Medium);
    EXPECT_EQ(detail->font().pixelSize(), 10);
    EXPECT_TRUE(detail->wordWrap());
    label.show();
    // The same gap measure as above, which must be 2 pixels at the row size.
    EXPECT_EQ(detail->geometry().top() - title->geometry().bottom() - 1, 2);

    label.setTexts(QStringLiteral("Close delay"), QStringLiteral("Seconds before the panel closes."));
    // setTexts also translates the new title, while the detail has no entry and stays in English.
    EXPECT_EQ(title->text(), QStringLiteral("Délai de fermeture"));
    EXPECT_EQ(detail->text(), QStringLiteral("Seconds before the panel closes."));
}
