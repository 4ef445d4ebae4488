#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;

namespace platform::linux_ {

// The CLIPBOARD selection. The change count is bumped on every `dataChanged`, which
// fires for other processes' copies under xcb as well as for our own.
class ClipboardPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit ClipboardPasteboard(QClipboard* clipboard);

    qint64 changeCount() const override { return changeCount_; }
    std::optional<QString> string() const override;
    void clearContents() override;
    void setString(const QString& text) override;
    bool observeChanges(QObject* context, std::function<void()> changed) override;

signals:
    void changeCountMoved();

private:
    QPointer<QClipboard> clipboard_;
    qint64 changeCount_ = 0;
};

} // namespace platform::linux_
