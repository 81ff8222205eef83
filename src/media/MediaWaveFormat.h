// The 16-byte wave format of an AVI audio stream ("strf"), as stored.
#pragma once

#include <cstdint>

constexpr uint16_t WAVE_FORMAT_PCM_TAG = 1;
constexpr uint16_t WAVE_FORMAT_IMA_ADPCM_TAG = 17;

struct MediaWaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};
