// The codec record given to a writer: handler and compression codes of the
// video stream and the bytes per pixel of its pictures.
#pragma once

#include <cstdint>

struct MediaCodecInfo {
    uint32_t handler = 0;        // four-character code as stored, e.g. "MJPG"
    uint32_t compression = 0;    // four-character code as stored
    uint32_t bytesPerPixel = 0;  // 3 for the saved recordings
};
