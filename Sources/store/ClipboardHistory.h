#pragma once

#include <QStringList>
#include <memory>
#include <optional>

namespace platform {
class Pasteboard;
} // namespace platform

// The clipboard history's capture rule, one step per tick. Copied texts enter newest
// first, each once (equal as Unicode text; an entry already there is not moved), at
// most 30. An empty text, a text of more than 19,999 characters and a copy without
// text add nothing. The pasteboard is read only when its change count has moved, and
// every change is consumed, also while the history is off, so switching it on never
// captures an older copy.
class ClipboardHistory {
public:
    static constexpr qsizetype limit = 30;
    static constexpr qsizetype longestText = 19'999; // user-perceived characters

    // Starts from the pasteboard's count now: what is on it already is never captured.
    explicit ClipboardHistory(std::shared_ptr<platform::Pasteboard> pasteboard);

    // One step over the history `items`: the new history when a text was captured,
    // nothing otherwise.
    std::optional<QStringList> capture(bool enabled, const QStringList& items);

    // The pasteboard's change count as last consumed.
    qint64 clipboardChangeCount() const { return clipboardChangeCount_; }

    // Whether `text` has more than `most` user-perceived characters.
    static bool longerThan(const QString& text, qsizetype most);
    // Equal as Unicode text: canonically equivalent spellings are the same text.
    static bool sameText(const QString& a, const QString& b);

private:
    std::shared_ptr<platform::Pasteboard> pasteboard_;
    qint64 clipboardChangeCount_ = 0;
};
