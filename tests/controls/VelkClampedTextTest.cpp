/*
 * Tests VelkClampedText::clampLines, which breaks a text into at most maxLines lines that fit a
 * width and ends the last line shown with an ellipsis when text is left over. A table of cases
 * checks the exact lines where they are known, and for every case the line count and each line's
 * width; a second test feeds very long texts and checks that they come back as two short lines.
 */
#include "controls/VelkClampedText.h"
#include "controls/VelkFont.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

} // namespace

TEST(VelkClampedTextTest, CutsAtTheLastLineThatShows)
{
    const QFont font = VelkFont::system(11);
    // The width of the lowercase alphabet: the wrapping case's 54 characters (11 four-letter words
    // and 10 spaces) cannot fit on one line.
    const qreal width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    struct Case {
        const char* what;
        QString text;
        int maxLines;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"short", "one line", 2, {"one line"}},
        {"empty", "", 2, {""}},
        {"paragraphs beyond the limit", "a\nb\nc", 2, {"a", "b" + ellipsis}},
        {"paragraphs within the limit", "a\nb", 2, {"a", "b"}},
        {"windows line ends", "a\r\nb", 2, {"a", "b"}},
        {"blank lines then text", "\n\nlater", 2, {"", ellipsis}},
        {"only line breaks", "\n\n\n\n", 2, {"", ""}},
        {"only spaces", "      ", 1, {"      "}},
        {"wrapping", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = VelkClampedText::clampLines(c.text, font, width, c.maxLines);
        // An empty expected list checks only the limits, as for wrapping, whose exact break
        // depends on the font.
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
        }
        EXPECT_LE(lines.size(), c.maxLines);
        for (const QString& line : lines)
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), width + 0.5) << line.toStdString();
    }
    // Repeats the wrapping case to check that its single line keeps the text's start and is cut
    // with an ellipsis.
    const QStringList wrapped = VelkClampedText::clampLines(cases.back().text, font, width, 1);
    EXPECT_TRUE(wrapped[0].startsWith(QStringLiteral("aaaa")));
    EXPECT_TRUE(wrapped[0].endsWith(ellipsis));
}

TEST(VelkClampedTextTest, AVeryLongTextShowsTwoLinesOfItsStart)
{
    const QFont font = VelkFont::system(11);
    // One paragraph without spaces, and many short lines: the same two lines' work.
    const QString solid(19999, u'x');
    QString manyLines;
    for (int i = 0; i < 4000; ++i)
        manyLines += QStringLiteral("line\n");
    for (const QString& text : {solid, manyLines}) {
        const QStringList lines = VelkClampedText::clampLines(text, font, 560, 2);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].endsWith(ellipsis));
        // Both inputs are about 20000 characters (19999 x's, or 4000 times "line\n"), yet the two
        // lines together must stay under 400.
        EXPECT_LT(lines.join(QString()).size(), 400);
    }
}
