/*
 * Checks that the nanosecond tick time is the millisecond tick source scaled up in 64 bits, using
 * two fake sources and then the real clock.
 */
#include <gtest/gtest.h>

#include "common/TickTime.h"
#include "platform/Clock.h"

namespace {

uint64_t At1500() { return 1500; }
uint64_t AfterWrap() { return (1ull << 32) + 10; }  // 49.7 days and 10 ms

TEST(TickTimeTest, NanosecondsAreTickMillisecondsTimesAMillion)
{
    velkor::TickSource previous = velkor::SetTickSource(At1500);
    EXPECT_EQ(GetTickTimeNs(), 1500000000ull);
    velkor::SetTickSource(AfterWrap);
    EXPECT_EQ(GetTickTimeNs(), ((1ull << 32) + 10) * 1000000ull);  // no 32-bit wrap
    // The source stays set after the test ends, so the earlier one goes back for later tests.
    velkor::SetTickSource(previous);
}

TEST(TickTimeTest, RealClockNeverGoesBack)
{
    uint64_t last = GetTickTimeNs();
    for (int i = 0; i < 1000; ++i) {
        uint64_t now = GetTickTimeNs();
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_EQ(GetTickTimeNs() % 1000000ull, 0u);
}

}  // namespace
