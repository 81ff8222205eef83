#include <gtest/gtest.h>

#include "engine/PlayClock.h"

namespace {

TEST(PlayClockTest, SpeedTable)
{
    struct Row {
        double factor;
        int value, k, cap, extra, fps30;
    };
    const Row rows[9] = {
        {5.0, 9, 1, 1, 0, 6},   {4.0, 8, 1, 1, 0, 7},    {3.0, 7, 1, 1, 0, 10},
        {2.0, 6, 1, 1, 0, 15},  {1.0, 1, 1, 2, 0, 30},   {0.5, 2, 2, 3, 1, 60},
        {0.33, 3, 3, 4, 2, 90}, {0.25, 4, 4, 5, 3, 120}, {0.2, 5, 5, 6, 4, 150},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(PlayClock::Factor(i), rows[i].factor);
        EXPECT_EQ(PlayClock::SpeedValue(i), rows[i].value);
        EXPECT_EQ(PlayClock::RingK(i), rows[i].k);
        EXPECT_EQ(PlayClock::LateCap(i), rows[i].cap);
        EXPECT_EQ(PlayClock::ExtraSkip(i), rows[i].extra);
        EXPECT_EQ(PlayClock::EffectiveFps(30, i), rows[i].fps30);
    }
}

TEST(PlayClockTest, LowFrameRatesNeverGiveZero)
{
    // A 1 fps time-lapse at a fifth of the speed, and a file claiming 0 fps.
    EXPECT_EQ(PlayClock::EffectiveFps(1, 0), 1);
    EXPECT_EQ(PlayClock::EffectiveFps(0, 4), 1);
    EXPECT_EQ(PlayClock::EffectiveFps(0, 8), 5);
    // A 0-length frame duration does not divide by zero.
    EXPECT_GE(PlayClock::LateSkip(-5000000, 0, 1.0), 1);
    const PlayClock::ReaderSkip r = PlayClock::ReaderSkipRule(0, 20, 0, 0, 0);
    EXPECT_EQ(r.meanRate, 10);
}

TEST(PlayClockTest, PresentingAfterHalfTheWait)
{
    const uint64_t t = 1000000000;  // frame at 1 s
    struct Case {
        int64_t elapsedMs;
        unsigned sleepMs;
    };
    for (const Case c : {Case{970, 15}, Case{999, 0}, Case{1000, 0}, Case{1001, 0}, Case{1500, 0}}) {
        const int64_t wait = PlayClock::WaitNs(t, 1.0, c.elapsedMs * 1000000);
        EXPECT_EQ(PlayClock::PresentSleepMs(wait), c.sleepMs) << c.elapsedMs;
    }
}

TEST(PlayClockTest, LateSkipAndCap)
{
    const uint64_t d = 33333333;  // 30 fps
    const double f8 = PlayClock::Factor(8);
    const int64_t step = static_cast<int64_t>(d * f8);
    // Three frame durations x factor late at index 8: drop 3; six or more: 6.
    EXPECT_EQ(std::min(PlayClock::LateSkip(-3 * step, d, f8), PlayClock::LateCap(8)), 3);
    EXPECT_EQ(std::min(PlayClock::LateSkip(-9 * step, d, f8), PlayClock::LateCap(8)), 6);
    EXPECT_EQ(PlayClock::LateSkip(-step / 2, d, 1.0), 0) << "less than one frame late";
    EXPECT_EQ(PlayClock::LateSkip(1000, d, 1.0), 0);
}

TEST(PlayClockTest, AudioHoldAndDelay)
{
    for (int i = 0; i < 9; ++i) {
        const double f = PlayClock::Factor(i);
        const int64_t limit = static_cast<int64_t>(2500000000.0 * f);
        EXPECT_TRUE(PlayClock::AudioHeldBack(limit, f)) << i;
        EXPECT_FALSE(PlayClock::AudioHeldBack(limit - 1000000, f)) << i;
    }
    // Latency 900 ms with a chunk 500 ms ahead: drift 400.
    EXPECT_EQ(900 - PlayClock::AudioDelayMs(500000000, 1.0), 400);
    EXPECT_EQ(PlayClock::AudioDelayMs(500000000, 0.5), 1000);
}

TEST(PlayClockTest, ReaderSkipRule)
{
    struct Case {
        int mean, ring, fps, fpsEff;
        int perRead, everyN;
    };
    const Case cases[] = {
        {30, 300, 30, 30, 0, 0},  // keeps up
        {20, 300, 30, 30, 0, 3},  // 30 / (30 - 20)
        {12, 300, 30, 30, 3, 0},  // 30 / 12 + 1
        {30, 100, 30, 30, 0, 4},  // a ring of 3 s lowers N by 7: 30 / (30 - 23)
    };
    for (size_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        const PlayClock::ReaderSkip r = PlayClock::ReaderSkipRule(c.mean * 20, 20, c.ring, c.fps, c.fpsEff);
        EXPECT_EQ(r.perRead, c.perRead) << i;
        EXPECT_EQ(r.everyN, c.everyN) << i;
    }
    // An empty ring lowers N by 10: 30 -> 20 -> every third frame skipped.
    const PlayClock::ReaderSkip r = PlayClock::ReaderSkipRule(30 * 20, 20, 0, 30, 30);
    EXPECT_EQ(r.meanRate, 20);
    EXPECT_EQ(r.everyN, 3);
    // N never falls below 10.
    EXPECT_EQ(PlayClock::ReaderSkipRule(0, 20, 0, 150, 150).meanRate, 10);
    EXPECT_EQ(PlayClock::ReaderSkipRule(0, 20, 0, 150, 150).perRead, 16);
}

}  // namespace
