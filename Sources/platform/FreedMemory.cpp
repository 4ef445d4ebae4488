/*
 * Returns freed heap pages with glibc's malloc_trim, elsewhere nothing, and folds deferred asks
 * into one main-thread call.
 */
#include "platform/FreedMemory.h"

#include "platform/MainQueue.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedMemoryLater()
{
    static std::atomic<bool> asked{false};
    // True already means a call is pending.
    if (asked.exchange(true))
        return;
    postToMain([] {
        asked = false;
        releaseFreedMemory();
    });
}

} // namespace platform
