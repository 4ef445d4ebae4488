#pragma once

#include "platform/NowPlayingAbi.h"
#include "platform/NowPlayingLibrary.h"

#include <QString>
#include <memory>

// The one place that touches the now-playing framework. It is loaded by path, never
// linked, and either of its two functions may be missing: the bridge then answers
// queries with no dictionary and ignores commands.
class VelkMediaBridge final : public platform::NowPlayingLibrary {
public:
    // The single bridge on the framework's standard path; created on the first call,
    // from any thread, exactly once.
    static std::shared_ptr<VelkMediaBridge> shared();
    // Where the framework lives: the system framework on macOS, the library installed
    // beside the executable elsewhere.
    static QString standardPath();

    // A bridge on the framework at `path` (tests load their own). An empty path loads nothing.
    explicit VelkMediaBridge(const QString& path);
    VelkMediaBridge(const VelkMediaBridge&) = delete;
    VelkMediaBridge& operator=(const VelkMediaBridge&) = delete;

    bool isAvailable() const override { return getInfo_ != nullptr; }
    void fetchNowPlaying(Completion completion) override;
    void sendMediaCommand(qint64 command) override;

private:
    // Written once here and only read afterwards; the handle is never closed.
    void* library_ = nullptr;
    MRMediaRemoteGetNowPlayingInfoFunction getInfo_ = nullptr;
    MRMediaRemoteSendCommandFunction sendCommand_ = nullptr;
};
