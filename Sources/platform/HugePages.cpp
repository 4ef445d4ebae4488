/*
 * On Linux, advises the kernel to back large buffers with transparent huge pages; elsewhere it
 * does nothing.
 */
#include "platform/HugePages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

void preferHugePages(void* buffer, qsizetype size)
{
#if defined(__linux__)
    // 2 MiB huge pages; buffers under 8 MiB are left alone.
    constexpr quintptr kHugePage = quintptr(2) << 20;
    if (size < qsizetype(4 * kHugePage))
        return;
    // Begin rounds up and end rounds down to a 2 MiB boundary, so only whole huge pages inside the
    // buffer are advised: a buffer at 0x100000 of 8 MiB gives 0x200000 to 0x800000, 6 MiB.
    const quintptr begin = (quintptr(buffer) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(buffer) + quintptr(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // failure changes nothing
#else
    Q_UNUSED(buffer);
    Q_UNUSED(size);
#endif
}

} // namespace platform
