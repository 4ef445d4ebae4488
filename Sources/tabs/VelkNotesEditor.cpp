#include "tabs/VelkNotesEditor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

constexpr QChar kParagraph(QChar::ParagraphSeparator);
constexpr QChar kMarkChar(VelkNotesEditor::kMark);
// A split looks for a space this far back from the chunk's end, so words stay whole.
constexpr qsizetype kWordReach = 200;

} // namespace

VelkNotesEditor::VelkNotesEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &VelkNotesEditor::patch);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &VelkNotesEditor::keepOutOfSplits);
    connect(this, &QPlainTextEdit::selectionChanged, this, &VelkNotesEditor::keepOutOfSplits);
}

QString VelkNotesEditor::displayText(const QString& written)
{
    if (written.contains(kMarkChar))
        return written;
    QString text;
    qsizetype lineStart = 0;
    bool split = false;
    while (lineStart <= written.size()) {
        qsizetype lineEnd = written.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = written.size();
        qsizetype at = lineStart;
        while (lineEnd - at > kChunk) {
            if (!split) {
                text.reserve(written.size() + 2 * (written.size() / (kChunk - kWordReach) + 1));
                text.append(QStringView(written).left(lineStart));
                split = true;
            }
            qsizetype cut = at + kChunk;
            for (qsizetype i = cut; i > cut - kWordReach; --i) {
                if (written.at(i - 1) == QLatin1Char(' ')) {
                    cut = i;
                    break;
                }
            }
            // Never between the halves of a surrogate pair.
            if (written.at(cut - 1).isHighSurrogate())
                --cut;
            text.append(QStringView(written).mid(at, cut - at));
            text.append(kMarkChar);
            text.append(QLatin1Char('\n'));
            at = cut;
        }
        if (split) {
            text.append(QStringView(written).mid(at, lineEnd - at));
            if (lineEnd < written.size())
                text.append(QLatin1Char('\n'));
        }
        lineStart = lineEnd + 1;
    }
    return split ? text : written;
}

void VelkNotesEditor::setNote(const QString& value)
{
    note_ = value;
    marking_ = !note_.contains(kMarkChar);
    const QString text = marking_ ? displayText(note_) : note_;
    hidden_.clear();
    if (marking_ && text.size() != note_.size()) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == kMarkChar)
                hidden_.insert(hidden_.end(), {int(i), int(i + 1)}); // the mark and its break
        }
    }
    loading_ = true;
    setPlainText(text);
    loading_ = false;
}

qsizetype VelkNotesEditor::noteIndex(int position) const
{
    return position - (std::lower_bound(hidden_.begin(), hidden_.end(), position) - hidden_.begin());
}

bool VelkNotesEditor::isHidden(int position) const
{
    return std::binary_search(hidden_.begin(), hidden_.end(), position);
}

void VelkNotesEditor::patch(int position, int removed, int added)
{
    if (loading_)
        return;
    QTextDocument* doc = document();
    // The document may report its final, implicit break as part of a change.
    added = std::max(0, std::min(added, doc->characterCount() - 1 - position));

    const qsizetype from = noteIndex(position);
    const qsizetype to = noteIndex(position + removed);

    // What was added, less the editor's own marks and the breaks right after them
    // (put back together, by undo or redo, as they were taken).
    std::vector<int> newHidden;
    QString text;
    if (added > 0) {
        QTextCursor caret(doc);
        caret.setPosition(position);
        caret.setPosition(position + added, QTextCursor::KeepAnchor);
        const QString selected = caret.selectedText(); // breaks as U+2029
        text.reserve(selected.size());
        QChar before = marking_ && position > 0 ? doc->characterAt(position - 1) : QChar();
        for (qsizetype i = 0; i < selected.size(); ++i) {
            const QChar c = selected.at(i);
            if (marking_ && (c == kMarkChar || (c == kParagraph && before == kMarkChar)))
                newHidden.push_back(int(position + i));
            else
                text.append(c == kParagraph ? QChar(QLatin1Char('\n')) : c);
            before = c;
        }
    }
    note_.replace(from, to - from, text);

    // The marks after the change move with it; those inside it are replaced.
    const auto first = std::lower_bound(hidden_.begin(), hidden_.end(), position);
    const auto last = std::lower_bound(first, hidden_.end(), position + removed);
    const int shift = added - removed;
    std::for_each(last, hidden_.end(), [shift](int& p) { p += shift; });
    const auto at = hidden_.erase(first, last);
    hidden_.insert(at, newHidden.begin(), newHidden.end());

    emit noteEdited(from, to - from, text);
}

// Between a mark and its break is no place in the note: the cursor and both ends of a
// selection go before the mark, so an edit always takes or keeps the two together.
void VelkNotesEditor::keepOutOfSplits()
{
    if (hidden_.empty() || adjusting_)
        return;
    QTextCursor caret = textCursor();
    const auto outside = [this](int p) { return isHidden(p) && isHidden(p - 1) ? p - 1 : p; };
    const int anchor = outside(caret.anchor());
    const int position = outside(caret.position());
    if (anchor == caret.anchor() && position == caret.position())
        return;
    caret.setPosition(anchor);
    caret.setPosition(position, QTextCursor::KeepAnchor);
    adjusting_ = true;
    setTextCursor(caret);
    adjusting_ = false;
}

void VelkNotesEditor::keyPressEvent(QKeyEvent* event)
{
    // Deleting next to a split deletes the note's character beyond it, not the split.
    QTextCursor caret = textCursor();
    if (!hidden_.empty() && !caret.hasSelection()) {
        const int p = caret.position();
        if (event->matches(QKeySequence::Delete) && isHidden(p) && isHidden(p + 1)) {
            caret.setPosition(p + 2);
            setTextCursor(caret);
        } else if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier && isHidden(p - 1) &&
                   isHidden(p - 2)) {
            caret.setPosition(p - 2);
            setTextCursor(caret);
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* VelkNotesEditor::createMimeDataFromSelection() const
{
    const QTextCursor caret = textCursor();
    if (!caret.hasSelection())
        return nullptr;
    const qsizetype from = noteIndex(caret.selectionStart());
    const qsizetype to = noteIndex(caret.selectionEnd());
    auto* mime = new QMimeData;
    mime->setText(note_.mid(from, to - from));
    return mime;
}
