/*
 * Exercises the clipboard tab on a store with fake services: the capture switch, the empty states,
 * the rows built from the store's history and what a row click puts on the pasteboard. The fixture
 * builds the store and view in its constructor at the tab's size, and each step that changes the
 * store is followed by settleEvents() so the view has redrawn before it is read. One test pairs
 * the view with the settings view to check that both drive one stored setting.
 */
#include "tabs/VelkClipboardView.h"
#include "controls/VelkClampedText.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkSwitch.h"
#include "store/StoreFixture.h"
#include "tabs/TabTestHelpers.h"
#include "tabs/VelkSettingsView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class VelkClipboardViewTest : public StoreFixture {
protected:
    // The view is built, shown and settled before any test body runs.
    VelkClipboardViewTest()
    {
        store = makeStore();
        view = std::make_unique<VelkClipboardView>(*store);
        view->resize(640, 263);
        view->show();
        settleEvents();
    }

    QString emptyTitle() { return child<VelkClampedText>(*view, "emptyTitle").text(); }
    bool listShown() { return child<QWidget>(*view, "list").isVisible(); }
    bool emptyShown() { return child<QWidget>(*view, "emptyState").isVisible(); }
    VelkSwitch& capture() { return child<VelkSwitch>(*view, "capture"); }
    void clickCapture()
    {
        // Clicks 8 px in from the switch's right edge, at half its height.
        QTest::mouseClick(&capture(), Qt::LeftButton, {}, QPoint(capture().width() - 8, capture().height() / 2));
    }

    std::unique_ptr<VelkStore> store;
    std::unique_ptr<VelkClipboardView> view;
};

} // namespace

TEST_F(VelkClipboardViewTest, CaptureOffHidesTheHistoryAndClearingShowsNothingCopied)
{
    // The history is set while capture is off, so the off message shows instead of rows.
    store->setClipboardItems({QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")});
    settleEvents();
    EXPECT_TRUE(emptyShown());
    EXPECT_EQ(emptyTitle(), QStringLiteral("Clipboard capture is off"));
    EXPECT_FALSE(capture().isChecked());

    clickCapture();
    settleEvents();
    EXPECT_TRUE(store->clipboardEnabled());
    ASSERT_TRUE(listShown());
    // Turning capture on shows the stored items as rows in the order given.
    ASSERT_EQ(view->rows().size(), 3);
    EXPECT_EQ(view->rows()[0]->entry(), QStringLiteral("third"));

    // Cleared while off, the history is empty when capture comes back.
    clickCapture();
    // With capture off again, the clear button still empties the store's history.
    QTest::mouseClick(&child<VelkIconButton>(*view, "clearHistory"), Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(emptyTitle(), QStringLiteral("Clipboard capture is off"));
    EXPECT_TRUE(store->clipboardItems().isEmpty());
    clickCapture();
    settleEvents();
    EXPECT_TRUE(emptyShown());
    // With capture back on and nothing stored, the empty title changes to the no-copies text.
    EXPECT_EQ(emptyTitle(), QStringLiteral("No copied text yet"));
}

TEST_F(VelkClipboardViewTest, TheSwitchAndTheSettingShareOneValue)
{
    // The Settings tab's toggle and this switch write the same property.
    VelkSettingsView settings(*store);
    settings.resize(640, 263);
    settings.show();
    settleEvents();
    auto& setting = child<VelkSwitch>(settings, "clipboardEnabled");
    // Clicking the settings switch turns capture on in the store, and the tab's switch and empty
    // title follow.
    QTest::mouseClick(&setting, Qt::LeftButton, {}, QPoint(setting.width() - 8, setting.height() / 2));
    settleEvents();
    EXPECT_TRUE(store->clipboardEnabled());
    EXPECT_TRUE(capture().isChecked());
    EXPECT_EQ(emptyTitle(), QStringLiteral("No copied text yet"));

    clickCapture();
    settleEvents();
    EXPECT_FALSE(store->clipboardEnabled());
    EXPECT_FALSE(setting.isChecked());
    // Turning capture off from the tab writes false under velk.clipboard in the fake defaults, and
    // the settings switch follows.
    EXPECT_EQ(fakes.defaults->boolean(QStringLiteral("velk.clipboard")), false);
}

TEST_F(VelkClipboardViewTest, AClickPutsTheRowsTextBackAndTheListStays)
{
    store->setClipboardEnabled(true);
    const QStringList items{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    store->setClipboardItems(items);
    settleEvents();
    // Clicking the third row puts its whole text on the fake pasteboard.
    QTest::mouseClick(view->rows()[2], Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(fakes.pasteboard->text, QStringLiteral("gamma"));
    store->tick(); // the store reads the pasteboard again and finds the text known
    settleEvents();
    // The copied-back text is neither moved to the top nor repeated; order and count stay.
    EXPECT_EQ(store->clipboardItems(), items);
    EXPECT_EQ(view->rows()[2]->entry(), QStringLiteral("gamma"));
}

TEST_F(VelkClipboardViewTest, LongAndBlankEntriesShowAtMostTwoLinesAndCopyBackWhole)
{
    store->setClipboardEnabled(true);
    // 3999 repeats of five characters plus "last": 19995 + 4 = 19999 characters.
    const QString paragraph = QString(QStringLiteral("word ")).repeated(3999) + QStringLiteral("last");
    const QString lines = QStringLiteral("one\ntwo\nthree\nfour");
    const QString breaks(40, u'\n');
    store->setClipboardItems({QStringLiteral("short"), paragraph, lines, breaks});
    settleEvents();
    ASSERT_EQ(paragraph.size(), 19999);

    // Gives the lines a row's label shows.
    const auto shown = [&](int row) { return view->rows()[row]->label()->lines(); };
    EXPECT_EQ(shown(0), QStringList{QStringLiteral("short")});
    EXPECT_EQ(shown(1).size(), 2);
    // The long paragraph is cut to two lines, the second ending in an ellipsis.
    EXPECT_TRUE(shown(1)[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(shown(2)[0], QStringLiteral("one"));
    // Four short lines: two are shown, and the second is marked as cut.
    EXPECT_EQ(shown(2)[1], QStringLiteral("two\u2026"));
    EXPECT_EQ(shown(3).join(QString()).trimmed(), QString()); // nothing visible
    // Rows capped at two lines share one height; a one-line row is shorter.
    EXPECT_EQ(view->rows()[1]->height(), view->rows()[2]->height());
    EXPECT_LT(view->rows()[0]->height(), view->rows()[1]->height());

    QTest::mouseClick(view->rows()[1], Qt::LeftButton, {}, QPoint(4, 4));
    // Rows copy back their full text despite being cut on screen.
    EXPECT_EQ(fakes.pasteboard->text, paragraph);
    QTest::mouseClick(view->rows()[3], Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(fakes.pasteboard->text, breaks);
}

TEST_F(VelkClipboardViewTest, ANewCaptureKeepsTheScrollPosition)
{
    store->setClipboardEnabled(true);
    QStringList items;
    for (int i = 0; i < 30; ++i)
        items << QStringLiteral("entry %1").arg(i);
    store->setClipboardItems(items);
    settleEvents();
    QScrollBar* bar = child<QScrollArea>(*view, "list").verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    // The list is scrolled 100 down before the update.
    bar->setValue(100);

    // The newest entry is added in front and the oldest dropped, keeping thirty.
    items.prepend(QStringLiteral("newest"));
    items.removeLast();
    store->setClipboardItems(items);
    settleEvents();
    // The scroll position stays at 100 after the rows are rebuilt.
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(view->rows()[0]->entry(), QStringLiteral("newest"));
    EXPECT_EQ(view->rows().size(), 30);
}
