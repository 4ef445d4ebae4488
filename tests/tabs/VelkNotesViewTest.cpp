/*
 * Tests the notes tab wired to a VelkStore from StoreFixture: what is typed reaches the store and
 * its defaults, and comes back when the view or the store is built again. A store write of the
 * text already shown must leave cursor, selection, scroll and undo history alone, while different
 * text replaces it. Editing shortcuts, a paste of a megabyte, and the badge's text and tooltip for
 * each save state, in two languages, are checked too.
 */
#include "tabs/VelkNotesView.h"
#include "controls/VelkClampedText.h"
#include "store/StoreFixture.h"
#include "tabs/TabTestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace {

class VelkNotesViewTest : public StoreFixture {
protected:
    void build()
    {
        // An existing store is kept, so resetting only view rebuilds the tab on the same store,
        // while resetting store too starts again from the defaults.
        if (!store)
            store = makeStore();
        view = std::make_unique<VelkNotesView>(*store);
        view->resize(640, 263);
        view->show();
        // The window is activated and the editor focused so QTest key clicks land in the editor.
        view->activateWindow();
        editor().setFocus();
        settleEvents();
    }
    QPlainTextEdit& editor() { return child<QPlainTextEdit>(*view, "editor"); }

    std::unique_ptr<VelkStore> store;
    std::unique_ptr<VelkNotesView> view;
};

} // namespace

TEST_F(VelkNotesViewTest, TypingSavesTheNoteAndItSurvivesRebuildingTheView)
{
    // Backs the defaults with a file, so reopenDefaults reads what was really written.
    useDefaultsFile();
    build();
    EXPECT_TRUE(editor().toPlainText().isEmpty());
    EXPECT_TRUE(editor().placeholderText().isEmpty());
    EXPECT_EQ(child<VelkClampedText>(*view, "autosaved").text(), QStringLiteral("AUTOSAVED"));

    QTest::keyClicks(&editor(), QStringLiteral("Buy milk"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("Call Ana"));
    EXPECT_EQ(store->note(), QStringLiteral("Buy milk\nCall Ana"));
    EXPECT_EQ(reopenDefaults().string(QStringLiteral("velk.note")), QStringLiteral("Buy milk\nCall Ana"));

    view.reset();
    build();
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Buy milk\nCall Ana"));
    store.reset();
    build(); // a new store on the same file: the next launch
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Buy milk\nCall Ana"));
}

TEST_F(VelkNotesViewTest, TheStoresEchoKeepsCursorSelectionAndScroll)
{
    build();
    QString lines;
    // Two hundred lines, enough for the editor to scroll; the assert below checks it.
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    store->setNote(lines);
    settleEvents();
    ASSERT_EQ(editor().toPlainText(), lines);

    QScrollBar* bar = editor().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    QTextCursor cursor = editor().textCursor();
    cursor.setPosition(120);
    cursor.setPosition(130, QTextCursor::KeepAnchor);
    editor().setTextCursor(cursor);
    QTest::keyClicks(&editor(), QStringLiteral("X")); // replaces the selection
    EXPECT_EQ(store->note(), lines.left(120) + QStringLiteral("X") + lines.mid(130));

    // The store's echo of that edit, and any later write of the same text, arrive
    // while the user has selected a word and scrolled elsewhere.
    cursor = editor().textCursor();
    cursor.setPosition(300);
    cursor.setPosition(305, QTextCursor::KeepAnchor);
    editor().setTextCursor(cursor);
    bar->setValue(bar->value() + 7);
    const int scrolled = bar->value();
    // Writes the very text already shown, as the store's echo would.
    store->setNote(store->note());
    settleEvents();
    EXPECT_EQ(editor().textCursor().anchor(), 300);
    EXPECT_EQ(editor().textCursor().position(), 305);
    EXPECT_EQ(bar->value(), scrolled);
    // QPlainTextEdit::setPlainText clears the undo history, so undo still being available shows
    // the text was not set anew.
    EXPECT_TRUE(editor().document()->isUndoAvailable());

    // A different text from elsewhere replaces what shows.
    store->setNote(QStringLiteral("elsewhere"));
    settleEvents();
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("elsewhere"));
}

TEST_F(VelkNotesViewTest, StandardEditingKeysWorkAndAMegabytePasteIsKept)
{
    build();
    QTest::keyClicks(&editor(), QStringLiteral("draft"));
    QTest::keyClick(&editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&editor(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(store->note(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("draft"));
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store->note(), QStringLiteral("draft"));

    QString megabyte;
    megabyte.reserve(1 << 20);
    // Whole copies of the line are appended until there are at least 1 << 20 UTF-16 units, mixing
    // Latin, accented and CJK characters.
    while (megabyte.size() < (1 << 20))
        megabyte += QStringLiteral("0123456789abcdef ÅØ ñ 中文\n");
    QApplication::clipboard()->setText(megabyte);
    // Ctrl+End puts the cursor after draft, so the paste goes at the end.
    QTest::keyClick(&editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
    settleEvents();
    EXPECT_EQ(store->note(), QStringLiteral("draft") + megabyte);
    fakes.defaults->flush(); // as at the end of the application
    EXPECT_EQ(fakes.defaults->string(QStringLiteral("velk.note")), store->note());
}

TEST_F(VelkNotesViewTest, TheBadgeSaysWhileTheNoteCannotBeSavedAndWhy)
{
    using Save = VelkStore::SettingsSave;
    build();
    auto& badge = child<VelkClampedText>(*view, "autosaved");
    const struct {
        Save state;
        const char* text;
        const char* reason;
    } cases[] = {
        {Save::diskFull, "NOT SAVED", "Disk full"},
        {Save::readOnly, "NOT SAVED", "Folder is read-only"},
        {Save::failed, "NOT SAVED", "Settings file cannot be written"},
        {Save::ok, "AUTOSAVED", ""}, // back at the first successful write
    };
    // Each case sets the fake's save state; the badge follows once events are processed.
    for (const auto& c : cases) {
        fakes.defaults->setSaveState(c.state);
        settleEvents();
        EXPECT_EQ(badge.text(), QString::fromLatin1(c.text)) << c.reason;
        EXPECT_EQ(badge.toolTip(), QString::fromLatin1(c.reason));
    }

    // Left failing so the French texts for a failure are the ones checked.
    fakes.defaults->setSaveState(Save::diskFull);
    store->setLanguageSelection(QStringLiteral("fr"));
    QEvent change(QEvent::LanguageChange);
    // The event makes the view translate the badge again from the store's language selection.
    QApplication::sendEvent(view.get(), &change);
    EXPECT_EQ(badge.text(), QStringLiteral("NON ENREGISTRÉ"));
    EXPECT_EQ(badge.toolTip(), QStringLiteral("Disque plein"));
}
