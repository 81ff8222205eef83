/*
 * Cuts the stored bytes into samples and scales each axis with its own calibration byte.
 */
#include "engine/GSensorTrack.h"

#include <algorithm>
#include <cmath>

int16_t GSensorTrack::ScaleValue(int16_t value, uint8_t calibration)
{
    const double scaled = std::trunc((1 + 0.05 * calibration) * value);
    // Calibration 20 doubles a value: 300 becomes 600, while 600 becomes 1200 and is cut to 1024.
    // Clamping comes before the cast because large products do not fit 16 bits.
    const double clamped = std::clamp(scaled, double(-kLimit), double(kLimit));
    return static_cast<int16_t>(clamped);
}

GSensorSampleArray GSensorTrack::Scale(const uint8_t* data, uint32_t size, const GSensorHeader& header)
{
    GSensorSampleArray out;
    if (!data) return out;
    // Bytes after the last whole sample are ignored.
    const uint32_t n = size / GSensorSample::kFileSize;
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        GSensorSample s = GSensorSample::FromBytes(data + i * GSensorSample::kFileSize);
        s.x = ScaleValue(s.x, header.x);
        s.y = ScaleValue(s.y, header.y);
        s.z = ScaleValue(s.z, header.z);
        out.push_back(s);
    }
    return out;
}
