/*
 * Puts off loading the now-playing library until the start gate opens or a caller needs an answer.
 * The gate callback holds only a weak pointer, so an instance dropped before the opening is
 * neither kept alive nor loaded. library() loads once, uses NoLibrary when there is no loader or
 * it returns null, and then replays the queued fetches in the order they came.
 */
#include "platform/linux/GatedNowPlaying.h"

#include "platform/MainQueue.h"
#include "platform/linux/StartGate.h"

#include <utility>

namespace platform::linux_ {

namespace {

// What a loader that gives nothing leaves: no library, no answers.
class NoLibrary final : public NowPlayingLibrary {
public:
    bool isAvailable() const override { return false; }
    void fetchNowPlaying(Completion completion) override
    {
        // Answers with no result by way of the main queue, not inside the call.
        postToMain([completion = std::move(completion)] { completion(std::nullopt); });
    }
    void sendMediaCommand(qint64) override {}
};

} // namespace

std::shared_ptr<GatedNowPlaying> GatedNowPlaying::create(StartGate& gate, Loader load)
{
    std::shared_ptr<GatedNowPlaying> gated(new GatedNowPlaying(std::move(load)));
    gate.hold([weak = std::weak_ptr<GatedNowPlaying>(gated)] {
        if (const auto self = weak.lock())
            self->library();
    });
    return gated;
}

GatedNowPlaying::GatedNowPlaying(Loader load) : load_(std::move(load)) {}

NowPlayingLibrary& GatedNowPlaying::library() const
{
    if (!library_) {
        library_ = load_ ? load_() : nullptr;
        if (!library_)
            library_ = std::make_shared<NoLibrary>();
        for (Completion& completion : std::exchange(waiting_, {}))
            library_->fetchNowPlaying(std::move(completion));
    }
    return *library_;
}

bool GatedNowPlaying::isAvailable() const { return library().isAvailable(); }

void GatedNowPlaying::fetchNowPlaying(Completion completion)
{
    // Before loading, a fetch only waits: it never triggers the load itself.
    if (library_)
        library_->fetchNowPlaying(std::move(completion));
    else
        waiting_.push_back(std::move(completion));
}

void GatedNowPlaying::sendMediaCommand(qint64 command) { library().sendMediaCommand(command); }

} // namespace platform::linux_
