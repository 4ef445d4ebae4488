// The update feed arrives from the network.
#include "platform/linux/updates/UpdateFeed.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Every item of an accepted feed must have a URL, a signature and a version text that parses;
    // the newest is then picked from them.
    if (const auto items = platform::linux_::parseUpdateFeed(xml)) {
        for (const auto& item : *items)
            if (item.url.isEmpty() || item.signature.isEmpty() ||
                !platform::linux_::UpdateVersion::parse(item.versionText))
                std::abort();
        (void)platform::linux_::newestUpdateItem(*items);
    }
    return 0;
}
