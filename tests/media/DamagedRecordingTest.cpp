// Recordings whose size fields are damaged, read end to end through the card
// volume and the card codec (on a fake card) and through the saved-file
// codec: each opens or is refused as a damaged recording, plays and seeks
// without error, plays the frames that lie before the damage, and costs no
// more memory, reads and time than its real data.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "card/DirectoryEntry.h"
#include "card/TDiskFileIO.h"
#include "card/TDiskSystem.h"
#include "common/LittleEndian.h"
#include "fixtures/AviRiffWalk.h"
#include "fixtures/ExternalChecker.h"
#include "fixtures/MemoryFileIO.h"
#include "fixtures/PeakResidentWatch.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "fixtures/SavedRecordingBuilder.h"
#include "media/ZTAVICodec.h"
#include "media/ZTCardAVICodec.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"

namespace {

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kResidentLimit = 200 * kMiB;
constexpr double kSecondsLimit = 10.0;

uint64_t WrittenBytes(const SparseBytes& bytes)
{
    uint64_t n = 0;
    for (const auto& [offset, data] : bytes.Extents()) n += data.size();
    return n;
}

std::vector<uint8_t> Le32(uint32_t v)
{
    std::vector<uint8_t> b(4);
    LittleEndian::PutU32(b.data(), v);
    return b;
}

// What playing a recording gave: frames read in order, sound chunks, and
// the first frame after each seek.
struct Played {
    uint32_t frames = 0;
    uint32_t sounds = 0;
    bool framesInOrder = true;
    int seekZero = 0, seekFive = 0;
    int frameAfterSeekZero = -1;
};

Played Play(MediaDecoderInstance* dec)
{
    Played p;
    MediaVideoFrame* frame = nullptr;
    while (dec->ReadNextVideoFrame(&frame)) {
        if (frame->frameIndex != p.frames) p.framesInOrder = false;
        if (++p.frames > 100000) break;
    }
    MediaAudioChunk* chunk = nullptr;
    while (dec->ReadAudioChunkAlloc(&chunk))
        if (++p.sounds > 100000) break;
    p.seekFive = dec->SeekVideo(5);
    p.seekZero = dec->SeekVideo(0);
    if (dec->ReadNextVideoFrame(&frame)) p.frameAfterSeekZero = int(frame->frameIndex);
    dec->ReleaseVideoFrame(frame);
    dec->FreeAudioChunk(chunk);
    return p;
}

RecordingSpec SmallSpec()
{
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 5;
    s.seconds = 3;
    return s;
}

}  // namespace

// Card recordings: the volume's window, the codec's record and side data,
// and the reader, on damaged size fields.
TEST(DamagedRecording, CardRecordingsStayBoundedAndPlay)
{
    const RecordingFile plan = RecordingFileBuilder::Build(SmallSpec());
    const uint64_t idx1Size = uint64_t(plan.moviSize) + 512;  // "idx1" at S + 508
    struct Case {
        const char* name;
        uint32_t entrySize;  // the directory entry's size field
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;
        bool writeIndex;
        std::optional<uint32_t> moviSize;
        bool indexed;  // whether the seek has an index to work with
    };
    const Case cases[] = {
        {"entry size 0xFFFFFFFF, index size 0xFFFFFFF0", 0xFFFFFFFFu, {{idx1Size, Le32(0xFFFFFFF0u)}}, true, {}, true},
        {"intact 128 MiB recording, index size 0xFFFFFFF0",
         0x08000000u,
         {{idx1Size, Le32(0xFFFFFFF0u)}},
         true,
         {},
         true},
        {"no index, movie list over zeros to the side areas",
         0x08000000u,
         {},
         false,
         uint32_t(kIqAreaOffset - 508),
         false},
        {"movie list size of four letters", 0x08000000u, {}, true, LittleEndian::FourCC("ABCD"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSpec spec = SmallSpec();
        spec.gps = RecordingFileBuilder::Track(2, 5);
        spec.patches = c.patches;
        spec.writeIndex = c.writeIndex;
        spec.moviSize = c.moviSize;
        RecordingCardBuilder card;
        ASSERT_EQ(card.AddRecording(spec), 0);
        DirectoryEntry entry = card.Card().EntryAt(0);
        LittleEndian::PutU32(entry.bytes + DirectoryEntry::kOffFileSize, c.entrySize);
        card.Card().SetEntryAt(0, entry);
        velkor::FakeRawDiskBackend fake;
        fake.AddCard(0, card.Card(), 'D');
        velkor::ScopedRawDiskBackend scoped(fake);
        // The volume lets go of the fake card even when a check fails.
        struct Release {
            ~Release()
            {
                TDiskSystem::Global().CloseAll();
                TDiskSystem::Global().CloseDevice();
            }
        } release;
        const uint64_t realData = WrittenBytes(card.Recording(0)->bytes);

        PeakResidentWatch watch;
        TDiskSystem& volume = TDiskSystem::Global();
        ASSERT_EQ(volume.Init('D'), 0);
        // The list keeps the field as read; the window reaches no further
        // than a recording file.
        ASSERT_EQ(volume.GetEntryList().size(), 1u);
        EXPECT_EQ(volume.GetEntryList()[0].FileSize(), c.entrySize);
        {
            TDiskFileIO window;
            ASSERT_NE(window.Open("PICT0001", "rb"), nullptr);
            EXPECT_EQ(window.GetSize(), 0x08000000u);
        }
        fake.ClearCalls();
        {
            ZTCardAVICodec codec;
            MediaDecoderInstance* dec = codec.Decoder();
            ASSERT_EQ(dec->Open("PICT0001", true), 0);
            uint32_t size = 0;
            uint8_t* header = codec.ReadHeader(&size);
            EXPECT_EQ(size, 36u);
            codec.FreeData(header);
            uint8_t* gps = codec.ReadGpsData(&size);
            EXPECT_EQ(size, 2u * 32);
            codec.FreeData(gps);

            const Played p = Play(dec);
            EXPECT_EQ(p.frames, 15u);
            EXPECT_TRUE(p.framesInOrder);
            EXPECT_EQ(p.sounds, 3u);
            if (c.indexed) {
                EXPECT_EQ(p.seekFive, 5);
                EXPECT_EQ(p.seekZero, 0);
            } else {
                EXPECT_EQ(p.seekFive, -1);
            }
            EXPECT_EQ(p.frameAfterSeekZero, 0);
            dec->Close();
        }
        uint64_t read = 0;
        for (const auto& call : fake.Reads()) read += call.size;
        EXPECT_LE(read, 2 * (realData + kMiB)) << "real data " << realData;
        volume.CloseAll();
        volume.CloseDevice();
        EXPECT_LT(watch.Growth(), kResidentLimit);
        EXPECT_LT(watch.Seconds(), kSecondsLimit);
    }
}

// A saved recording whose trailer chunk sizes are 0xFFFFFFF0: its movie
// plays, and no trailer chunk is answered or allocated.
TEST(DamagedRecording, SavedFileTrailerSizesStayBounded)
{
    SavedRecordingSpec spec;
    spec.seconds = 2;
    spec.header = SavedRecordingBuilder::Header({17, 3, 5, 14, 30, 0}, 2);
    spec.gps = RecordingFileBuilder::Track(3);
    spec.gsensor = RecordingFileBuilder::Samples(4, 2);
    const std::string path = ExternalChecker::ScratchDir("damaged-saved") + "/saved.avi";
    ASSERT_TRUE(SavedRecordingBuilder::Write(path, spec));
    const std::vector<uint8_t> file = ExternalChecker::ReadFile(path);
    SparseBytes image(file.size());
    image.Write(0, file);
    const auto trailer = AviRiffWalk::Trailer(file);
    ASSERT_GE(trailer.size(), 4u);
    for (const auto& chunk : trailer) image.WriteLE32(chunk.header + 4, 0xFFFFFFF0u);

    // Trailer sizes too large for a saved file but inside this file's length.
    SparseBytes roomy = image;
    roomy.SetSize(file.size() + (14u * 32u * 1024u) + 4096);
    for (const SparseBytes* bytes : {&image, &roomy}) {
        SCOPED_TRACE(bytes == &image ? "sizes past the end" : "sizes past the cap");
        PeakResidentWatch watch;
        MemoryFileIO reader(bytes), writer(bytes);
        ZTAVICodec codec(&reader, &writer);
        MediaDecoderInstance* dec = codec.Decoder();
        ASSERT_EQ(dec->Open(path.c_str(), true), 0);
        uint32_t size = 1;
        EXPECT_EQ(codec.ReadHeader(&size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(codec.ReadGpsData(&size), nullptr);
        GSensorHeader h;
        EXPECT_EQ(codec.ReadGSensorData(&size, &h), nullptr);
        const Played p = Play(dec);
        EXPECT_EQ(p.frames, 20u);
        EXPECT_EQ(p.sounds, 2u);
        // The start of the second of frame 5, never past it.
        EXPECT_GE(p.seekFive, 0);
        EXPECT_LE(p.seekFive, 5);
        EXPECT_EQ(p.frameAfterSeekZero, 0);
        dec->Close();
        uint64_t read = 0;
        for (const auto& call : reader.Reads()) read += call.count;
        EXPECT_LE(read, 2 * (file.size() + kMiB));
        EXPECT_LT(reader.LargestRead(), 14u * 32u * 1024u);
        EXPECT_LT(watch.Growth(), kResidentLimit);
        EXPECT_LT(watch.Seconds(), kSecondsLimit);
    }
}
