#pragma once

#include "platform/NowPlayingLibrary.h"

#include <deque>
#include <vector>

// A now-playing library the test answers by hand: queries wait in `pending` until
// answer() hands them a dictionary (or none), commands are recorded.
class FakeNowPlaying final : public platform::NowPlayingLibrary {
public:
    bool isAvailable() const override { return available; }
    void fetchNowPlaying(Completion completion) override
    {
        ++fetches;
        pending.push_back(std::move(completion));
    }
    void sendMediaCommand(qint64 command) override { commands.push_back(command); }

    // Answers the oldest outstanding query; false when none is outstanding.
    bool answer(std::optional<QVariantMap> info)
    {
        if (pending.empty())
            return false;
        Completion completion = std::move(pending.front());
        pending.pop_front();
        completion(std::move(info));
        return true;
    }

    bool available = true;
    int fetches = 0;
    std::deque<Completion> pending;
    std::vector<qint64> commands;
};
