/*
 * Checks the reference counting of video frames and the buffer sizes of allocated frames and audio
 * chunks. A frame's release callback runs when the count drops to 0; a frame on the stack may have
 * none, while an allocated one is freed by its last release.
 */
#include <gtest/gtest.h>

#include "media/MediaAudioChunk.h"
#include "media/MediaVideoFrame.h"

namespace {

int g_released = 0;

void CountRelease(MediaVideoFrame*) { ++g_released; }

TEST(MediaBuffers, FrameWithExtraReferenceIsReleasedOnSecondRelease)
{
    MediaVideoFrame frame;
    frame.refCount = 2;
    frame.release = CountRelease;
    // The counter is shared by the whole file, so it is reset before use.
    g_released = 0;
    MediaVideoFrameRelease(&frame);
    EXPECT_EQ(g_released, 0);
    MediaVideoFrameRelease(&frame);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(frame.refCount, 0u);
    MediaVideoFrameRelease(&frame);  // already at 0: nothing more
    EXPECT_EQ(g_released, 1);
    MediaVideoFrameRelease(nullptr);
}

TEST(MediaBuffers, FrameWithoutCallbackStaysAfterRelease)
{
    uint8_t data[4] = {1, 2, 3, 4};
    MediaVideoFrame frame;
    frame.data = data;
    frame.refCount = 1;
    MediaVideoFrameRelease(&frame);
    EXPECT_EQ(frame.refCount, 0u);
    // With no callback the release only lowers the count, so the caller's array stays attached.
    EXPECT_EQ(frame.data, data);
}

TEST(MediaBuffers, AllocatedFrameHoldsPictureOrChunkWhicheverIsLarger)
{
    MediaVideoFormat format{MEDIA_VIDEO_MJPEG, 64, 32, 0};
    MediaVideoFrame* small = MediaVideoFrameAlloc(&format, 100);
    ASSERT_NE(small, nullptr);
    // 64 * 32 * 3 = 6144 bytes is more than the 100-byte chunk, so the picture size decides.
    EXPECT_EQ(small->capacity, 64u * 32 * 3);
    EXPECT_EQ(small->dataSize, 100u);
    EXPECT_EQ(small->refCount, 1u);
    EXPECT_EQ(small->format, MEDIA_VIDEO_MJPEG);
    EXPECT_EQ(small->width, 64u);
    small->data[small->capacity - 1] = 1;  // the whole buffer is usable
    MediaVideoFrameRelease(small);         // frees (checked by the sanitizer)

    // A header without a picture size still gets room for the chunk.
    MediaVideoFormat empty{MEDIA_VIDEO_MJPEG, 0, 0, 0};
    MediaVideoFrame* big = MediaVideoFrameAlloc(&empty, 5000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->capacity, 5000u);
    big->data[4999] = 1;
    MediaVideoFrameRelease(big);
}

TEST(MediaBuffers, AudioChunkHasRoomForDataAndUserBlock)
{
    MediaAudioFormat format{MEDIA_AUDIO_16BIT_MONO, 16160};
    MediaAudioChunk* chunk = MediaAudioChunkAlloc(&format, 4096);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->dataSize, 4096u);
    // 4606 bytes in all, while dataSize counts only the 4096 bytes of audio.
    EXPECT_EQ(chunk->capacity, 4096u + 12 + 498);
    EXPECT_EQ(chunk->format, MEDIA_AUDIO_16BIT_MONO);
    EXPECT_EQ(chunk->sampleRate, 16160u);
    // The data follows the struct directly in memory, so the pointer must not be freed by itself.
    EXPECT_EQ(chunk->data, reinterpret_cast<uint8_t*>(chunk) + sizeof(MediaAudioChunk));
    EXPECT_EQ(chunk->userBlock, nullptr);
    chunk->data[chunk->capacity - 1] = 1;
    MediaAudioChunkFree(chunk);
    MediaAudioChunkFree(nullptr);
}

}  // namespace
