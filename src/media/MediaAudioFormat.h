// Audio format of an open recording, as the reader reports it.
#pragma once

#include <cstdint>

// Audio format codes. The reader also gives code 1 to 4-bit IMA ADPCM and
// code 3 to 8-bit IMA ADPCM (see AVIDec).
constexpr uint32_t MEDIA_AUDIO_NONE = 0;  // no usable audio
constexpr uint32_t MEDIA_AUDIO_8BIT_MONO = 1;
constexpr uint32_t MEDIA_AUDIO_8BIT_STEREO = 2;
constexpr uint32_t MEDIA_AUDIO_16BIT_MONO = 3;
constexpr uint32_t MEDIA_AUDIO_16BIT_STEREO = 4;

struct MediaAudioFormat {
    uint32_t format = MEDIA_AUDIO_NONE;  // MEDIA_AUDIO_*
    uint32_t sampleRate = 0;             // Hz
};

// Channels and bits per sample of an audio code (0 and 0 for unknown codes).
inline uint32_t MediaAudioChannels(uint32_t format)
{
    return (format == MEDIA_AUDIO_8BIT_STEREO || format == MEDIA_AUDIO_16BIT_STEREO) ? 2u
           : (format == MEDIA_AUDIO_8BIT_MONO || format == MEDIA_AUDIO_16BIT_MONO)   ? 1u
                                                                                     : 0u;
}

inline uint32_t MediaAudioBits(uint32_t format)
{
    return (format == MEDIA_AUDIO_8BIT_MONO || format == MEDIA_AUDIO_8BIT_STEREO)     ? 8u
           : (format == MEDIA_AUDIO_16BIT_MONO || format == MEDIA_AUDIO_16BIT_STEREO) ? 16u
                                                                                      : 0u;
}
