/*
 * Checks that after platform::keepLargeBlocksForReuse, filling fresh heap memory takes few minor
 * page faults, meaning it is backed by large pages, and that this still holds after
 * platform::trimProcessMemory. Fault counts come from getrusage taken before and after writing
 * every byte of 96 MB held in 64 KB malloc blocks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MemoryTrim.h"

namespace {

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

bool systemOffersLargePages() {
    QFile setting("/sys/kernel/mm/transparent_hugepage/enabled");
    // The setting shows the active mode in brackets; only "[never]" rules large pages out, so
    // "always" or "madvise" let the test run.
    return setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
}

// Faults taken while filling `megabytes` of new heap memory in blocks the heap hands out itself.
long faultsToFill(int megabytes) {
    constexpr size_t kBlock = 64 * 1024;
    std::vector<char*> blocks;
    const long before = minorFaults();
    for (size_t filled = 0; filled < size_t(megabytes) * 1024 * 1024; filled += kBlock) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    const long faults = minorFaults() - before;
    for (char* block : blocks) std::free(block);
    return faults;
}

}  // namespace

TEST(LargePagesTest, NewHeapMemoryComesInLargePagesAlsoAfterATrim) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps its own heap";
#endif
    if (!systemOffersLargePages()) GTEST_SKIP() << "this system maps no large pages";
    platform::keepLargeBlocksForReuse();
    constexpr int kMegabytes = 96;
    // 96 MB is 24576 pages of 4 KB, so the limit of one eighth is 3072 faults, while small pages
    // would take about 24576.
    const long smallPages = kMegabytes * 256;  // one fault per 4 KB page
    EXPECT_LT(faultsToFill(kMegabytes), smallPages / 8);
    platform::trimProcessMemory();
    EXPECT_LT(faultsToFill(kMegabytes), smallPages / 8);
}
