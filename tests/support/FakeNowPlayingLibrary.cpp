// A now-playing library for the bridge's tests, built in variants that export both
// entry points, only one, or none (FAKE_NP_QUERY, FAKE_NP_COMMAND). Its control
// functions let the test choose how it answers and see what reached it.

#include "platform/linux/NowPlayingAbi.h"

#include <atomic>
#include <cstring>
#include <thread>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::atomic<int> answerMode{0}; // 0: answer inside the call, 1: answer NULL, 2: answer from another thread
std::atomic<long long> lastCommand{-1};

[[maybe_unused]] void answer(void* context, VelkNowPlayingHandler handler)
{
    char title[] = "Original";
    const char artwork[] = {'\x89', 'P', 'N', 'G'};
    const VelkNowPlayingEntry entries[] = {
        {"kMRMediaRemoteNowPlayingInfoTitle", VelkNowPlayingText, 0, title, std::strlen(title)},
        {"kMRMediaRemoteNowPlayingInfoPlaybackRate", VelkNowPlayingNumber, 1.0, nullptr, 0},
        {"kMRMediaRemoteNowPlayingInfoArtworkData", VelkNowPlayingData, 0, artwork, sizeof artwork},
        {nullptr, VelkNowPlayingText, 0, title, 1},
        {"UnknownKind", 77, 0, nullptr, 0},
    };
    const VelkNowPlayingInfo info{entries, sizeof entries / sizeof entries[0]};
    handler(context, &info);
    // The storage is the library's own and is reused once the handler returns.
    std::memset(title, 'X', std::strlen(title));
}
} // namespace

FAKE_EXPORT void fake_np_set_answer_mode(int mode) { answerMode = mode; }
FAKE_EXPORT long long fake_np_last_command() { return lastCommand; }

#ifdef FAKE_NP_QUERY
FAKE_EXPORT void MRMediaRemoteGetNowPlayingInfo(void* context, VelkNowPlayingHandler handler)
{
    switch (answerMode.load()) {
    case 1: handler(context, nullptr); break;
    case 2: std::thread([context, handler] { answer(context, handler); }).detach(); break;
    default: answer(context, handler);
    }
}
#endif

#ifdef FAKE_NP_COMMAND
FAKE_EXPORT int MRMediaRemoteSendCommand(uint32_t command, const void*)
{
    lastCommand = command;
    return 1;
}
#endif
