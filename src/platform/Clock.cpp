/*
 * Serves millisecond and nanosecond ticks from CLOCK_MONOTONIC until a replacement source is
 * installed. Both tick functions load the atomic pointer at each call, so a swap holds from the
 * next reading on.
 */
#include "platform/Clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace velkor {

namespace {
std::atomic<TickSource> g_source{nullptr};

uint64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
}  // namespace

uint64_t TickCountMs()
{
    if (TickSource s = g_source.load()) return s();
    return MonotonicNs() / 1000000ull;
}

uint64_t TickCountNs()
{
    // The replacement counts milliseconds: 5 becomes 5000000.
    if (TickSource s = g_source.load()) return s() * 1000000ull;
    return MonotonicNs();
}

void SleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TickSource SetTickSource(TickSource source) { return g_source.exchange(source); }

}  // namespace velkor
