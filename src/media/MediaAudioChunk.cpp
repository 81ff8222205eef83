/*
 * Places the head, audio data and user block room in one zeroed heap block, so a single free
 * releases them together.
 */
#include "media/MediaAudioChunk.h"

#include <cstdlib>
#include <new>

MediaAudioChunk* MediaAudioChunkAlloc(const MediaAudioFormat* format, uint32_t length)
{
    // Summed in 64 bits, so a length near 4 GiB is refused instead of wrapping to a small block.
    uint64_t room = uint64_t(length) + MEDIA_USER_BLOCK_ROOM;
    if (room > 0xFFFFFFFFull) return nullptr;
    void* block = std::calloc(1, size_t(sizeof(MediaAudioChunk) + room));
    if (!block) return nullptr;
    auto* chunk = new (block) MediaAudioChunk{};
    if (format) {
        chunk->format = format->format;
        chunk->sampleRate = format->sampleRate;
    }
    chunk->dataSize = length;
    chunk->data = static_cast<uint8_t*>(block) + sizeof(MediaAudioChunk);
    chunk->capacity = uint32_t(room);
    return chunk;
}

void MediaAudioChunkFree(MediaAudioChunk* chunk) { std::free(chunk); }
