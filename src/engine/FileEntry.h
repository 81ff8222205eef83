// A card file in the card-job worker's list: the 32-byte directory entry
// with some of its bytes replaced by values from the file's first sector
//
//   0 'P'   1..10 zero   11 resolution code   12 directory index
//   13 frame rate   14..19 start time (card time)   20..21 cluster high
//   22 lock flags   23 empty flag   24..25 group key   26..27 cluster low
//   28..31 frame count
#pragma once

#include <cstdint>

#include "card/RecorderEntry.h"

class FileEntry : public RecorderEntry {
public:
    static constexpr uint64_t kClusterBytes = 32768;

    FileEntry() = default;
    explicit FileEntry(const uint8_t* record) : RecorderEntry(record) {}

    // Position of the entry in the directory, skipped entries counted.
    uint8_t DirectoryIndex() const { return Sequence(); }
    // The 16-bit group key of bytes 24..25.
    uint16_t GroupKey() const { return Group(); }
    // First byte of the file on the card for the data start D.
    uint64_t Address(uint64_t dataStart) const
    {
        return dataStart + (static_cast<uint64_t>(FirstCluster()) - 2) * kClusterBytes;
    }

    // The worker's resolution codes (1440 x 240 field recordings are 0 here).
    static uint8_t ResolutionOf(uint32_t width, uint32_t height)
    {
        if (width == 1280 && height == 720) return 1;
        if (width == 640 && height == 480) return 2;
        if (width == 720 && height == 480) return 3;
        if (width == 720 && height == 576) return 4;
        if (width == 1280 && height == 480) return 5;
        if (width == 640 && (height == 390 || height == 360)) return 6;
        return 0;
    }
};
