// One audio chunk (one second of sound) handed out by a reader.
#pragma once

#include <cstdint>

#include "media/MediaAudioFormat.h"

// The user block behind the audio data in memory:
// u32 audio chunk index, u32 header length (12), u32 data length, data.
constexpr uint32_t MEDIA_USER_BLOCK_HEADER = 12;
constexpr uint32_t MEDIA_USER_BLOCK_MAX_DATA = 498;
constexpr uint32_t MEDIA_USER_BLOCK_ROOM = MEDIA_USER_BLOCK_HEADER + MEDIA_USER_BLOCK_MAX_DATA;

struct MediaAudioChunk {
    // A copy of the MediaAudioFormat.
    uint32_t format = 0;
    uint32_t sampleRate = 0;
    uint32_t dataSize = 0;    // bytes of audio data
    uint8_t* data = nullptr;  // the audio data
    uint32_t listIndex = 0;   // the user's tag (play-list index); the reader leaves it
    // Reader: the in-memory user block behind the data (see above), or
    // nullptr; its length counts the 12-byte header and the data.
    // Writer: the bytes to write behind the chunk as given (a saved file
    // carries "USR1", u16 length, data) and their count.
    uint8_t* userBlock = nullptr;
    uint32_t userBlockLength = 0;
    uintptr_t codecTag = 0;  // the user's tag (reading codec); the reader leaves it
    uint64_t time = 0;       // ns: audio chunk index x 1,000,000,000
    // Bytes the data buffer can hold: the audio data and its user block.
    // Whoever provides the buffer sets it; the reader never writes more than
    // this behind data (a larger chunk is skipped or, for the reader's own
    // chunks, the chunk is enlarged).
    uint32_t capacity = 0;
};

// One heap block holding the head, length bytes of data and room for a user
// block (MEDIA_USER_BLOCK_ROOM) behind them; dataSize = length, data points
// behind the head, capacity = length + MEDIA_USER_BLOCK_ROOM.
// nullptr when the allocation fails.
MediaAudioChunk* MediaAudioChunkAlloc(const MediaAudioFormat* format, uint32_t length);

// Frees a chunk made by MediaAudioChunkAlloc (nullptr is ignored).
void MediaAudioChunkFree(MediaAudioChunk* chunk);
