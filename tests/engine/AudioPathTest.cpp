// Sound from files into the audio output's ring: PCM from a saved file,
// IMA ADPCM from a recorder's recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "card/DiskFileIO.h"
#include "engine/CAudioRender.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/MemoryFileIO.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "app/samplecard/RecordingFileBuilder.h"
#include "media/AVIDec.h"
#include "media/Adpcm.h"
#include "platform/NullSoundDevice.h"

namespace {

// Plays into a null sound device whose buffer can be read back, so a test can compare the bytes
// that arrived.
class AudioPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Create, so that the renderer gets this device. The renderer's side receives
        // ownership; m_device is only a view of it and is valid no longer than the device.
        velkor::SetSoundDeviceFactory([this] {
            auto device = std::make_unique<velkor::NullSoundDevice>();
            m_device = device.get();
            return device;
        });
        ASSERT_TRUE(m_render.Create());
    }
    // The factory captured this fixture, so it must not remain installed once the fixture is gone.
    void TearDown() override { velkor::SetSoundDeviceFactory(nullptr); }

    // Plays every audio chunk of the open reader into the ring; answers the
    // chunks written.
    int PlayAll(AVIDec& dec)
    {
        const MediaWaveFormat* wf = dec.GetWaveFormat();
        // ASSERT macros work only in functions returning void, hence the check followed by a plain
        // return.
        EXPECT_NE(wf, nullptr);
        if (!wf) return 0;
        // Tag and channel count share one value, the tag in the low 16 bits: tag 1 with one
        // channel gives 0x10001.
        EXPECT_TRUE(
            m_render.SetFormat(wf->formatTag | (uint32_t(wf->channels) << 16), wf->samplesPerSec, wf->bitsPerSample));
        int n = 0;
        // Starts as null; the same pointer is handed to each read and freed once after the loop.
        MediaAudioChunk* chunk = nullptr;
        while (dec.ReadAudioChunkAlloc(&chunk)) {
            _frame_t f;
            f.fdata = chunk->data;
            f.fsize = chunk->dataSize;
            // Used for PCM files as well; what tells the two kinds of sound apart here is the
            // format set above.
            f.ftype = ft_imaadpcm;
            f.ftime = chunk->time;
            EXPECT_EQ(m_render.Process(&f, nullptr), 0);
            ++n;
        }
        dec.FreeAudioChunk(chunk);
        return n;
    }

    std::vector<uint8_t> Ring(uint32_t offset, uint32_t n)
    {
        std::vector<uint8_t> out(n);
        m_device->LastBuffer()->Peek(offset, out.data(), n);
        return out;
    }

    velkor::NullSoundDevice* m_device = nullptr;
    CAudioRender m_render;
};

TEST_F(AudioPathTest, PcmOfASavedFileReachesTheRingSampleForSample)
{
    // One second of sound: 8080 samples of 2 bytes each.
    const uint32_t block = 16160;
    std::vector<std::vector<uint8_t>> seconds(3, std::vector<uint8_t>(block));
    for (size_t k = 0; k < seconds.size(); ++k)
        for (uint32_t i = 0; i < block / 2; ++i) {
            const int16_t s = static_cast<int16_t>(12000 * std::sin((i + k * 8080) * 2 * M_PI * 300 / 8080));
            // WAVE samples are stored low byte first.
            seconds[k][2 * i] = static_cast<uint8_t>(s & 0xFF);
            seconds[k][2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
        }
    AviFileBuilder avi;
    avi.width = 320;
    avi.height = 240;
    avi.audioTag = 1;
    avi.bitsPerSample = 16;
    avi.sampleRate = 8080;
    const auto& jpeg = MjpegTestFrames::Frame(320, 240);
    for (const auto& s : seconds) {
        avi.Video(jpeg);
        avi.Audio(s);
    }
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "pcm8080.avi").string();
    {
        // The stream is a temporary and closes at the end of its statement, so the file is
        // complete before the reader opens it.
        auto bytes = avi.Build();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DiskFileIO file;
    AVIDec dec(&file);
    ASSERT_EQ(dec.Open(path.c_str(), true), 0);
    ASSERT_EQ(PlayAll(dec), 3);
    EXPECT_EQ(m_render.GetBlockSize(), block);
    // The blocks lie one behind the other: second 2 starts at byte 32320.
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(Ring(k * block, block), seconds[k]) << "second " << k;
}

TEST_F(AudioPathTest, AdpcmOfARecordingIsDecodedIntoTheRing)
{
    RecordingSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.fps = 5;
    spec.seconds = 3;
    RecordingFile rec = RecordingFileBuilder::Build(spec);
    ASSERT_EQ(rec.audio.size(), 3u);
    // Reads from the recording's own bytes through a pointer, so rec has to outlive the reader.
    MemoryFileIO file(&rec.bytes);
    AVIDec dec(&file);
    ASSERT_EQ(dec.Open("PICT0001", true), 0);
    ASSERT_EQ(PlayAll(dec), 3);
    for (uint32_t k = 0; k < 3; ++k) {
        std::vector<uint8_t> expected(16160);
        // The expected samples come from decoding each chunk directly with the same decoder. The
        // comparison therefore tests the way through reader and renderer: right chunk, right
        // settings, right place in the ring. Each chunk must yield a full second, 16160 bytes.
        ASSERT_EQ(DecodeAdpcm(rec.audio[k].data(), expected.data(), 16160, ADPCM_KIND_IMA_MONO,
                              static_cast<uint32_t>(rec.audio[k].size()), 256, true, false, false, 8080),
                  16160u);
        EXPECT_EQ(Ring(k * 16160, 16160), expected) << "second " << k;
    }
}

}  // namespace
