#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/NowPlayingLibrary.h"
#include "platform/linux/NowPlayingAbi.h"

#include <QString>
#include <memory>

// The one place that touches the now-playing library. It is loaded by path, never
// linked, and either of its two functions may be missing: the bridge then answers
// queries with no dictionary and ignores commands.
class VelkMediaBridge final : public platform::NowPlayingLibrary {
public:
    // The single bridge on the library's standard path; created on the first call,
    // from any thread, exactly once.
    static std::shared_ptr<VelkMediaBridge> shared();
    // Where the now-playing library is for this executable: see libraryPath().
    static QString standardPath();
    // The library beside the executable in `executableFolder` (a build tree, an
    // unpacked folder), else where an install puts it: its library folder, found from
    // the executable's folder so that an install may live under any prefix.
    static QString libraryPath(const QString& executableFolder);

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
