#include <gtest/gtest.h>

#include "data/Store.h"

// A statement that finds the file locked naps before it looks again: the naps grow with every look
// up to a cap, and each is random within its step, so many waiting workstations neither hammer the
// file nor look all at once.
TEST(LockWaitTest, NapsGrowUpToACapAndAreRandomWithinTheirStep) {
    const struct {
        int look;
        int ceilingUs;
    } steps[] = {{0, 500},    {1, 1000},   {2, 2000},   {3, 4000},    {4, 8000},
                 {5, 16000},  {6, 32000},  {7, 50000},  {20, 50000},  {1000, 50000}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.look);
        EXPECT_EQ(TStore::LockNapCeilingUs(step.look), step.ceilingUs);
        int shortest = step.ceilingUs, longest = 0;
        for (int i = 0; i < 400; ++i) {
            const int nap = TStore::LockNapUs(step.look);
            shortest = std::min(shortest, nap);
            longest = std::max(longest, nap);
        }
        EXPECT_GE(shortest, step.ceilingUs / 2);
        EXPECT_LE(longest, step.ceilingUs);
        EXPECT_LT(shortest, longest) << "the naps are not random";
    }
}
