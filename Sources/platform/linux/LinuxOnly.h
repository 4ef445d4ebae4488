#pragma once

// The Linux implementations are reached from the Linux library itself, from the
// executable's composition of the system services and from tests: the targets that
// link velk_platform, which hands them VELK_PLATFORM_LINUX. The store and the views
// work on the interfaces in platform/ alone, so one of them that includes a header of
// this folder stops here.
#ifndef VELK_PLATFORM_LINUX
#error "platform/linux is for the Linux layer, the executable's composition and tests; use the interfaces in platform/"
#endif
