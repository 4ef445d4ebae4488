#include "tabs/VelkNotesEditor.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

// A line of `size` characters in words, as a pasted log would be.
QString longLine(qsizetype size)
{
    QString line;
    for (int i = 0; line.size() < size; ++i)
        line += QStringLiteral("w%1 ").arg(i);
    line.truncate(size);
    return line;
}

class NotesEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(400, 200);
        editor.show();
        editor.setFocus();
    }
    void put(int position)
    {
        QTextCursor c = editor.textCursor();
        c.setPosition(position);
        editor.setTextCursor(c);
    }
    QString copied()
    {
        editor.selectAll();
        const std::unique_ptr<QMimeData> data(editor.createMimeDataFromSelection());
        return data ? data->text() : QString();
    }
    // The first paragraph's length: where the editor split the long line.
    int firstSplit() const { return editor.document()->firstBlock().length() - 2; }

    struct Editor : VelkNotesEditor {
        using VelkNotesEditor::createMimeDataFromSelection;
    } editor;
};

} // namespace

TEST_F(NotesEditorTest, ALongLineIsShownInParagraphsButTheNoteStaysOneLine)
{
    const QString note = longLine(3 * VelkNotesEditor::kChunk) + QStringLiteral("\nshort line\n");
    editor.setNote(note);
    EXPECT_EQ(editor.note(), note);
    EXPECT_GE(editor.document()->blockCount(), 3 + 2) << "three parts or more, the short line, the empty last";
    for (QTextBlock b = editor.document()->firstBlock(); b.isValid(); b = b.next())
        EXPECT_LE(b.length(), VelkNotesEditor::kChunk + 2);
    EXPECT_TRUE(editor.document()->firstBlock().text().endsWith(QChar(VelkNotesEditor::kMark)));
    EXPECT_EQ(copied(), note) << "copying gives the note, not the editor's marks";

    // Short notes, and notes that hold the mark themselves, are shown as they are.
    for (const QString& plain : {QStringLiteral("a\nb"), longLine(5000) + QChar(VelkNotesEditor::kMark)}) {
        editor.setNote(plain);
        EXPECT_EQ(editor.toPlainText(), plain);
        EXPECT_EQ(editor.note(), plain);
    }
}

// Edits anywhere, at the splits too, change the note by exactly what was typed, and
// undoing them all gives back the note untouched. The edits the editor reports, applied
// to the note in turn (as the store does), give the editor's note every time.
TEST_F(NotesEditorTest, EditsAtAndAcrossTheSplitsPatchTheNoteExactly)
{
    const QString original = longLine(3 * VelkNotesEditor::kChunk) + QStringLiteral("\nend");
    editor.setNote(original);
    const int split = firstSplit();
    QSignalSpy edited(&editor, &VelkNotesEditor::noteEdited);
    QString replayed = original;
    QObject::connect(&editor, &VelkNotesEditor::noteEdited,
                     [&](qsizetype from, qsizetype removed, const QString& added) {
                         replayed.replace(from, removed, added);
                         EXPECT_EQ(replayed, editor.note());
                     });
    QString expected = original;

    put(10);
    QTest::keyClicks(&editor, QStringLiteral("AB"));
    expected.insert(10, QStringLiteral("AB"));
    EXPECT_EQ(editor.note(), expected);

    // A click at the end of the first paragraph lands after its mark; the cursor goes
    // before it, so the text goes at the split and the split stays whole.
    put(editor.document()->firstBlock().length() - 1);
    QTest::keyClicks(&editor, QStringLiteral("C"));
    expected.insert(split + 2, QStringLiteral("C"));
    EXPECT_EQ(editor.note(), expected);

    // Backspace at the start of the second paragraph, and Delete at the end of the first,
    // take the note's characters beyond the split.
    put(editor.document()->firstBlock().next().position());
    QTest::keyClick(&editor, Qt::Key_Backspace);
    expected.remove(split + 2, 1);
    EXPECT_EQ(editor.note(), expected);
    QTest::keyClick(&editor, Qt::Key_Delete);
    expected.remove(split + 2, 1);
    EXPECT_EQ(editor.note(), expected);
    QTest::keyClick(&editor, Qt::Key_Return);
    expected.insert(split + 2, QLatin1Char('\n'));
    EXPECT_EQ(editor.note(), expected) << "a break the user types is a real one";

    // A selection across two splits, replaced by typing.
    QTextCursor c = editor.textCursor();
    c.setPosition(5);
    c.setPosition(editor.document()->characterCount() - 5, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    QTest::keyClicks(&editor, QStringLiteral("Z"));
    EXPECT_EQ(editor.note(), expected.left(5) + QStringLiteral("Z") + expected.right(4));
    EXPECT_EQ(copied(), editor.note());
    EXPECT_GT(edited.count(), 0);

    while (editor.document()->isUndoAvailable())
        editor.undo();
    EXPECT_EQ(editor.note(), original);
    while (editor.document()->isRedoAvailable())
        editor.redo();
    EXPECT_EQ(editor.note(), expected.left(5) + QStringLiteral("Z") + expected.right(4));
}

TEST_F(NotesEditorTest, PastingALongLineSplitsNothingButKeepsEveryCharacter)
{
    editor.setNote(QStringLiteral("before  after"));
    put(7);
    const QString pasted = longLine(3 * VelkNotesEditor::kChunk);
    editor.insertPlainText(pasted);
    EXPECT_EQ(editor.note(), QStringLiteral("before ") + pasted + QStringLiteral(" after"));
    editor.setNote(editor.note()); // shown again, now split
    EXPECT_GT(editor.document()->blockCount(), 1);
    EXPECT_EQ(copied(), QStringLiteral("before ") + pasted + QStringLiteral(" after"));
}
