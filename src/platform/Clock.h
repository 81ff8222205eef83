// Monotonic tick clock and sleeps (64-bit: no wrap).
#pragma once

#include <cstdint>

namespace velkor {

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC).
uint64_t TickCountMs();
// Nanoseconds since the same start.
uint64_t TickCountNs();
void SleepMs(unsigned ms);

// Tests may replace the millisecond source (nullptr restores the real clock).
using TickSource = uint64_t (*)();
TickSource SetTickSource(TickSource source);

}  // namespace velkor
