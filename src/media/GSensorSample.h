// One G-sensor sample: 8 bytes on file (u16 frame index, i16 x, y, z).
#pragma once

#include <cstdint>

#include "common/LittleEndian.h"

struct GSensorSample {
    static constexpr uint32_t kFileSize = 8;

    uint16_t frameIndex = 0;  // video frame of the recording at which it was taken
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;

    static GSensorSample FromBytes(const uint8_t* in)
    {
        GSensorSample s;
        s.frameIndex = LittleEndian::U16(in);
        s.x = int16_t(LittleEndian::U16(in + 2));
        s.y = int16_t(LittleEndian::U16(in + 4));
        s.z = int16_t(LittleEndian::U16(in + 6));
        return s;
    }

    void ToBytes(uint8_t out[kFileSize]) const
    {
        LittleEndian::PutU16(out, frameIndex);
        LittleEndian::PutU16(out + 2, uint16_t(x));
        LittleEndian::PutU16(out + 4, uint16_t(y));
        LittleEndian::PutU16(out + 6, uint16_t(z));
    }
};
