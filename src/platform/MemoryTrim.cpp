#include "platform/MemoryTrim.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void trimProcessMemory() {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepLargeBlocksForReuse() {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    constexpr int kMapAbove = 32 * 1024 * 1024;
    constexpr int kReturnAbove = 128 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kReturnAbove);
#endif
}

}  // namespace platform
