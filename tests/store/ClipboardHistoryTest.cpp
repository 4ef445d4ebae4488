/*
 * Checks ClipboardHistory::capture, which takes whether capturing is on and the current list, and
 * returns the new list. It returns nothing when the pasteboard's change count has not moved or the
 * copy adds nothing. The pasteboard's stringReads counter shows when text is actually read.
 */
#include "store/ClipboardHistory.h"
#include "support/FakePasteboard.h"

#include <gtest/gtest.h>

// The history reads the pasteboard only when its count has moved, answers nothing when
// nothing was added (so the store publishes nothing), and consumes every change.
TEST(ClipboardHistory, ReadsOnlyNewCopiesAndAnswersNothingWhenNothingWasAdded)
{
    auto pasteboard = std::make_shared<FakePasteboard>();
    pasteboard->copyText(QStringLiteral("there at launch"));
    ClipboardHistory history(pasteboard);

    // The text copied before the history was built is neither returned nor read, because the
    // change count has not moved since construction.
    EXPECT_FALSE(history.capture(true, {}));
    EXPECT_EQ(pasteboard->stringReads, 0);

    pasteboard->copyText(QStringLiteral("a"));
    EXPECT_EQ(history.capture(true, {}), QStringList{"a"});
    EXPECT_FALSE(history.capture(true, {"a"}));
    EXPECT_EQ(pasteboard->stringReads, 1);

    // Precomposed and decomposed é compare as equal, so nothing is added even though the text was
    // read.
    pasteboard->copyText(QStringLiteral("caf\u00e9"));
    EXPECT_FALSE(history.capture(true, {QStringLiteral("cafe\u0301"), "a"})); // the same text
    pasteboard->copyText(QStringLiteral("while off"));
    // While capturing is off the change is consumed without a read, so turning capture back on
    // does not pick it up.
    EXPECT_FALSE(history.capture(false, {"a"}));
    EXPECT_FALSE(history.capture(true, {"a"}));
    EXPECT_EQ(pasteboard->stringReads, 2);
    EXPECT_EQ(history.clipboardChangeCount(), pasteboard->changeCount());

    // At the limit the new copy goes first and the oldest entry, limit - 1, is dropped.
    QStringList full;
    for (int i = 0; i < ClipboardHistory::limit; ++i)
        full.append(QString::number(i));
    pasteboard->copyText(QStringLiteral("new"));
    const std::optional<QStringList> next = history.capture(true, full);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size(), ClipboardHistory::limit);
    EXPECT_EQ(next->first(), QStringLiteral("new"));
    EXPECT_EQ(next->last(), QString::number(ClipboardHistory::limit - 2));
}
