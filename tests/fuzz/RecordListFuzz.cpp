// The stored shelf and to-do lists come back from a settings file anyone can edit.
#include "store/VelkRecords.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // What decodes writes back as the same list.
    if (const auto files = VelkFile::decodeList(json)) {
        const auto again = VelkFile::decodeList(VelkFile::encodeList(*files));
        if (!again || *again != *files)
            std::abort();
    }
    if (const auto tasks = VelkTask::decodeList(json)) {
        const auto again = VelkTask::decodeList(VelkTask::encodeList(*tasks));
        if (!again || again->size() != tasks->size())
            std::abort();
        for (qsizetype i = 0; i < tasks->size(); ++i) {
            const VelkTask& a = tasks->at(i);
            const VelkTask& b = again->at(i);
            if (a.id != b.id || a.title != b.title || a.done != b.done)
                std::abort();
        }
    }
    return 0;
}
