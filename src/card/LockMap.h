// The lock map at D + 8192: 256 byte pairs, pair k for the k-th recording
// entry that the card volume keeps: byte 2k the group byte (kept, not
// interpreted), byte 2k + 1 the lock flags (0x02 and 0x08 mark a locked
// recording).
#pragma once

#include <cstdint>
#include <cstring>

#include "card/RecorderEntry.h"

class LockMap {
public:
    static constexpr uint32_t kSize = 512;
    static constexpr uint32_t kPairs = 256;

    LockMap() { std::memset(bytes, 0, sizeof bytes); }
    explicit LockMap(const uint8_t* map) { std::memcpy(bytes, map, sizeof bytes); }

    uint8_t GroupByte(uint32_t k) const { return k < kPairs ? bytes[2 * k] : 0; }
    uint8_t LockFlags(uint32_t k) const { return k < kPairs ? bytes[2 * k + 1] : 0; }
    bool IsLocked(uint32_t k) const { return RecorderEntry::IsLockedFlags(LockFlags(k)); }

    void SetGroupByte(uint32_t k, uint8_t v)
    {
        if (k < kPairs) bytes[2 * k] = v;
    }
    void SetLockFlags(uint32_t k, uint8_t v)
    {
        if (k < kPairs) bytes[2 * k + 1] = v;
    }

    uint8_t bytes[kSize];
};
