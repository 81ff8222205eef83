/*
 * Allocates, enlarges and releases reference-counted video frames whose record and data buffer are
 * two separate malloc blocks. The release callback also marks a frame's origin: a buffer is
 * replaced only when the frame carries the callback set here, because only then is it known to
 * come from malloc. The count is a plain integer, so threads that share a frame need their own
 * locking.
 */
#include "media/MediaVideoFrame.h"

#include <cstdlib>
#include <new>

namespace {

// Picture sizes above this are not trusted for the reader's own buffers.
constexpr uint64_t kMaxPictureBytes = 64ull << 20;

void FreeReaderFrame(MediaVideoFrame* frame)
{
    std::free(frame->data);
    std::free(frame);
}

}  // namespace

MediaVideoFrame* MediaVideoFrameAlloc(const MediaVideoFormat* format, uint32_t dataSize)
{
    MediaVideoFormat f;
    if (format) f = *format;
    uint64_t bytes = uint64_t(f.width) * f.height * 3;
    if (bytes > kMaxPictureBytes) bytes = 0;
    // A 1280 x 720 picture gives 2764800 bytes, and a larger dataSize wins over it.
    if (bytes < dataSize) bytes = dataSize;
    if (bytes == 0) bytes = 1;

    void* block = std::malloc(sizeof(MediaVideoFrame));
    if (!block) return nullptr;
    auto* frame = new (block) MediaVideoFrame{};
    frame->data = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
    if (!frame->data) {
        std::free(frame);
        return nullptr;
    }
    frame->format = f.format;
    frame->width = f.width;
    frame->height = f.height;
    frame->bytesPerRow = f.bytesPerRow;
    frame->dataSize = dataSize;
    frame->capacity = uint32_t(bytes);
    frame->refCount = 1;
    frame->release = FreeReaderFrame;
    return frame;
}

bool MediaVideoFrameReserve(MediaVideoFrame* frame, uint32_t size)
{
    if (!frame || frame->release != FreeReaderFrame) return false;
    if (frame->capacity >= size) return true;
    void* bigger = std::malloc(size ? size : 1);
    if (!bigger) return false;
    // The old buffer goes only after the new one exists, so a failed allocation leaves the frame
    // usable.
    std::free(frame->data);
    frame->data = static_cast<uint8_t*>(bigger);
    frame->capacity = size;
    return true;
}

void MediaVideoFrameRelease(MediaVideoFrame* frame)
{
    if (!frame || frame->refCount == 0) return;
    if (--frame->refCount == 0 && frame->release) frame->release(frame);
}
