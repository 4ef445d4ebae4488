/*
 * Runs fontconfig's initialisation on a new thread; joining the thread waits for it.
 */
#include "platform/linux/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace platform::linux_ {

std::jthread readFontConfiguration()
{
    return std::jthread([] { FcInit(); });
}

} // namespace platform::linux_
