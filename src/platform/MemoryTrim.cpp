#include "platform/MemoryTrim.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace platform {

namespace {

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
constexpr int kMapAbove = 32 * 1024 * 1024;
constexpr int kReturnAbove = 128 * 1024 * 1024;
constexpr size_t kReserve = 256u * 1024 * 1024;
constexpr uintptr_t kLargePage = 2 * 1024 * 1024;

// A large report fills a hundred megabytes or more of new memory. In pages of 4 KB the system
// maps them one fault at a time, tens of thousands of faults that cost as much as the zeroing;
// in large pages of 2 MB it takes a few dozen. The heap grows by kReserve at a time (address
// space only, until used), and the reserve just added is marked for large pages.
void reserveLargePages() {
    mallopt(M_TOP_PAD, int(kReserve));
    // Just below the size the heap would map on its own: it has to grow the heap for it, by the
    // block and the reserve; freeing it leaves the reserve at the top of the heap.
    void* volatile block = malloc(kMapAbove - 64 * 1024);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    free(block);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    // Where the block did not come from the top of the heap (a replaced allocator), leave it.
    if (start == 0 || start >= end || end - start > kReserve + 2 * uintptr_t(kMapAbove)) return;
    const uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = end & ~(kLargePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
#endif

}  // namespace

void trimProcessMemory() {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    malloc_trim(0);
    reserveLargePages();
#endif
}

void keepLargeBlocksForReuse() {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kReturnAbove);
    reserveLargePages();
#endif
}

}  // namespace platform
