// Recordings on a generated card, read as the player reads them: through the
// card volume, its card file windows and the card recording codec. The card
// is reached twice: as a disk of the in-memory backend (which logs the reads)
// and as a sparse image file named in VELKOR_CARD_IMAGES, read by the Linux
// backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/TDiskFileIO.h"
#include "card/TDiskSystem.h"
#include "common/LittleEndian.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/ExternalChecker.h"
#include "app/samplecard/ImaAdpcmTestEncoder.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "media/Adpcm.h"
#include "media/ZTCardAVICodec.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"

namespace {

// Decides which checks a planned file gets: Normal plays back in full, Empty has no frames,
// NoIndex must report a size of 0, and Blank must be refused by Open.
enum class Kind { Normal, Empty, NoIndex, Blank };

// What the tests expect of one directory entry. The index picks the entry in the volume's list and
// also the builder's spec, recording and file name, so all of them must count files in the same
// order.
struct Planned {
    Kind kind;
    int index;
    uint8_t lockFlags;
};

enum class Backend { Memory, ImageFile };

// One card for the whole program: three recordings of group 1 (two-channel
// 1280 x 480 with GPS and G-sensor data, the second locked), a locked
// single-channel 1280 x 720 recording of group 2 in the recorder's JPEG form, an empty recording, one
// that was never closed (no index) and a blank file.
class CardRecordingTest : public ::testing::TestWithParam<Backend> {
protected:
    // Runs once per test suite, so both backends read the same card. A derived fixture forms a
    // suite of its own and builds the card again into the same static members.
    static void SetUpTestSuite()
    {
        s_card = new RecordingCardBuilder();
        RecordingSpec spec;
        spec.fps = 5;
        spec.seconds = 2;
        // At 5 frames a second for 2 seconds there are 10 frames, so at least 1,200,000 bytes,
        // which is 1.14 MiB and rounds down to 1.
        spec.minFrameBytes = 120000;  // 1.2 MB of video: an estimate of 1 MiB
        spec.gps = RecordingFileBuilder::Track(4, 3);
        spec.gsensor = RecordingFileBuilder::Samples(6, 2);
        spec.iq.resize(2);
        spec.iq[1][0] = 9;
        auto group = s_card->AddGroup(1, 3, spec);
        // Only the middle recording of the group expects 0x02. The flag itself is put on the card
        // further down, and the two places must agree.
        for (int i : group) s_plan.push_back({Kind::Normal, i, uint8_t(i == group[1] ? 0x02 : 0)});

        // A copy of the group's spec, so it keeps the frame rate, length, G-sensor samples and IQ
        // data; only the fields set below differ.
        RecordingSpec single = spec;
        single.width = 1280;
        single.height = 720;
        single.group = 2;
        single.gps.clear();
        single.userBlocks[0] = {1, 2, 3};
        single.recorderFrames = true;  // the recorder's JPEG form, without Huffman tables
        s_plan.push_back({Kind::Normal, s_card->AddRecording(single, 0x08), 0x08});

        // Copied from the group's spec and not from the 720-line one, so this recording and the
        // unclosed one below keep the other picture height and its resolution code.
        RecordingSpec empty = spec;
        empty.frames = 0;
        empty.group = 3;
        s_plan.push_back({Kind::Empty, s_card->AddRecording(empty), 0});

        RecordingSpec broken = spec;
        broken.writeIndex = false;
        broken.group = 4;
        s_plan.push_back({Kind::NoIndex, s_card->AddRecording(broken), 0});

        s_plan.push_back({Kind::Blank, s_card->AddBlankFile(), 0});
        // Lock flags of the two locked ones.
        s_card->Card().SetLockPair(uint32_t(group[1]), 1, 0x02);

        // The process id keeps test processes that run at the same time from overwriting each
        // other's image.
        s_imagePath = ScratchPath("card-recordings-" + std::to_string(::getpid()) + ".img");
        // Saving comes last because the image is a snapshot: a change to the card after this would
        // reach only the memory backend. The result is kept and checked by the tests that need the
        // file.
        s_imageSaved = s_card->Save(s_imagePath);
    }
    static void TearDownTestSuite()
    {
        delete s_card;
        s_card = nullptr;
        // SetUpTestSuite appends to the plan, so without this a second suite would start with the
        // old entries and the size check against the directory would fail.
        s_plan.clear();
        std::remove(s_imagePath.c_str());
    }

    // Brings up one backend and then initialises the global volume on it. The checks are EXPECT
    // because googletest's ASSERT macros return from the function, which a constructor does not
    // allow.
    CardRecordingTest()
    {
        char letter = 'E';
        // The fake is installed as the active backend before Init below, so the volume opens its
        // device there.
        if (GetParam() == Backend::Memory) {
            m_fake = std::make_unique<velkor::FakeRawDiskBackend>();
            m_scope.emplace(*m_fake);
            m_fake->AddCard(1, s_card->Card(), letter);
        } else {
            EXPECT_TRUE(s_imageSaved) << s_imagePath;
            // Has to be set before Init, since the backend finds the image through this variable.
            setenv("VELKOR_CARD_IMAGES", s_imagePath.c_str(), 1);
            letter = CardImageBuilder::LetterOfImage(s_imagePath);
            EXPECT_NE(letter, 0) << "the image has no drive letter";
        }
        EXPECT_EQ(TDiskSystem::Global().Init(letter), 0);
    }
    ~CardRecordingTest() override
    {
        // The volume's own handle lives on the backend of this test: close it
        // before the backend goes.
        TDiskSystem::Global().CloseAll();
        TDiskSystem::Global().CloseDevice();
        // The variable belongs to the process, so leaving it set would carry the image over into
        // later tests.
        if (GetParam() == Backend::ImageFile) unsetenv("VELKOR_CARD_IMAGES");
    }

    // Copies the record into a vector and gives the buffer back to the codec that handed it out. A
    // null answer becomes an empty vector, which then fails the callers' comparisons.
    static std::vector<uint8_t> Header(ZTCardAVICodec& codec)
    {
        uint32_t size = 0;
        uint8_t* h = codec.ReadHeader(&size);
        std::vector<uint8_t> v;
        if (h) v.assign(h, h + size);
        codec.FreeData(h);
        return v;
    }

    static RecordingCardBuilder* s_card;
    static std::vector<Planned> s_plan;
    static std::string s_imagePath;
    static bool s_imageSaved;
    // Declared before m_scope, so it is destroyed after it: the scope refers to this object and
    // must end first. It stays null for the image file, which the tests use to skip checks on
    // logged reads.
    std::unique_ptr<velkor::FakeRawDiskBackend> m_fake;  // Backend::Memory only
    std::optional<velkor::ScopedRawDiskBackend> m_scope;
};

RecordingCardBuilder* CardRecordingTest::s_card = nullptr;
std::vector<Planned> CardRecordingTest::s_plan;
std::string CardRecordingTest::s_imagePath;
bool CardRecordingTest::s_imageSaved = false;

// The generator gives the instances readable names, such as EveryEntryGivesItsHeaderRecord/Memory.
INSTANTIATE_TEST_SUITE_P(Backends, CardRecordingTest, ::testing::Values(Backend::Memory, Backend::ImageFile),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Memory ? "Memory" : "ImageFile";
                         });

// Builds the 36-byte header record from the spec and the built file, without going through the
// codec under test.
std::vector<uint8_t> ExpectedRecord(const RecordingSpec& spec, const RecordingFile& file, uint8_t resolution)
{
    // Starting from zeros means the comparison also demands zero in the bytes that are not set
    // below.
    std::vector<uint8_t> r(36, 0);
    // Copies the four characters only; the terminating zero is not part of the field.
    std::memcpy(r.data(), "0040", 4);
    r[15] = resolution;
    r[17] = uint8_t(spec.fps);
    std::memcpy(r.data() + 18, spec.startTime, 6);
    LittleEndian::PutU16(r.data() + 24, file.sizeMiB);
    // This flag marks a recording without frames, so it must agree with the frame count at offset
    // 32.
    r[27] = file.totalFrames == 0 ? 1 : 0;
    r[28] = spec.group;
    LittleEndian::PutU32(r.data() + 32, file.totalFrames);
    return r;
}

}  // namespace

TEST_P(CardRecordingTest, EveryEntryGivesItsHeaderRecord)
{
    const auto& entries = TDiskSystem::Global().GetEntryList();
    ASSERT_EQ(entries.size(), s_plan.size());
    for (const Planned& p : s_plan) {
        SCOPED_TRACE(p.index);
        const DirFileEntry& e = entries[size_t(p.index)];
        EXPECT_EQ(e.Name(), RecordingCardBuilder::FileName(p.index));
        EXPECT_EQ(e.LockFlags(), p.lockFlags);
        ZTCardAVICodec codec;
        if (p.kind == Kind::Blank) {
            // A blank file is listed in the directory but has nothing to open. The remaining
            // checks need a spec and a recording, so the loop moves on.
            EXPECT_NE(codec.Decoder()->Open(e.Name().c_str(), false), 0);
            continue;
        }
        const RecordingSpec& spec = *s_card->Spec(p.index);
        const RecordingFile& file = *s_card->Recording(p.index);
        EXPECT_EQ(e.LockMapGroup(), spec.group);
        ASSERT_EQ(codec.Decoder()->Open(e.Name().c_str(), false), 0);
        RecordingFile expectedFile = file;
        // Without an index the codec reports no size, although the builder knows one. The change
        // is made on a copy because the built recording is shared by the tests.
        if (p.kind == Kind::NoIndex) expectedFile.sizeMiB = 0;
        // Only the single-channel recording is 720 high and expects 1; the 480-high ones expect 5.
        const uint8_t code = spec.height == 720 ? 1 : 5;
        const auto header = Header(codec);
        EXPECT_EQ(header, ExpectedRecord(spec, expectedFile, code));
        if (p.kind == Kind::Normal) {
            // A literal, because the comparison above takes its size from the builder and would
            // accept the same mistake on both sides.
            EXPECT_EQ(LittleEndian::U16(header.data() + 24), 1);
        }
        if (p.kind == Kind::Empty) {
            EXPECT_EQ(header[27], 1);
        }
    }
}

// Reads all video, then all sound, then the three side data blocks from one open decoder, so it
// also shows that these reads do not disturb each other.
TEST_P(CardRecordingTest, RecordingsPlayBackAsWritten)
{
    for (const Planned& p : s_plan) {
        if (p.kind != Kind::Normal) continue;
        SCOPED_TRACE(p.index);
        const RecordingSpec& spec = *s_card->Spec(p.index);
        const RecordingFile& file = *s_card->Recording(p.index);
        ZTCardAVICodec codec;
        MediaDecoderInstance* dec = codec.Decoder();
        ASSERT_EQ(dec->Open(RecordingCardBuilder::FileName(p.index).c_str(), true), 0);
        ASSERT_EQ(dec->GetTotalFrames(), file.totalFrames);
        for (uint32_t n = 0; n < file.totalFrames; ++n) {
            MediaVideoFrame* frame = nullptr;
            ASSERT_NE(dec->ReadNextVideoFrame(&frame), nullptr) << n;
            auto want = file.FrameData(n);
            ASSERT_EQ(frame->dataSize, want.size());
            EXPECT_EQ(std::memcmp(frame->data, want.data(), want.size()), 0);
            // Equal bytes do not prove a usable picture. Decoding shows that both JPEG forms can
            // be displayed and have the size in the spec.
            auto picture = MjpegTestFrames::Decode(frame->data, frame->dataSize);
            EXPECT_TRUE(picture.ok);
            EXPECT_EQ(picture.width, spec.width);
            EXPECT_EQ(picture.height, spec.height);
            dec->ReleaseVideoFrame(frame);
        }
        // Each chunk holds one second: 4096 bytes are 16 blocks of 256. A mono IMA block has a
        // 4-byte header carrying one sample and 252 bytes carrying two each, so 505 samples; 16
        // times 505 is 8080 samples, or 16160 bytes of 16-bit sound.
        for (size_t k = 0; k < file.audio.size(); ++k) {
            MediaAudioChunk* chunk = nullptr;
            ASSERT_NE(dec->ReadAudioChunkAlloc(&chunk), nullptr);
            ASSERT_EQ(chunk->dataSize, 4096u);
            EXPECT_EQ(std::vector<uint8_t>(chunk->data, chunk->data + 4096), file.audio[k]);
            std::vector<uint8_t> pcm(16160);
            EXPECT_EQ(
                DecodeAdpcm(chunk->data, pcm.data(), 16160, ADPCM_KIND_IMA_MONO, 4096, 256, true, false, false, 8080),
                16160u);
            // The decoded second is the tone the builder encoded.
            auto tone = ImaAdpcmTestEncoder::SineSamples(spec.toneHz, spec.toneAmplitude, uint32_t(k));
            // ADPCM is lossy, so the samples are compared by energy and not for equality. The 25
            // dB floor lets the error have at most about 1/316 of the tone's energy.
            double signal = 0, noise = 0;
            for (size_t i = 0; i < tone.size(); ++i) {
                // Joins two little-endian bytes and restores the sign: FE FF becomes 0xFFFE and
                // then -2.
                const int got = int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8);
                signal += double(tone[i]) * tone[i];
                noise += double(got - tone[i]) * (got - tone[i]);
            }
            EXPECT_GE(10 * std::log10(signal / noise), 25.0) << "second " << k;
            dec->FreeAudioChunk(chunk);
        }

        // Shared by the three reads below; each overwrites it, so it must be compared before the
        // next read.
        uint32_t n = 0;
        uint8_t* gps = codec.ReadGpsData(&n);
        // With a length of 0 the range is empty, which suits the recording whose GPS track was
        // cleared.
        EXPECT_EQ(std::vector<uint8_t>(gps, gps + n), file.gpsBytes);
        codec.FreeData(gps);
        GSensorHeader gh;
        uint8_t* gs = codec.ReadGSensorData(&n, &gh);
        EXPECT_EQ(std::vector<uint8_t>(gs, gs + n), file.gsensorBytes);
        EXPECT_EQ(gh.size, file.gsensorBytes.size());
        EXPECT_EQ(gh.x, spec.calibration[0]);
        EXPECT_EQ(gh.y, spec.calibration[1]);
        EXPECT_EQ(gh.z, spec.calibration[2]);
        codec.FreeData(gs);
        IqDataHeader ih;
        uint8_t* iq = codec.ReadIqData(&n, &ih);
        EXPECT_EQ(std::vector<uint8_t>(iq, iq + n), file.iqBytes);
        EXPECT_EQ(std::memcmp(ih.bytes, file.iqHeader.data(), 12), 0);
        codec.FreeData(iq);
    }
}

TEST_P(CardRecordingTest, EmptyAndUnclosedRecordingsStayListed)
{
    for (const Planned& p : s_plan) {
        if (p.kind != Kind::Empty && p.kind != Kind::NoIndex) continue;
        ZTCardAVICodec codec;
        ASSERT_EQ(codec.Decoder()->Open(RecordingCardBuilder::FileName(p.index).c_str(), false), 0);
        // Cleared after Open, so that only the reads made for the header record are judged.
        if (m_fake) m_fake->ClearCalls();
        auto h = Header(codec);
        ASSERT_EQ(h.size(), 36u);
        EXPECT_EQ(LittleEndian::U16(h.data() + 24), 0) << "no size without an index";
        if (p.kind == Kind::Empty && m_fake) {
            // Total frames 0: nothing beyond the head of the file is read.
            const int64_t base = s_card->Card().EntryAddress(p.index);
            // Compares where each read starts, not where it ends: it must start before byte 512 of
            // the file.
            for (const auto& r : m_fake->Reads()) EXPECT_LT(r.position, uint64_t(base) + 512);
        }
    }
}

// The RIFF part of a recording, copied out of the card through a card file
// window, is an AVI that FFmpeg reads: MJPEG video and IMA ADPCM sound with
// every frame and chunk, all of which decode. Both picture forms: the
// two-channel 1280 x 480 pictures and the recorder's own JPEG form.
class CardRecordingExtractTest : public CardRecordingTest {};
// Runs on the image file only. The inherited fixture still builds and removes its own card for
// this suite.
INSTANTIATE_TEST_SUITE_P(Backends, CardRecordingExtractTest, ::testing::Values(Backend::ImageFile),
                         [](const ::testing::TestParamInfo<Backend>&) { return "ImageFile"; });

TEST_P(CardRecordingExtractTest, ExtractedRecordingIsAnAviForFfprobe)
{
    if (!ExternalChecker::Have("ffprobe") || !ExternalChecker::Have("ffmpeg")) GTEST_SKIP() << "no ffprobe or ffmpeg";
    const std::string dir = ExternalChecker::ScratchDir("card-recording-extract");
    for (const Planned& p : s_plan) {
        // One recording for each picture form: entry 0 of the plan is from the two-channel group
        // and entry 3 is the 720-high one.
        if (p.kind != Kind::Normal || (p.index != s_plan[0].index && p.index != s_plan[3].index)) continue;
        SCOPED_TRACE(p.index);
        const RecordingSpec& spec = *s_card->Spec(p.index);
        const RecordingFile& file = *s_card->Recording(p.index);
        TDiskFileIO window;
        ASSERT_NE(window.Open(RecordingCardBuilder::FileName(p.index).c_str(), "rb"), nullptr);
        // The window spans the whole fixed-size card file, so its end says nothing about where the
        // AVI stops. That comes from the RIFF header below.
        EXPECT_EQ(window.Seek(0, 2), int64_t(kRecordingFileSize));
        uint8_t head[12];
        window.Seek(0, 0);
        ASSERT_EQ(window.Read(head, 12), 12u);
        ASSERT_EQ(std::memcmp(head, "RIFF", 4), 0);
        // The RIFF size field leaves out the tag and itself, hence the 8: a field of 1000 means
        // 1008 bytes. Widening first keeps a huge field from wrapping round.
        const uint64_t total = uint64_t(LittleEndian::U32(head + 4)) + 8;
        // Checked before the vector is allocated, so a wrong size field ends the test here.
        ASSERT_LT(total, kRecordingFileSize);
        std::vector<uint8_t> bytes(total);
        window.Seek(0, 0);
        // Reads at most 1 MiB at a time, with the remainder in the last step: 2.5 MiB would take
        // reads of 1, 1 and 0.5 MiB.
        for (uint64_t done = 0; done < total;) {
            const uint32_t n = uint32_t(std::min<uint64_t>(1 << 20, total - done));
            ASSERT_EQ(window.Read(bytes.data() + done, n), n);
            done += n;
        }
        window.Close();
        const std::string path = dir + "/" + RecordingCardBuilder::FileName(p.index) + ".avi";
        ASSERT_TRUE(ExternalChecker::WriteFile(path, bytes));

        auto format = ExternalChecker::Run(
            {"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "default=nw=1", path});
        EXPECT_EQ(format.status, 0) << format.err;
        EXPECT_NE(format.out.find("format_name=avi"), std::string::npos) << format.out;

        auto video = ExternalChecker::ProbeStream(path, "v:0");
        EXPECT_EQ(video["codec_name"], "mjpeg");
        EXPECT_EQ(video["width"], std::to_string(spec.width));
        EXPECT_EQ(video["height"], std::to_string(spec.height));
        EXPECT_EQ(video["nb_read_packets"], std::to_string(file.totalFrames));
        auto audio = ExternalChecker::ProbeStream(path, "a:0");
        EXPECT_EQ(audio["codec_name"], "adpcm_ima_wav");
        EXPECT_EQ(audio["sample_rate"], "8080");
        EXPECT_EQ(audio["channels"], "1");
        // The demuxer hands the sound out block by block: 16 per second.
        EXPECT_EQ(audio["nb_read_packets"], std::to_string(16 * file.audio.size()));
        // Together with the packet count this gives 4096 / 16 = 256 bytes a packet on average, the
        // ADPCM block size.
        EXPECT_EQ(ExternalChecker::PacketBytes(path, "a:0"), 4096ll * (long long)file.audio.size());

        std::string messages;
        EXPECT_TRUE(ExternalChecker::DecodesCleanly(path, &messages)) << messages;
        std::remove(path.c_str());
    }
    std::filesystem::remove_all(dir);
}

TEST(RecordingCardBuilder, GroupStartTimesFollowOneAnother)
{
    // The bytes are year, month, day, hour, minute and second. Two seconds after 23:59:59 on 31
    // December carry through every field to 00:00:01 on 1 January of year 18.
    uint8_t t[6] = {17, 12, 31, 23, 59, 59};
    RecordingCardBuilder::AddSeconds(t, 2);
    EXPECT_EQ(std::vector<uint8_t>(t, t + 6), (std::vector<uint8_t>{18, 1, 1, 0, 0, 1}));
    // Year 20 is a leap year, so one day after 28 February is the 29th and not 1 March.
    uint8_t leap[6] = {20, 2, 28, 12, 0, 0};
    RecordingCardBuilder::AddSeconds(leap, 86400);
    EXPECT_EQ(leap[1], 2);
    EXPECT_EQ(leap[2], 29);
}
