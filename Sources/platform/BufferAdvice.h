#pragma once

#include <QtGlobal>

namespace platform {

// Advice on a large buffer about to be filled for the first time (huge pages on Linux,
// where a page fault per 4 KiB costs more than the copy). Only advice: null or a no-op
// where the system has none.
using BufferAdvice = void (*)(void* buffer, qsizetype size);

} // namespace platform
