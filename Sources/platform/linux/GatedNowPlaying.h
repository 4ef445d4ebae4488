#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/NowPlayingLibrary.h"

#include <memory>
#include <vector>

namespace platform::linux_ {

class StartGate;

// The now-playing library, loaded once the start gate opens: loading it starts its
// workers and their connection to the bus. A query asked before then waits and goes
// to the library, in order, as soon as it is loaded, so that a player already playing
// shows as soon as the library knows it. Asking whether it is there or sending a
// command loads it at once. Main thread only.
class GatedNowPlaying final : public NowPlayingLibrary {
public:
    using Loader = std::function<std::shared_ptr<NowPlayingLibrary>()>;

    static std::shared_ptr<GatedNowPlaying> create(StartGate& gate, Loader load);

    bool isAvailable() const override;
    void fetchNowPlaying(Completion completion) override;
    void sendMediaCommand(qint64 command) override;

    bool isLoaded() const { return library_ != nullptr; }

private:
    explicit GatedNowPlaying(Loader load);
    NowPlayingLibrary& library() const;

    Loader load_;
    mutable std::shared_ptr<NowPlayingLibrary> library_;
    mutable std::vector<Completion> waiting_;
};

} // namespace platform::linux_
