/*
 * Advises huge pages for the 2 MiB-aligned middle of buffers of at least 8 MiB.
 */
#include "platform/linux/HugePages.h"

#include <sys/mman.h>

namespace platform::linux_ {

void preferHugePages(void* buffer, qsizetype size)
{
    constexpr quintptr kHugePage = quintptr(2) << 20;
    if (size < qsizetype(4 * kHugePage))
        return;
    // Begin rounds up and end rounds down: 9 MiB at 0x100000 advises 0x200000 to 0xA00000.
    const quintptr begin = (quintptr(buffer) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(buffer) + quintptr(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // failure changes nothing
}

} // namespace platform::linux_
