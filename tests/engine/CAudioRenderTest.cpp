#include "engine/CAudioRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "media/Adpcm.h"
#include "platform/Clock.h"
#include "platform/NullSoundDevice.h"
#include "platform/Trace.h"

namespace {

using velkor::NullSoundBuffer;
using velkor::NullSoundDevice;

constexpr uint32_t kBlock = DSB8_NOTIFY_SIZE;

// A second of ADPCM whose blocks all carry the given predictor and codes.
std::vector<uint8_t> AdpcmSecond(int16_t predictor, uint8_t code)
{
    std::vector<uint8_t> data(ADPCM_CHUNK_BYTES, code);
    for (uint32_t b = 0; b < data.size(); b += ADPCM_BLOCK_SIZE) {
        data[b] = static_cast<uint8_t>(predictor & 0xFF);
        data[b + 1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
        data[b + 2] = 20;
        data[b + 3] = 0;
    }
    return data;
}

_frame_t AudioFrame(std::vector<uint8_t>& data, uint32_t type = ft_imaadpcm)
{
    _frame_t f;
    f.fdata = data.data();
    f.fsize = static_cast<uint32_t>(data.size());
    f.ftype = type;
    return f;
}

class AudioRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velkor::SetSoundDeviceFactory([this] {
            auto device = std::make_unique<NullSoundDevice>();
            m_device = device.get();
            return device;
        });
        ASSERT_TRUE(m_render.Create());
        m_ring = m_device->LastBuffer();
        ASSERT_TRUE(m_ring);
    }
    void TearDown() override { velkor::SetSoundDeviceFactory(nullptr); }

    int Write(int* queued = nullptr)
    {
        int q = 0;
        _frame_t f = AudioFrame(m_second);
        int r = m_render.Process(&f, &q);
        if (queued) *queued = q;
        return r;
    }

    std::vector<uint8_t> Block(uint32_t index)
    {
        std::vector<uint8_t> out(kBlock);
        m_ring->Peek(index * kBlock, out.data(), kBlock);
        return out;
    }

    NullSoundDevice* m_device = nullptr;
    std::shared_ptr<NullSoundBuffer> m_ring;
    CAudioRender m_render;
    std::vector<uint8_t> m_second = AdpcmSecond(1000, 0x31);
};

TEST_F(AudioRenderTest, FirstFrameAfterStopGoesToRingStartAndStartsPlayback)
{
    EXPECT_EQ(m_render.GetRingSize(), 969600u);
    velkor::TraceCapture traces;
    int queued = 123;
    ASSERT_EQ(Write(&queued), 0);
    EXPECT_EQ(queued, 0);
    EXPECT_TRUE(m_render.IsPlaying());
    EXPECT_TRUE(m_ring->IsPlaying());
    EXPECT_EQ(m_render.GetWritePos(), kBlock);
    EXPECT_TRUE(traces.Contains("CAudioCtx::Process Audio start to play ~~~~~~~~~~~~ \n"));

    m_ring->MoveCursor(kBlock / 2);
    m_render.Stop();
    EXPECT_FALSE(m_ring->IsPlaying());
    uint32_t cursor = 1;
    m_ring->GetCurrentPosition(&cursor);
    EXPECT_EQ(cursor, 0u);
    ASSERT_EQ(Write(&queued), 0);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(m_render.GetWritePos(), kBlock);
}

TEST_F(AudioRenderTest, QueuedTimeAndRestartWhenTheWriterRunsAway)
{
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Write(), 0);
    int queued = 0;
    EXPECT_EQ(m_render.QueryQueuedMs(), 10000u);
    int64_t played = -1;
    EXPECT_TRUE(m_render.QueryQueued(&queued, &played));
    EXPECT_EQ(queued, 10000);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(m_render.GetWritePos(), 10 * kBlock);  // the query wrote nothing
    ASSERT_EQ(Write(&queued), 0);
    EXPECT_EQ(queued, 10000);

    // 31 blocks ahead is more than half of the ring: start again at 0.
    while (m_render.GetWritePos() < 31 * kBlock) ASSERT_EQ(Write(), 0);
    velkor::TraceCapture traces;
    ASSERT_EQ(Write(&queued), 0);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(m_render.GetWritePos(), kBlock);
    EXPECT_TRUE(m_render.IsPlaying());
    ASSERT_EQ(traces.Texts().size(), 2u);
    EXPECT_EQ(traces.Texts()[0], "CAudioCtx::Process Stop playing, &&&&&&&&&&&&&&&&&&&& current pos 500960 > play pos "
                                 "0 too much , diff 500960\n");
}

TEST_F(AudioRenderTest, WrapsAfterTheLastBlockNotBefore)
{
    // Keep the play cursor one block behind the writer.
    for (uint32_t i = 0; i < 59; ++i) {
        ASSERT_EQ(Write(), 0);
        m_ring->SetCurrentPosition(m_render.GetWritePos() - kBlock);
    }
    EXPECT_EQ(m_render.GetWritePos(), 59 * kBlock);  // the block at 58 did not wrap
    EXPECT_EQ(m_render.GetWrapMark(), 0u);
    ASSERT_EQ(Write(), 0);  // the block at 59
    EXPECT_EQ(m_render.GetWritePos(), 0u);
    EXPECT_EQ(m_render.GetWrapMark(), 969600u);

    m_ring->SetCurrentPosition(59 * kBlock);
    int queued = 0;
    ASSERT_EQ(Write(&queued), 0);
    EXPECT_EQ(queued, 1000);
    EXPECT_EQ(m_render.GetWritePos(), kBlock);
    // Once the cursor passed the wrap, the mark is cleared.
    m_ring->SetCurrentPosition(0);
    ASSERT_EQ(Write(&queued), 0);
    EXPECT_EQ(queued, 1000);
    EXPECT_EQ(m_render.GetWrapMark(), 0u);
}

TEST_F(AudioRenderTest, FrameContentsReachTheRing)
{
    // One second of ADPCM fills exactly one block with its decoded samples.
    std::vector<uint8_t> expected(kBlock);
    ASSERT_EQ(
        DecodeAdpcm(m_second.data(), expected.data(), kBlock, ADPCM_KIND_IMA_MONO, 4096, 256, true, false, false, 8080),
        kBlock);
    ASSERT_EQ(Write(), 0);
    EXPECT_EQ(Block(0), expected);

    // 4000 bytes decode to 15 blocks of 505 samples: the block is silence.
    std::vector<uint8_t> shorter(m_second.begin(), m_second.begin() + 4000);
    _frame_t f = AudioFrame(shorter);
    velkor::TraceCapture traces;
    ASSERT_EQ(m_render.Process(&f, nullptr), 0);
    EXPECT_EQ(Block(1), std::vector<uint8_t>(kBlock, 0));
    EXPECT_TRUE(traces.Contains("CAudioCtx::Process used!=DSB8_NOTIFY_SIZE \n"));

    // A video frame moves the writer on by one block and leaves the block alone.
    ASSERT_EQ(Write(), 0);  // block 2 holds sound
    m_render.Stop();
    ASSERT_EQ(Write(), 0);  // block 0 again
    ASSERT_EQ(Write(), 0);  // block 1
    std::vector<uint8_t> before = Block(2);
    _frame_t video = AudioFrame(m_second, ft_mjpeg);
    ASSERT_EQ(m_render.Process(&video, nullptr), 0);
    EXPECT_EQ(m_render.GetWritePos(), 3 * kBlock);
    EXPECT_EQ(Block(2), before);

    // A PCM frame of exactly one block is copied as it is.
    std::vector<uint8_t> pcm(kBlock);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
    _frame_t pf = AudioFrame(pcm);
    ASSERT_EQ(m_render.Process(&pf, nullptr), 0);
    EXPECT_EQ(Block(3), pcm);
}

TEST_F(AudioRenderTest, SetFormatRemakesTheRingAtTheFilesRate)
{
    auto first = m_ring;
    EXPECT_TRUE(m_render.SetFormat(17 | (1u << 16), 8080, 4));  // the recorder's own: nothing changes
    EXPECT_EQ(m_device->LastBuffer(), first);

    ASSERT_TRUE(m_render.SetFormat(1 | (1u << 16), 22050, 16));
    EXPECT_EQ(m_render.GetBlockSize(), 44100u);
    EXPECT_EQ(m_render.GetRingSize(), 44100u * 60);
    auto second = m_device->LastBuffer();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Format().sampleRate, 22050u);

    // Rates a file may claim that make no ring: no buffer, frames fail.
    for (uint32_t rate : {0u, 3u, CAudioRender::kMinSampleRate - 1, 192001u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(m_render.SetFormat(1 | (1u << 16), rate, 16)) << rate;
        EXPECT_FALSE(m_render.HasBuffer());
        EXPECT_EQ(Write(), -1);
        EXPECT_EQ(m_render.QueryQueuedMs(), 0u);
    }

    // Back to IMA ADPCM with 4 bits: the ring holds 16-bit PCM.
    ASSERT_TRUE(m_render.SetFormat(17 | (1u << 16), 8080, 4));
    EXPECT_EQ(m_render.GetBitsPerSample(), 16);
    EXPECT_EQ(m_render.GetBlockSize(), kBlock);
}

TEST_F(AudioRenderTest, VolumeIsKeptAndAppliedAtTheNextStart)
{
    EXPECT_TRUE(m_render.SetVolume(-2000));
    m_render.Stop();  // silences the ring
    EXPECT_EQ(m_ring->Volume(), -10000);
    ASSERT_EQ(Write(), 0);
    EXPECT_EQ(m_ring->Volume(), -2000);
    EXPECT_EQ(m_render.GetVolume(), -2000);
}

TEST(AudioRenderWithoutDevice, ReportsAndGoesOn)
{
    velkor::SetSoundDeviceFactory([] { return std::unique_ptr<velkor::SoundDevice>(); });
    CAudioRender render;
    velkor::TraceCapture traces;
    EXPECT_FALSE(render.Create());
    EXPECT_TRUE(traces.Contains("CAudioCtx: can't create DirectSound Object...\n"));
    std::vector<uint8_t> data = AdpcmSecond(0, 0);
    _frame_t f = AudioFrame(data);
    int queued = 99;
    const uint64_t start = velkor::TickCountMs();
    EXPECT_EQ(render.Process(&f, &queued), -1);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(render.QueryQueuedMs(), 0u);
    EXPECT_FALSE(render.SetFormat(1 | (1u << 16), 8080, 16));
    EXPECT_TRUE(render.SetVolume(-100));
    render.Stop();
    EXPECT_LT(velkor::TickCountMs() - start, 1000u);
    velkor::SetSoundDeviceFactory(nullptr);
}

// At most `most` bytes of a file from `from` on (fewer where it ends).
std::vector<uint8_t> ReadStretch(const std::filesystem::path& file, uint64_t from, uint64_t most)
{
    std::vector<uint8_t> bytes(most);
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
    bytes.resize(in ? most : static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// SDL's disk driver writes what the device plays to a file: silence until
// the ring plays, then the ring, then silence again, for as long as the
// device is open.
TEST(AudioRenderSdl, DiskDriverPlaysWhatWasQueued)
{
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    std::filesystem::path out = dir / "audio-render-disk.raw";
    std::filesystem::remove(out);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // A millisecond between the device's periods of 512 samples: about
    // 1 MB a second at most, so that the file stays small while the test
    // looks for the blocks, and the two blocks are played in some 40 ms.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    velkor::SetSoundDeviceFactory(nullptr);

    std::vector<uint8_t> pcm(kBlock);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        int16_t s = static_cast<int16_t>(8000 * std::sin(i * 0.05));
        pcm[2 * i] = static_cast<uint8_t>(s & 0xFF);
        pcm[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
    }
    // The file from the first block's start on, two blocks long.
    std::vector<uint8_t> played;
    {
        CAudioRender render;
        if (!render.Create()) GTEST_SKIP() << "SDL disk audio driver not available";
        ASSERT_TRUE(render.SetFormat(1 | (1u << 16), 8080, 16));
        _frame_t f = AudioFrame(pcm);
        ASSERT_EQ(render.Process(&f, nullptr), 0);
        ASSERT_EQ(render.Process(&f, nullptr), 0);
        // Each look reads only what was written since the last one (with a
        // block less a byte before it, where a block may have begun), and
        // at most 1 MB of it, until the first block has been seen and the
        // file holds both blocks from there.
        constexpr uint64_t kMostRead = 1 << 20;
        uint64_t looked = 0;  // the bytes searched so far
        std::optional<uint64_t> first;
        const uint64_t start = velkor::TickCountMs();
        while (played.empty() && velkor::TickCountMs() - start < 20000) {
            std::error_code error;
            const uint64_t size = std::filesystem::file_size(out, error);
            if (!error && !first && size > looked) {
                const uint64_t from = looked > kBlock ? looked - (kBlock - 1) : 0;
                const std::vector<uint8_t> stretch = ReadStretch(out, from, std::min(size - from, kMostRead));
                const auto at = std::search(stretch.begin(), stretch.end(), pcm.begin(), pcm.end());
                if (at != stretch.end()) first = from + static_cast<uint64_t>(at - stretch.begin());
                looked = from + stretch.size();
            }
            if (!error && first && size >= *first + 2 * kBlock) played = ReadStretch(out, *first, 2 * kBlock);
            if (played.empty()) velkor::SleepMs(5);
        }
        render.Stop();
        ASSERT_TRUE(first) << "the queued block is not in the " << looked << " bytes the device wrote";
        ASSERT_EQ(played.size(), 2 * kBlock) << "the device stopped writing after the first block";
    }
    // The second block follows the first one at once.
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), played.begin() + kBlock));
}

}  // namespace
