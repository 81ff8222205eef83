// A chunk of the movie data in file order (ReadNextChunk): id, size, data.
#pragma once

#include <cstdint>

struct MediaChunk {
    uint32_t id = 0;          // four-character code as stored ("00db", "00dc", "01wb")
    uint32_t size = 0;        // bytes of data held
    uint8_t* data = nullptr;  // owned by the reader that made the chunk
    uint32_t capacity = 0;    // bytes the data buffer holds
};
