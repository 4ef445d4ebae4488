/*
 * Presents Qt's CLIPBOARD selection as a Pasteboard: each dataChanged bumps a counter and emits
 * changeCountMoved, which callers subscribe to through observeChanges. Once the QClipboard is
 * gone, the QPointer reads null and every call does nothing or reports absence.
 */
#include "platform/linux/ClipboardPasteboard.h"

#include <QClipboard>
#include <QMimeData>

namespace platform::linux_ {

ClipboardPasteboard::ClipboardPasteboard(QClipboard* clipboard) : clipboard_(clipboard)
{
    if (clipboard_)
        connect(clipboard_, &QClipboard::dataChanged, this, [this] {
            // Counted before the signal, so an observer reading changeCount() sees the new value.
            ++changeCount_;
            emit changeCountMoved();
        });
}

bool ClipboardPasteboard::observeChanges(QObject* context, std::function<void()> changed)
{
    // False tells the caller no notification will come; otherwise the connection ends with
    // `context`.
    if (!clipboard_ || !context)
        return false;
    connect(this, &ClipboardPasteboard::changeCountMoved, context, std::move(changed));
    return true;
}

std::optional<QString> ClipboardPasteboard::string() const
{
    if (!clipboard_)
        return std::nullopt;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    // Non-text contents, such as an image, read as absent rather than empty.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void ClipboardPasteboard::clearContents()
{
    if (clipboard_)
        clipboard_->clear(QClipboard::Clipboard);
}

void ClipboardPasteboard::setString(const QString& text)
{
    if (clipboard_)
        clipboard_->setText(text, QClipboard::Clipboard);
}

} // namespace platform::linux_
