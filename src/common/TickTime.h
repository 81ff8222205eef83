// The play clock: the tick count in milliseconds times 1,000,000.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

inline uint64_t GetTickTimeNs() { return velkor::TickCountMs() * 1000000ull; }
