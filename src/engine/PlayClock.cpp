/*
 * Converts between media time and clock time and derives the skips and limits of playback from the
 * speed. A factor is clock time per media time, so 5.0 is the slowest speed and 0.2 the fastest.
 * The functions keep no state: the play loop and the reader pass in their own figures.
 */
#include "engine/PlayClock.h"

#include <algorithm>

namespace {

constexpr double kFactors[PlayClock::kSpeedCount] = {5.0, 4.0, 3.0, 2.0, 1.0, 0.5, 0.33, 0.25, 0.2};
constexpr int kSpeedValues[PlayClock::kSpeedCount] = {9, 8, 7, 6, 1, 2, 3, 4, 5};

}  // namespace

int PlayClock::ClampSpeed(int index) { return std::clamp(index, 0, kSpeedCount - 1); }

double PlayClock::Factor(int index) { return kFactors[ClampSpeed(index)]; }

int PlayClock::SpeedValue(int index) { return kSpeedValues[ClampSpeed(index)]; }

int PlayClock::RingK(int index)
{
    index = ClampSpeed(index);
    return index > 3 ? index - 3 : 1;
}

int PlayClock::LateCap(int index) { return 1 - static_cast<int>(-1.0 / Factor(index)); }

// Factor 0.25 gives -1 + 4 = 3 extra frames, so one in four is read; normal speed gives 0.
int PlayClock::ExtraSkip(int index) { return std::max(0, -1 - static_cast<int>(-1.0 / Factor(index))); }

int PlayClock::EffectiveFps(int fps, int index)
{
    const int eff = static_cast<int>(std::max(fps, 1) / Factor(index));
    return std::max(eff, 1);
}

int64_t PlayClock::DueNs(uint64_t mediaTimeNs, double factor)
{
    return static_cast<int64_t>(static_cast<double>(mediaTimeNs) * factor);
}

uint64_t PlayClock::MediaReachedNs(int64_t elapsedNs, double factor)
{
    // The inverse of DueNs: 5 s elapsed at factor 0.5 is 10 s of media.
    if (elapsedNs <= 0 || factor <= 0.0) return 0;
    return static_cast<uint64_t>(static_cast<double>(elapsedNs) / factor);
}

int64_t PlayClock::WaitNs(uint64_t mediaTimeNs, double factor, int64_t elapsedNs)
{
    return DueNs(mediaTimeNs, factor) - elapsedNs;
}

int PlayClock::LateSkip(int64_t waitNs, uint64_t durationNs, double factor)
{
    if (waitNs >= 0) return 0;
    int64_t step = static_cast<int64_t>(static_cast<double>(durationNs) * factor);
    if (step < 1) step = 1;
    // Less than one whole step late counts as 0. With 40 ms frames at factor 0.5 a step is 20 ms,
    // so 100 ms late gives 5.
    const int64_t skip = -(waitNs / step);
    return static_cast<int>(std::min<int64_t>(skip, 1 << 30));
}

unsigned PlayClock::PresentSleepMs(int64_t waitNs)
{
    const int64_t waitMs = waitNs / 1000000;
    return waitMs > 1 ? static_cast<unsigned>(std::min<int64_t>(waitMs / 2, 1 << 30)) : 0u;
}

bool PlayClock::AudioHeldBack(int64_t aheadNs, double factor)
{
    // The limit is 2.5 s of sound, scaled to clock time: 1.25 s at factor 0.5.
    return static_cast<double>(aheadNs) >= 2500000000.0 * factor;
}

int64_t PlayClock::AudioDelayMs(int64_t aheadNs, double factor)
{
    int64_t div = static_cast<int64_t>(factor * 1000000.0);
    if (div < 1) div = 1;
    return aheadNs / div;
}

PlayClock::ReaderSkip PlayClock::ReaderSkipRule(int historySum, int historyCount, int ringCount, int fps, int fpsEff)
{
    ReaderSkip r;
    fps = std::max(fps, 1);
    fpsEff = std::max(fpsEff, 1);
    int n = historySum / std::max(historyCount, 1);
    const int q = ringCount / fpsEff;
    // With under 8 seconds in the ring the rate is lowered, by more the emptier it is; the floor
    // of 10 also keeps the division below from zero. At 25 fps, mean 25 and 2 seconds buffered, n
    // = 17, so everyN = 25 / 8 = 3. With n = 10, perRead = 25 / 10 + 1 = 3.
    if (q < 8) n = n + q - 10;
    if (n <= 10) n = 10;
    r.meanRate = n;
    if (n < fps / 2)
        r.perRead = fps / n + 1;
    else if (n < fps)
        r.everyN = fps / (fps - n);
    return r;
}
