#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace platform {

// The system's now-playing information and transport commands, as the media bridge
// presents them: a dictionary from key names to texts, numbers (double), bytes
// (QByteArray) or images (QImage), and command numbers passed through unchanged.
class NowPlayingLibrary {
public:
    using Info = QVariantMap;
    using Completion = std::function<void(std::optional<Info>)>;

    virtual ~NowPlayingLibrary() = default;

    // True when the library can answer queries at all.
    virtual bool isAvailable() const = 0;
    // Asks once. `completion` runs on the main thread, never before this returns, with
    // no dictionary when nothing is known.
    virtual void fetchNowPlaying(Completion completion) = 0;
    // 2 play/pause, 4 next track, 5 previous track. Failures are not reported.
    virtual void sendMediaCommand(qint64 command) = 0;
};

} // namespace platform
