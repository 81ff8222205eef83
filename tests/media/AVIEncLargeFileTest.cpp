// A saved file past the part limit at its real size (about 2.1 GB of disk),
// checking 64-bit positions end to end. Runs only with
// VELKOR_LARGE_FILE_TESTS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "fixtures/AviFileBuilder.h"
#include "media/ZTAVICodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes 2100 one-megabyte video frames with a second of audio after every 30, then reopens the
// file and checks what a reader sees. The write phase finishes with the index, the header and
// Close, in that order, before the read phase opens the same path with a new codec. Frame numbers
// stored in the payload link the two phases, since they show which frame a seek really reached.
TEST(AVIEncLargeFile, FilePastTheLimitStaysReadable)
{
    const char* enabled = std::getenv("VELKOR_LARGE_FILE_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "set VELKOR_LARGE_FILE_TESTS=1";
    const char* dir = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(base);
    const std::string path = (base / "large.avi").string();

    const uint32_t frameBytes = 1 << 20;
    const uint32_t seconds = 70;  // 70 x 30 MiB: past 0x7D000000
    // One second of 16-bit mono at 8080 Hz: 8080 samples x 2 bytes = 16160, matching the 30 video
    // frames written before each chunk.
    Bytes pcm = AviFileBuilder::Payload(16160, 7);
    uint32_t frames = 0;
    {
        ZTAVICodec codec;
        MediaVideoFormat video{MEDIA_VIDEO_MJPEG, 1280, 480, 0};
        MediaCodecInfo info{LittleEndian::FourCC("MJPG"), LittleEndian::FourCC("MJPG"), 3};
        MediaAudioFormat audio{MEDIA_AUDIO_16BIT_MONO, 8080};
        ASSERT_EQ(codec.Encoder()->Open(path.c_str(), 0, &video, &info, 30, &audio, 0), 0);
        // One buffer serves all frames; only its first four bytes change between writes.
        Bytes data = AviFileBuilder::Payload(frameBytes, 0);
        for (uint32_t s = 0; s < seconds; ++s) {
            for (uint32_t i = 0; i < 30; ++i, ++frames) {
                LittleEndian::PutU32(data.data(), frames);  // each frame carries its number
                MediaVideoFrame f;
                f.data = data.data();
                f.dataSize = frameBytes;
                ASSERT_EQ(codec.Encoder()->WriteVideo(&f), 0);
            }
            MediaAudioChunk c;
            c.data = pcm.data();
            c.dataSize = uint32_t(pcm.size());
            ASSERT_EQ(codec.Encoder()->WriteAudio(&c), 0);
        }
        ASSERT_GE(codec.GetPartCount(), 1u);
        ASSERT_EQ(codec.Encoder()->WriteIndex(), 0);
        ZTAviHeader h;
        h.totalFrames = frames;
        ASSERT_EQ(codec.WriteHeader(h), 0);
        ASSERT_EQ(codec.Encoder()->Close(), 0);
    }
    // 2100 frames of 1 MiB exceed 2048 MiB, so offsets near the end no longer fit a signed 32-bit
    // integer.
    ASSERT_GT(std::filesystem::file_size(path), 0x80000000ull);

    ZTAVICodec codec;
    ASSERT_EQ(codec.Decoder()->Open(path.c_str(), true), 0);
    uint32_t first = codec.Decoder()->GetTotalFrames();
    // The first RIFF holds only part of the 2100 frames, while the dmlh count must cover them all.
    EXPECT_GT(first, 1900u);
    EXPECT_LT(first, frames);
    EXPECT_EQ(codec.GetDmlhTotalFrames(), frames);
    // A late frame of the first RIFF.
    int landed = codec.Decoder()->SeekVideo(first - 5);
    ASSERT_GT(landed, 0);
    MediaVideoFrame* frame = nullptr;
    ASSERT_NE(codec.Decoder()->ReadNextVideoFrame(&frame), nullptr);
    // Compared with the position the seek returned, not the one requested, so landing on a
    // different frame is accepted if the data matches.
    EXPECT_EQ(LittleEndian::U32(frame->data), uint32_t(landed));
    codec.Decoder()->ReleaseVideoFrame(frame);
    uint32_t size = 0;
    uint8_t* header = codec.ReadHeader(&size);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(size, 36u);
    EXPECT_EQ(ZTAviHeader::FromBytes(header).totalFrames, frames);
    codec.FreeData(header);
    codec.Decoder()->Close();
    std::filesystem::remove(path);
}

}  // namespace
