#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/UrlLoader.h"

#include <QNetworkAccessManager>

namespace platform::linux_ {

// Loads over http and https only; anything else fails at once, as does a body larger
// than maxBytes. Main thread.
class NetworkUrlLoader final : public UrlLoader {
public:
    static constexpr qint64 defaultMaxBytes = 10 * 1024 * 1024;

    explicit NetworkUrlLoader(qint64 maxBytes = defaultMaxBytes);

    void load(const QUrl& url, int timeoutMs, Completion completion) override;

private:
    QNetworkAccessManager network_;
    qint64 maxBytes_;
};

} // namespace platform::linux_
