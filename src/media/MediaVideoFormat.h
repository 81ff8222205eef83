// Video format of an open recording, as the reader reports it.
#pragma once

#include <cstdint>

// Video format codes.
constexpr uint32_t MEDIA_VIDEO_UNKNOWN = 0;
constexpr uint32_t MEDIA_VIDEO_RGB15 = 3;   // uncompressed RGB, 15 bits per pixel (16 stored)
constexpr uint32_t MEDIA_VIDEO_RGB24 = 7;   // uncompressed RGB, 24 bits per pixel
constexpr uint32_t MEDIA_VIDEO_MJPEG = 16;  // "MJPG"
constexpr uint32_t MEDIA_VIDEO_H264 = 19;   // "H264"

struct MediaVideoFormat {
    uint32_t format = MEDIA_VIDEO_UNKNOWN;  // MEDIA_VIDEO_*
    uint32_t width = 0;                     // pixels
    uint32_t height = 0;                    // pixels
    uint32_t bytesPerRow = 0;               // 0 for the compressed codes
};

// Bits per pixel of a raw video code (16 for RGB15, 24 for RGB24), 0 otherwise.
inline uint32_t MediaVideoBitsPerPixel(uint32_t format)
{
    return format == MEDIA_VIDEO_RGB15 ? 16u : format == MEDIA_VIDEO_RGB24 ? 24u : 0u;
}

// True for the codes whose frames are stored as compressed data (17 is
// taken as compressed as well).
inline bool MediaVideoIsCompressed(uint32_t format)
{
    return format == MEDIA_VIDEO_MJPEG || format == 17 || format == MEDIA_VIDEO_H264;
}
