// The card image that Format Card writes at sector 0: the start of a FAT16
// first volume (boot sector, two FATs, root directory with the volume label),
// 96 sectors. TotSec32 holds 245760; the format patches a copy.
#pragma once

#include <cstdint>
#include <vector>

class CardImage {
public:
    static constexpr uint32_t kSize = 49152;
    static constexpr uint32_t kTotSec32 = 245760;
    static std::vector<uint8_t> Build();
};
