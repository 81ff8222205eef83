// The G-sensor header: byte size of the samples and the calibration bytes.
// On file (the "gsrh" chunk) it is 7 bytes: u32 size, then x, y, z.
#pragma once

#include <cstdint>

#include "common/LittleEndian.h"

struct GSensorHeader {
    static constexpr uint32_t kFileSize = 7;

    uint32_t size = 0;  // byte size of the sample data
    uint8_t x = 0;      // calibration, 0..255
    uint8_t y = 0;
    uint8_t z = 0;

    void ToBytes(uint8_t out[kFileSize]) const
    {
        LittleEndian::PutU32(out, size);
        out[4] = x;
        out[5] = y;
        out[6] = z;
    }

    // Fills from up to 7 stored bytes; bytes not given stay 0.
    static GSensorHeader FromBytes(const uint8_t* in, uint32_t count)
    {
        uint8_t b[kFileSize] = {};
        for (uint32_t i = 0; i < count && i < kFileSize; ++i) b[i] = in[i];
        GSensorHeader h;
        h.size = LittleEndian::U32(b);
        h.x = b[4];
        h.y = b[5];
        h.z = b[6];
        return h;
    }
};
