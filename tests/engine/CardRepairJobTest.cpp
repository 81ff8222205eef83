// The repair job on a copy of a generated card: the stretch of a second's
// video entries, the exact sectors a repair changes, playback of the
// repaired recording, and the refusals and failures that leave the card as
// it was.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "common/LittleEndian.h"
#include "engine/CardRepairJob.h"
#include "engine/EngineMessages.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/CardJobRig.h"
#include "fixtures/MemoryFileIO.h"
#include "fixtures/NullAudioSink.h"
#include "fixtures/PeakResidentWatch.h"
#include "fixtures/RecordingPlayer.h"
#include "fixtures/RecordingVideoOutput.h"
#include "fixtures/ZTEngineRig.h"
#include "media/ZTCardAVICodec.h"

namespace {

constexpr uint32_t kVideo = 0x63643030;
constexpr uint32_t kAudio = 0x62773130;

// Ten frames a second recorded, but a frame rate of 25 in the header (the
// stretch fills each second up to 25 video entries). Never finished: no
// index, frame counts 0, and the RIFF size the recorder gives the file it
// starts, the whole pre-allocated 128 MiB (the repair leaves it alone, so
// the reader's walk over the RIFF reaches the rebuilt index).
RecordingSpec Unfinished(uint32_t seconds = 3, uint8_t headerRate = 25)
{
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 10;
    s.seconds = seconds;
    s.writeIndex = false;
    s.avihTotalFrames = 0;
    s.gps = RecordingFileBuilder::Track(3);
    s.gsensor = RecordingFileBuilder::Samples(4);
    s.patches.push_back({132, {headerRate}});
    std::vector<uint8_t> riffSize(4);
    LittleEndian::PutU32(riffSize.data(), uint32_t(kRecordingFileSize - 8));
    s.patches.push_back({4, riffSize});
    return s;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return LittleEndian::U32(b.data() + at); }

// The recording at R read back from the fake disk (header, movie data,
// index, side areas), for the reader.
SparseBytes ReadBack(const velkor::FakeRawDiskBackend& fake, uint64_t R, uint64_t upTo)
{
    SparseBytes img(kRecordingFileSize);
    img.Write(0, fake.GetData(CardJobRig::kDrive, R, size_t(upTo)));
    img.Write(kIqAreaOffset, fake.GetData(CardJobRig::kDrive, R + kIqAreaOffset, 3 * kSideAreaSize));
    return img;
}

// Video frames the reader delivers, in file order, from the recording at R
// on the fake disk.
size_t ReadableFrames(const velkor::FakeRawDiskBackend& fake, uint64_t R, uint64_t upTo)
{
    SparseBytes img = ReadBack(fake, R, upTo);
    MemoryFileIO r(&img), w(&img);
    ZTCardAVICodec codec(&r, &w);
    MediaDecoderInstance* d = codec.Decoder();
    if (d->Open("PICT0001", true) != 0) return 0;
    MediaVideoFrame* frame = nullptr;
    size_t n = 0;
    while (d->ReadNextVideoFrame(&frame)) ++n;
    if (frame) d->ReleaseVideoFrame(frame);
    return n;
}

}  // namespace

TEST(CardRepairJobTest, StretchSpreadsTheSecondsVideoEntries)
{
    auto counts = [](size_t n, uint32_t r) {
        std::vector<int> c(n, 0);
        for (size_t s : CardRepairJob::StretchSlots(n, r)) ++c.at(s);
        return c;
    };
    EXPECT_EQ(counts(10, 25), (std::vector<int>{3, 3, 2, 3, 2, 3, 2, 3, 2, 2}));
    std::vector<int> only(24, 1);
    only[0] = 2;
    EXPECT_EQ(counts(24, 25), only);
    EXPECT_EQ(counts(10, 20), std::vector<int>(10, 1));  // 20 or less: no stretch
    EXPECT_EQ(counts(30, 25), std::vector<int>(30, 1));  // more than r: as they are
    EXPECT_TRUE(CardRepairJob::StretchSlots(0, 25).empty());
    for (uint32_t r = 21; r <= 255; ++r)
        for (size_t n = 1; n < r; ++n) {
            const auto slots = CardRepairJob::StretchSlots(n, r);
            ASSERT_EQ(slots.size(), r);
            ASSERT_EQ(slots.back(), n - 1) << n << " " << r;
        }
}

TEST(CardRepairJobTest, RepairRebuildsTheIndexAndChangesOnlyItsSectors)
{
    JobCardBuilder card;
    RecordingSpec good;
    good.seconds = 1;
    card.Place(0, good);
    const uint64_t R = card.Place(1, Unfinished());
    card.Place(2, good);
    CardJobRig rig(card);
    auto s = rig.Session({MakeJob(1, 1, 1)});
    ASSERT_EQ(s->playList.size(), 3u);

    ASSERT_TRUE(CardRepairJob::Run(*s));
    EXPECT_EQ(rig.owner.Ids(),
              (std::vector<uint32_t>{WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_REPAIR_COMPLETE, WM_JOB_FINISHED}));
    EXPECT_EQ(rig.unmounts, 1);

    const RecordingFile& f = card.File(1);
    const uint64_t I = R + f.moviSize + 500;
    ASSERT_EQ(I % 512, 0u);
    // 3 seconds of 10 frames stretched to 25, and 3 audio entries: 78 entries
    // in index sectors of 31, 32 and 15.
    const std::set<uint64_t> expected = {R, I, I + 512, I + 1024, R + kGSensorAreaOffset, R + kGpsAreaOffset};
    EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, card.Card()), expected);

    const std::vector<uint8_t> head = rig.fake.GetData(CardJobRig::kDrive, R, 512);
    const uint32_t V = 1 + 75;
    EXPECT_EQ(Le32(head, 48), V);
    EXPECT_EQ(Le32(head, 140), V);
    EXPECT_EQ(Le32(head, 408), uint32_t(V / 30.0 * 32));
    EXPECT_EQ(s->playList[1].TotalFrames(), V);

    const std::vector<uint8_t> ix = rig.fake.GetData(CardJobRig::kDrive, I, 3 * 512);
    EXPECT_EQ(std::memcmp(ix.data(), "00dc", 4), 0);
    EXPECT_EQ(Le32(ix, 4), 16u);
    EXPECT_EQ(std::memcmp(ix.data() + 8, "idx1", 4), 0);
    EXPECT_EQ(Le32(ix, 12), 78u * 16);
    // The entries: per second the ten frames repeated 3,3,2,3,2,3,2,3,2,2
    // times, then the second's audio chunk; offsets counted from 508.
    std::vector<uint32_t> expectOffsets;
    std::vector<uint32_t> expectIds;
    const std::vector<int> repeat = {3, 3, 2, 3, 2, 3, 2, 3, 2, 2};
    size_t c = 0;
    for (int sec = 0; sec < 3; ++sec) {
        for (int v = 0; v < 10; ++v, ++c)
            for (int k = 0; k < repeat[size_t(v)]; ++k) {
                expectIds.push_back(kVideo);
                expectOffsets.push_back(uint32_t(f.chunks[c].header - 508));
            }
        expectIds.push_back(kAudio);
        expectOffsets.push_back(uint32_t(f.chunks[c++].header - 508));
    }
    for (size_t e = 0; e < 78; ++e) {
        const size_t at = 16 + e * 16;
        ASSERT_EQ(Le32(ix, at), expectIds[e]) << e;
        EXPECT_EQ(Le32(ix, at + 4), 0x10u);
        EXPECT_EQ(Le32(ix, at + 8), expectOffsets[e]) << e;
    }
    EXPECT_EQ(Le32(ix, 16 + 78 * 16), 0u);  // the rest of the last sector stays zero
    // The side areas read as empty now.
    EXPECT_EQ(rig.fake.GetData(CardJobRig::kDrive, R + kGpsAreaOffset, 4), std::vector<uint8_t>(4, 0));

    // The repaired recording plays through the player: every indexed frame.
    SparseBytes img = ReadBack(rig.fake, R, I + 1536 - R);
    MemoryFileIO r1(&img), w1(&img), r2(&img), w2(&img);
    ZTCardAVICodec a(&r1, &w1), b(&r2, &w2);
    RecordingVideoOutput video;
    NullAudioSink audio(NullAudioSink::Mode::RealTime);
    RecordingPlayer player(&video, &audio);
    player.SetCodecs(a.Decoder(), b.Decoder());
    player.SetPlayList({{"PICT0002", kRecordingFileSize}});
    ASSERT_EQ(player.PlayIndex(0), 0);
    ASSERT_EQ(player.Play(), 0);
    ASSERT_TRUE(player.WaitForEvent(PlayCtrl::kEventListEnd, 1, 20000));
    player.WaitStopped(5000);
    EXPECT_GE(player.Frames().size(), 70u);
    EXPECT_EQ(a.Decoder()->GetTotalFrames() == 0 ? b.Decoder()->GetTotalFrames() : a.Decoder()->GetTotalFrames(), V);
}

// The reader walks the RIFF only up to its size, so the rebuilt index is
// found only when the RIFF covers it. An unfinished recording whose RIFF
// size the recorder left short of the index (ending at the movie list, or
// never written) gets it raised to the end of the new index, in the header
// sector that the repair rewrites anyway; a RIFF size that already reaches
// past the index stays as it is.
TEST(CardRepairJobTest, RepairedRecordingsRiffCoversTheRebuiltIndex)
{
    struct Case {
        const char* name;
        std::function<uint32_t(uint32_t S)> riff;  // the unfinished recording's RIFF size
        bool raised;
    };
    const std::vector<Case> cases = {
        {"ends at the movie list", [](uint32_t S) { return S + 508; }, true},
        {"never written", [](uint32_t) { return 0u; }, true},
        {"ends inside the movie data", [](uint32_t S) { return S / 2; }, true},
        {"the whole pre-allocated file", [](uint32_t) { return uint32_t(kRecordingFileSize - 8); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobCardBuilder card;
        const uint64_t R = card.Place(0, Unfinished());
        const RecordingFile& f = card.File(0);
        const uint32_t riff = c.riff(f.moviSize);
        uint8_t v[4];
        LittleEndian::PutU32(v, riff);
        card.Card().WriteAt(R + 4, v, 4);
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 1)});
        ASSERT_TRUE(CardRepairJob::Run(*s));

        const uint64_t I = R + f.moviSize + 500;
        const std::set<uint64_t> expected = {R, I, I + 512, I + 1024, R + kGSensorAreaOffset, R + kGpsAreaOffset};
        EXPECT_EQ(rig.fake.ChangedSectors(CardJobRig::kDrive, card.Card()), expected);
        // 78 index entries (see above): the RIFF then ends with the index.
        const std::vector<uint8_t> head = rig.fake.GetData(CardJobRig::kDrive, R, 512);
        EXPECT_EQ(Le32(head, 4), c.raised ? uint32_t(I - R + 8 + 78 * 16) : riff);
        // Only bytes 4..7 differ from what the repair writes anyway.
        std::vector<uint8_t> before = card.Card().ReadAt(R, 512);
        for (size_t at : {4, 48, 140, 408})
            for (size_t k = 0; k < 4; ++k) before[at + k] = head[at + k];
        EXPECT_EQ(before, head);
        EXPECT_EQ(Le32(head, 504), f.moviSize);
        EXPECT_EQ(ReadableFrames(rig.fake, R, I + 1536 - R), 75u);
    }
}

TEST(CardRepairJobTest, RepairingTwiceGivesTheSameCard)
{
    JobCardBuilder card;
    card.Place(0, Unfinished(2));
    CardJobRig rig(card);
    auto s = rig.Session({MakeJob(0, 0, 1), MakeJob(0, 0, 1)});
    ASSERT_TRUE(CardRepairJob::Run(*s));
    EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_JOB_PROGRESS,
                                                      WM_REPAIR_COMPLETE, WM_JOB_FINISHED}));
    const uint64_t R = card.FileAddress(0);
    const auto once = rig.fake.GetData(CardJobRig::kDrive, R, 0x100000);
    auto s2 = rig.Session({MakeJob(0, 0, 1)});
    ASSERT_TRUE(CardRepairJob::Run(*s2));
    EXPECT_EQ(rig.fake.GetData(CardJobRig::kDrive, R, 0x100000), once);
}

TEST(CardRepairJobTest, ScanEndingAfterVideoDropsTheLastVideoEntry)
{
    JobCardBuilder card;
    RecordingSpec spec = Unfinished(1, 10);
    spec.frames = 14;  // 10 frames, audio, 4 frames, audio: cut the last audio chunk away below
    spec.audio = true;
    const uint64_t R = card.Place(0, spec);
    // The second audio chunk becomes an unknown id: the scan ends after 4 video chunks.
    const RecordingFile& f = card.File(0);
    card.Card().WriteAt(R + f.chunks.back().header, "JUNK", 4);
    CardJobRig rig(card);
    auto s = rig.Session({MakeJob(0, 0, 1)});
    ASSERT_TRUE(CardRepairJob::Run(*s));
    const auto head = rig.fake.GetData(CardJobRig::kDrive, R, 512);
    EXPECT_EQ(Le32(head, 48), 1u + 10 + 3);
    const uint64_t I = R + f.moviSize + 500;
    const auto ix = rig.fake.GetData(CardJobRig::kDrive, I, 512);
    EXPECT_EQ(Le32(ix, 12), (10u + 1 + 3) * 16);
}

TEST(CardRepairJobTest, AnAudioChunkWithNoVideoBeforeItIsIndexedWithoutStretch)
{
    JobCardBuilder card;
    const uint64_t R = card.Place(0, Unfinished(1));
    // The first chunk becomes a sound chunk: nothing pending to stretch.
    const RecordingFile& f = card.File(0);
    card.Card().WriteAt(R + f.chunks[0].header, "01wb", 4);
    CardJobRig rig(card);
    auto s = rig.Session({MakeJob(0, 0, 1)});
    ASSERT_TRUE(CardRepairJob::Run(*s));
    const uint64_t I = R + f.moviSize + 500;
    const auto ix = rig.fake.GetData(CardJobRig::kDrive, I, 1024);
    // 01wb, then the nine frames stretched to 25, then the second's 01wb.
    EXPECT_EQ(Le32(ix, 12), 27u * 16);
    EXPECT_EQ(Le32(ix, 16), kAudio);
    EXPECT_EQ(Le32(ix, 16 + 8), 4u);
    for (size_t e = 1; e <= 25; ++e) EXPECT_EQ(Le32(ix, 16 + 16 * e), kVideo) << e;
    EXPECT_EQ(Le32(ix, 16 + 16 * 26), kAudio);
    EXPECT_EQ(Le32(rig.fake.GetData(CardJobRig::kDrive, R, 512), 48), 1u + 25);
}

TEST(CardRepairJobTest, RefusedRepairsLeaveTheCardByteIdentical)
{
    struct Case {
        const char* name;
        std::function<void(RecordingSpec&, const RecordingFile&)>
            damage;  // on the recording's description or on the image
        bool patchImage;
    };
    const std::vector<std::pair<const char*, std::function<uint32_t(uint32_t)>>> sizes = {
        {"S = 0", [](uint32_t) { return 0u; }},
        {"S misaligned", [](uint32_t s) { return s + 100; }},
        {"I inside the movie data", [](uint32_t s) { return s - 2048; }},
        {"I in the side areas", [](uint32_t) { return 0x7FE8000u - 500; }},
    };
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        JobCardBuilder card;
        const uint64_t R = card.Place(0, Unfinished(2));
        uint8_t v[4];
        LittleEndian::PutU32(v, size(card.File(0).moviSize));
        card.Card().WriteAt(R + 504, v, 4);
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 1)});
        EXPECT_FALSE(CardRepairJob::Run(*s));
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
        EXPECT_TRUE(rig.fake.ChangedSectors(CardJobRig::kDrive, card.Card()).empty());
        EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_PROGRESS}));  // no completion
    }
    {
        SCOPED_TRACE("a chunk size that reaches past the index position");
        JobCardBuilder card;
        const uint64_t R = card.Place(0, Unfinished(2));
        uint8_t v[4];
        LittleEndian::PutU32(v, 0x100000);
        card.Card().WriteAt(R + card.File(0).chunks[3].header + 4, v, 4);
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 1)});
        EXPECT_FALSE(CardRepairJob::Run(*s));
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
    }
    {
        SCOPED_TRACE("volume stays mounted");
        JobCardBuilder card;
        card.Place(0, Unfinished(2));
        CardJobRig rig(card);
        rig.unmountAnswer = false;
        auto s = rig.Session({MakeJob(0, 0, 1)});
        EXPECT_FALSE(CardRepairJob::Run(*s));
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
    }
}

TEST(CardRepairJobTest, ReadFailuresBeforeTheFirstWriteChangeNothing)
{
    JobCardBuilder card;
    const uint64_t R = card.Place(0, Unfinished(2));
    for (uint64_t at : {R, R + card.File(0).chunks[5].header, R + card.File(0).moviSize + 500}) {
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 1)});
        rig.fake.FailReadAt(at);
        EXPECT_FALSE(CardRepairJob::Run(*s));
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
        EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_PROGRESS}));
    }
}

TEST(CardRepairJobTest, AWriteFailureEndsTheJobWithoutCompletion)
{
    JobCardBuilder card;
    card.Place(0, Unfinished(2));
    CardJobRig rig(card);
    auto s = rig.Session({MakeJob(0, 0, 1)});
    rig.fake.FailWriteCall(2);
    EXPECT_FALSE(CardRepairJob::Run(*s));
    EXPECT_EQ(rig.owner.Ids(), (std::vector<uint32_t>{WM_JOB_PROGRESS}));
}

// As the main window does it: the card opened and listed, the source
// stopped, the repair started through the flat interface, the card listed
// again and the repaired recording played to its end.
TEST(CardRepairJobTest, RepairedRecordingPlaysThroughTheEngine)
{
    JobCardBuilder card;
    RecordingSpec good;
    good.width = 640;
    good.height = 480;
    good.seconds = 1;
    card.Place(0, good);
    card.Place(1, Unfinished());
    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string drive = rig.AddCardImage(card.Card(), "repair_engine");
    ASSERT_FALSE(drive.empty());
    ASSERT_EQ(rig.OpenCard(drive), (ZTEngineRig::CardOpen{0, 0, 1, 2}));
    ZT_SetVolumePath(rig.ctrl, ("\\\\.\\" + drive.substr(0, 2)).c_str());

    auto frames = [&] {
        std::vector<uint32_t> out;
        for (const ZTFileInfo* e = ZT_GetFirstFileInfo(p, nullptr); e; e = ZT_GetNextFileInfo(p, e))
            out.push_back(e->totalFrames);
        return out;
    };
    ASSERT_EQ(frames(), (std::vector<uint32_t>{10, 0}));

    GroupJob jobs[1];
    jobs[0].m_dwSeq = 1;
    jobs[0].m_nSkip = 1;
    jobs[0].m_nTake = 1;
    jobs[0].SetPath(rig.ScratchFolder("repair_engine_out") + "/R");
    rig.log.Clear();
    ZT_StopSource(rig.ctrl);
    ASSERT_TRUE(ZT_RepairByGroup(rig.ctrl, jobs, 1, 0));
    ASSERT_TRUE(rig.log.WaitFor(WM_JOB_FINISHED, 1, 20000));
    std::vector<uint32_t> ids;
    for (const auto& r : rig.log.Records()) ids.push_back(r.message);
    EXPECT_EQ(ids, (std::vector<uint32_t>{WM_JOB_PROGRESS, WM_JOB_PROGRESS, WM_REPAIR_COMPLETE, WM_JOB_FINISHED}));

    ZT_StopSource(rig.ctrl);
    ZT_LoadFileEntry();
    ZT_Close(p);
    ASSERT_EQ(ZT_LoadFileList(p, nullptr), 2);
    ASSERT_EQ(frames(), (std::vector<uint32_t>{10, 76}));

    rig.log.Clear();
    ASSERT_EQ(ZT_PlayIndex(p, 1), 0);
    ASSERT_TRUE(rig.log.WaitFor(WM_POSITION_RANGE, 1, 5000));
    EXPECT_EQ(rig.log.Of(WM_POSITION_RANGE)[0].lParam, 76);
    ASSERT_TRUE(ZT_Play(p));
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, 60000));
    std::set<intptr_t> positions;
    for (const auto& r : rig.log.Of(WM_PLAY_POSITION)) positions.insert(r.lParam);
    EXPECT_GE(positions.size(), 38u);
    // 75 indexed frames: the frame count of a repair is one more.
    EXPECT_EQ(*positions.rbegin(), 74);
    EXPECT_EQ(rig.log.Count(WM_PLAYER_ERROR), 0u);
}

namespace {

// The recording at R made of `seconds` seconds of one video and one audio
// chunk of 8 bytes, each in a sector of its own, with the index position
// at R + indexOffset (after the movie data).
void OneFrameSeconds(JobCardBuilder& card, uint64_t R, uint32_t seconds, uint64_t indexOffset)
{
    std::vector<uint8_t> movie(size_t(seconds) * 2 * 512, 0);
    for (uint32_t k = 0; k < 2 * seconds; ++k) {
        uint8_t* p = movie.data() + size_t(k) * 512;
        LittleEndian::PutU32(p, k % 2 ? kAudio : kVideo);
        LittleEndian::PutU32(p + 4, 8);
    }
    card.Card().WriteAt(R + 512, movie);
    // Nothing of the recording the builder placed there is left behind it.
    card.Card().WriteAt(R + 512 + movie.size(), std::vector<uint8_t>(2 << 20, 0));
    uint8_t s[4];
    LittleEndian::PutU32(s, uint32_t(indexOffset - 500));
    card.Card().WriteAt(R + 504, s, 4);
    card.Card().WriteAt(R + indexOffset, std::vector<uint8_t>(512, 0));
}

}  // namespace

// The plan's verdict on the index's room: an index that just fits is
// planned, one sector less room refuses it; one frame a second at frame
// rate 255 (thirty thousand seconds stretched to 256 entries each would be
// 123 MB of index, with 10 MB of room) is refused without building it, and
// nothing is written.
TEST(CardRepairJobTest, IndexRoomDecidesThePlanWithoutBuildingTooMuch)
{
    const uint64_t side = CardRepairJob::kSideAreas;
    const uint32_t seconds = 1000;
    // Rate 25: every second becomes 25 video entries and its audio entry.
    const size_t sectors = (1 + 26 * size_t(seconds)) / 32 + 1;
    struct Case {
        const char* name;
        uint32_t seconds;
        uint8_t rate;
        uint64_t indexOffset;
        bool ok;
    };
    const Case cases[] = {
        {"index fills the room exactly", seconds, 25, side - sectors * 512, true},
        {"one sector short", seconds, 25, side - (sectors - 1) * 512, false},
        {"one frame a second at rate 255", 30000, 255, side - (10u << 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobCardBuilder card;
        const uint64_t R = card.Place(0, Unfinished(1));
        OneFrameSeconds(card, R, c.seconds, c.indexOffset);
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 1)});
        const PeakResidentWatch memory;
        const CardRepairJob::Plan plan = CardRepairJob::PlanFile(*s, R, c.rate);
        EXPECT_EQ(plan.ok, c.ok) << plan.reason;
        EXPECT_LT(memory.Growth(), 100ull << 20);
        if (c.ok) {
            EXPECT_EQ(plan.index.size(), sectors);
            EXPECT_EQ(plan.entries, 26u * c.seconds + 1);
        } else {
            EXPECT_EQ(plan.reason, "the index would reach the side areas");
            EXPECT_TRUE(plan.index.empty());
        }
        EXPECT_EQ(rig.fake.WriteCount(), 0u);
    }
}
