// The G-sensor samples of a recording scaled for the graph: each axis value
// v becomes trunc((1 + 0.05 c) v) with the axis's calibration byte c,
// clamped to -1024..1024 before it is stored in 16 bits.
//
// WM_GSENSOR_HEADER carries a heap GSensorHeader and WM_GSENSOR_DATA a heap
// GSensorSampleArray; the receiver owns and deletes each.
#pragma once

#include <cstdint>
#include <vector>

#include "media/GSensorHeader.h"
#include "media/GSensorSample.h"

using GSensorSampleArray = std::vector<GSensorSample>;

class GSensorTrack {
public:
    static constexpr int kLimit = 1024;

    static int16_t ScaleValue(int16_t value, uint8_t calibration);
    // Scales size / 8 stored samples with the header's calibration bytes.
    static GSensorSampleArray Scale(const uint8_t* data, uint32_t size, const GSensorHeader& header);
};
