#pragma once

#include <QByteArray>
#include <QUrl>
#include <functional>
#include <optional>

namespace platform {

// Loads the body at a URL. The response's status and headers are not looked at.
class UrlLoader {
public:
    using Completion = std::function<void(std::optional<QByteArray>)>;
    virtual ~UrlLoader() = default;

    // Starts loading; `completion` runs on the main thread, never before this returns,
    // with the body, or nothing on any failure (a transfer not finished `timeoutMs` after
    // it started, however much arrives meanwhile; no connection; a scheme the loader
    // does not serve; a body over its size limit).
    virtual void load(const QUrl& url, int timeoutMs, Completion completion) = 0;
};

} // namespace platform
