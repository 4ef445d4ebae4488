#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <vector>

// The Notes tab's editor: a plain-text editor that holds one note of any size.
//
// A text layout costs time in proportion to its paragraph, and the editor lays a whole
// paragraph out again on every key: a pasted log of megabytes on one line would freeze
// the panel. So a line longer than kChunk is shown as several paragraphs, each ending
// in an invisible mark before its break. Those marks and breaks are the editor's own:
// note() never holds them, edits are patched into the note by position (never by
// reading the whole document back), and copying or dragging gives the note's text.
class VelkNotesEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kChunk = 2000;
    // The invisible mark (INVISIBLE PLUS, a format character fonts draw as nothing).
    static constexpr char16_t kMark = u'\u2064';

    explicit VelkNotesEditor(QWidget* parent = nullptr);

    // The note as the user wrote it.
    const QString& note() const { return note_; }
    // Shows `value`, with the undo history, cursor and scroll position starting afresh.
    void setNote(const QString& value);

    // The document's text for a note: long lines split into marked paragraphs, unless the
    // note holds the mark itself (then it is shown as it is).
    static QString displayText(const QString& written);

signals:
    // The user changed the note (typing, pasting, undo...): `removed` characters of the
    // note at `from` were replaced by `added`. Not sent by setNote().
    void noteEdited(qsizetype from, qsizetype removed, const QString& added);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void patch(int position, int removed, int added);
    void keepOutOfSplits();
    // The note's index for a document position: the position less the editor's own
    // marks and breaks before it.
    qsizetype noteIndex(int position) const;
    bool isHidden(int position) const;

    QString note_;
    // Document positions of the marks and of the breaks right after them, ascending.
    std::vector<int> hidden_;
    // Whether this note is shown with marks: not when it holds the mark itself.
    bool marking_ = true;
    bool loading_ = false;
    bool adjusting_ = false;
};
