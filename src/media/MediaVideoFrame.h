// One video frame handed out by a reader.
#pragma once

#include <cstdint>

#include "media/MediaVideoFormat.h"

// Index flag of a key frame.
constexpr uint32_t MEDIA_FRAME_KEYFRAME = 0x10;

struct MediaVideoFrame {
    // A copy of the MediaVideoFormat.
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerRow = 0;
    uint32_t dataSize = 0;    // bytes of frame data held
    uint8_t* data = nullptr;  // the frame data
    uint32_t listIndex = 0;   // the user's tag (play-list index); the reader leaves it
    uintptr_t codecTag = 0;   // the user's tag (reading codec); the reader leaves it
    uint64_t time = 0;        // ns from the start of the file
    uint32_t frameIndex = 0;  // video frame number in the file, from 0
    uint32_t indexFlags = 0;  // MEDIA_FRAME_KEYFRAME for key frames
    uint8_t reserved = 0;
    uint32_t refCount = 0;                              // 1 when allocated
    void (*release)(MediaVideoFrame* frame) = nullptr;  // called at refCount 0
    // Bytes the data buffer can hold. Whoever provides the buffer sets it;
    // the reader never writes more than this into data (a larger frame is
    // skipped).
    uint32_t capacity = 0;
};

// A new frame with refCount 1 and a data buffer of width x height x 3 bytes,
// or of dataSize bytes when that is larger (a picture size beyond 64 MiB is
// not taken into account). dataSize is set; the release callback frees the
// data buffer and then the record. nullptr when an allocation fails.
MediaVideoFrame* MediaVideoFrameAlloc(const MediaVideoFormat* format, uint32_t dataSize);

// Makes the data buffer of a frame from MediaVideoFrameAlloc hold at least
// size bytes (the data is not kept). false for frames of other origin or
// when the allocation fails; the frame is then unchanged.
bool MediaVideoFrameReserve(MediaVideoFrame* frame, uint32_t size);

// Drops one reference; at 0 the release callback (when set) is called.
// nullptr is ignored.
void MediaVideoFrameRelease(MediaVideoFrame* frame);
