/*
 * Decides on each tick whether the pasteboard's current text enters the clipboard history, keeping
 * the last consumed change count so that each copy is looked at once.
 */
#include "store/ClipboardHistory.h"

#include "platform/Pasteboard.h"

#include <QTextBoundaryFinder>

ClipboardHistory::ClipboardHistory(std::shared_ptr<platform::Pasteboard> pasteboard)
    : pasteboard_(std::move(pasteboard)), clipboardChangeCount_(pasteboard_->changeCount())
{
}

std::optional<QStringList> ClipboardHistory::capture(bool enabled, const QStringList& items)
{
    const qint64 count = pasteboard_->changeCount();
    if (!enabled) {
        clipboardChangeCount_ = count;
        return std::nullopt;
    }
    if (count == clipboardChangeCount_)
        return std::nullopt;
    clipboardChangeCount_ = pasteboard_->changeCount();

    const std::optional<QString> text = pasteboard_->string();
    if (!text || text->isEmpty() || longerThan(*text, longestText))
        return std::nullopt;
    for (const QString& item : items) {
        if (sameText(item, *text))
            return std::nullopt;
    }
    QStringList next = items;
    next.prepend(*text);
    // Only one entry is dropped, so a history of 30 grows to 31 and goes back to 30.
    if (next.size() > limit)
        next.removeLast();
    return next;
}

bool ClipboardHistory::longerThan(const QString& text, qsizetype most)
{
    // No cluster is shorter than one UTF-16 unit, and counting stops past `most`, so a
    // huge copy costs no more than its first `most` characters.
    if (text.size() <= most)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    // Each boundary after the start ends one cluster, so counting boundaries counts clusters: "e"
    // plus a combining accent is 2 units but 1 cluster.
    while (finder.toNextBoundary() != -1) {
        if (++clusters > most)
            return true;
    }
    return false;
}

bool ClipboardHistory::sameText(const QString& a, const QString& b)
{
    // Exact equality is tried first, which avoids normalizing both strings in the common case.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
