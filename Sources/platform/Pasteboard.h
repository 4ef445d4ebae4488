#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The general pasteboard (the desktop's clipboard). The change count moves on every
// change of its contents, whoever made it, so a reader can tell "something new was
// copied" without reading the contents.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual qint64 changeCount() const = 0;
    // The plain text on the pasteboard; nothing when it holds no text (an image alone).
    virtual std::optional<QString> string() const = 0;
    virtual void clearContents() = 0;
    virtual void setString(const QString& text) = 0;

    // Calls `changed` on the main thread whenever the change count moved, for as long
    // as `context` exists. False when this pasteboard cannot tell: the caller then
    // looks at the change count from time to time.
    virtual bool observeChanges(QObject* context, std::function<void()> changed)
    {
        Q_UNUSED(context);
        Q_UNUSED(changed);
        return false;
    }
};

} // namespace platform
