// The play loop and the reader over the fake decoder and the fake outputs.
// Timing checks use generous bounds: they must hold on a loaded machine
// under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "engine/PlayClock.h"
#include "fixtures/FakeDecoder.h"
#include "fixtures/NullAudioSink.h"
#include "fixtures/RecordingPlayer.h"
#include "fixtures/RecordingVideoOutput.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace {

using E = PlayCtrl;

struct Rig {
    std::shared_ptr<FakeDecoder::Library> library = std::make_shared<FakeDecoder::Library>();
    FakeDecoder a{library};
    FakeDecoder b{library};
    RecordingVideoOutput video;
    NullAudioSink audio;
    std::unique_ptr<RecordingPlayer> player;

    explicit Rig(NullAudioSink::Mode mode = NullAudioSink::Mode::RealTime, uint32_t videoWindow = 0) : audio(mode)
    {
        if (videoWindow)
            player = std::make_unique<RecordingPlayer>(&video, &audio, videoWindow);
        else
            player = std::make_unique<RecordingPlayer>(&video, &audio);
        player->SetCodecs(&a, &b);
    }
    void SetFiles(const std::vector<FakeDecoder::File>& files)
    {
        std::vector<ListFileInfo> list;
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string path = "f" + std::to_string(i) + ".avi";
            library->Add(path, files[i]);
            list.push_back({path, 1});
        }
        player->SetPlayList(list);
    }
    // Plays from the list entry to the end of the list; answers the wall time in ms.
    uint64_t PlayToEnd(int index, unsigned timeoutMs)
    {
        EXPECT_EQ(player->PlayIndex(index), 0);
        const uint64_t t0 = velkor::TickCountMs();
        EXPECT_EQ(player->Play(), 0);
        EXPECT_TRUE(player->WaitForEvent(E::kEventListEnd, 1, timeoutMs)) << "no end report";
        EXPECT_TRUE(player->WaitStopped(timeoutMs));
        return velkor::TickCountMs() - t0;
    }
};

FakeDecoder::File Seconds(uint32_t seconds, uint32_t fps = 30)
{
    FakeDecoder::File f;
    f.fps = fps;
    f.frames = seconds * fps;
    return f;
}

// Frames of each list entry in the order shown; each file's indexes rise.
std::map<uint32_t, std::vector<uint32_t>> FramesByFile(const std::vector<RecordingPlayer::Frame>& frames)
{
    std::map<uint32_t, std::vector<uint32_t>> byFile;
    for (const auto& f : frames) byFile[f.listIndex].push_back(f.frameIndex);
    return byFile;
}

std::vector<int> Without(const std::vector<int>& codes, std::set<int> drop)
{
    std::vector<int> out;
    for (int c : codes)
        if (!drop.count(c)) out.push_back(c);
    return out;
}

TEST(PlaybackTest, GroupOfThreeFilesPlaysThrough)
{
    Rig rig;
    rig.SetFiles({Seconds(2), Seconds(2), Seconds(2)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    p.ClearRecords();
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 30000));
    ASSERT_TRUE(p.WaitStopped(10000));

    // Events: loop start, the hand-over sequence at each boundary, one end
    // report; position and the end sequence's events follow.
    const std::vector<int> codes = Without(p.EventCodes(), {E::kEventPosition});
    const std::vector<int> expected = {E::kEventLoopStart, 9, 2, 1, 8, 10, 9, 2, 1, 8, 10, E::kEventListEnd};
    ASSERT_EQ(codes, expected);
    EXPECT_EQ(p.CountEvents(E::kEventListEnd), 1);
    EXPECT_EQ(p.GetListIndex(), 2);
    for (const auto& e : p.Events()) {
        if (e.code == E::kEventListIndex) {
            EXPECT_TRUE(e.value == 1 || e.value == 2);
        }
    }

    // Frames of each file in order, from frame 0.
    const auto frames = p.Frames();
    const auto byFile = FramesByFile(frames);
    ASSERT_EQ(byFile.size(), 3u);
    for (const auto& [file, indexes] : byFile) {
        SCOPED_TRACE(file);
        // The open showed frame 0 of the first file; playing goes on from 1.
        EXPECT_EQ(indexes.front(), file == 0 ? 1u : 0u);
        // The end sequence shows frames 0, 1, 0 of the last file.
        const size_t n = file == 2 ? indexes.size() - 3 : indexes.size();
        for (size_t i = 1; i < n; ++i) EXPECT_LT(indexes[i - 1], indexes[i]);
        EXPECT_GT(n, 40u) << "most frames shown at normal speed";
    }
    // Files follow one another.
    uint32_t lastFile = 0;
    for (const auto& f : frames) {
        EXPECT_GE(f.listIndex, lastFile);
        lastFile = f.listIndex;
    }
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);
    EXPECT_EQ(frames.back().listIndex, 2u);
    EXPECT_EQ(frames.back().frameIndex, 0u) << "ends paused on frame 0 of the last file";
    EXPECT_EQ(rig.video.Frames().back().stampIndex, 0u);

    // Every chunk of sound was written once.
    std::set<std::pair<uint32_t, uint64_t>> written;
    for (const auto& c : p.Chunks()) {
        if (!c.hasData || c.result != 0) continue;
        EXPECT_TRUE(written.insert({c.listIndex, c.time}).second)
            << "file " << c.listIndex << " chunk at " << c.time << " written twice";
    }
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(rig.a.Overlaps() + rig.b.Overlaps(), 0) << "a codec used by two threads at once";
}

TEST(PlaybackTest, HigherSpeedsTakeAFractionOfTheTime)
{
    Rig rig;
    rig.SetFiles({Seconds(4)});
    const uint64_t normal = rig.PlayToEnd(0, 30000);

    rig.player->SetSpeed(5);
    const uint64_t twice = rig.PlayToEnd(0, 30000);

    rig.player->SetSpeed(8);
    const int writesBefore = rig.audio.WriteCount();
    const uint64_t dropsBefore = rig.player->GetDroppedTotal();
    rig.player->ClearRecords();
    const uint64_t fiveTimes = rig.PlayToEnd(0, 30000);

    std::printf("wall time: normal %llu ms, 2x %llu ms, 5x %llu ms\n", (unsigned long long)normal,
                (unsigned long long)twice, (unsigned long long)fiveTimes);
    EXPECT_GT(normal, 3500u);
    EXPECT_LT(twice, normal * 3 / 4);
    EXPECT_GT(twice, normal / 4);
    EXPECT_LT(fiveTimes, normal * 45 / 100);
    EXPECT_GT(fiveTimes, normal / 10);
    EXPECT_EQ(rig.audio.WriteCount(), writesBefore) << "no sound is written at 5x";
    // Each take from the ring drops at most the cap for index 8.
    const auto frames = rig.player->Frames();
    EXPECT_LE(rig.player->GetDroppedTotal() - dropsBefore, uint64_t(PlayClock::LateCap(8)) * frames.size());
}

// Far ahead of the picture (a full ring at five times the speed) the reader
// waits for the play thread to take a batch of frames: it neither wakes for
// every frame taken nor pauses after every frame read, and never spins.
TEST(PlaybackTest, AFullRingIsRefilledInBatches)
{
    Rig rig;
    FakeDecoder::File file = Seconds(60);  // 1800 frames; the ring holds 1500 at index 8
    file.audio = false;
    rig.SetFiles({file});
    rig.player->SetSpeed(8);
    ASSERT_EQ(rig.player->PlayIndex(0), 0);
    rig.player->ClearRecords();
    const uint64_t waitsBefore = rig.player->GetReaderWaitCount();
    ASSERT_EQ(rig.player->Play(), 0);
    velkor::SleepMs(2500);
    const uint64_t waits = rig.player->GetReaderWaitCount() - waitsBefore;
    const size_t shown = rig.player->Frames().size();
    const int ahead = rig.player->GetVideoCount();
    rig.player->Stop();
    std::printf("2.5 s at index 8: %zu frames shown, %d ahead, %llu reader waits\n", shown, ahead,
                (unsigned long long)waits);
    EXPECT_GT(shown, 100u);
    EXPECT_GT(ahead, 1000) << "the reader keeps the ring filled";
    // A batch of 16 takes per wake, plus a look every 50 ms.
    EXPECT_LT(waits, shown / 8 + 2500 / 50 + 10);
}

TEST(PlaybackTest, AFileThatFailsToOpenIsSkipped)
{
    Rig rig;
    FakeDecoder::File broken = Seconds(2);
    broken.openResult = 7;
    rig.SetFiles({Seconds(2), broken, Seconds(2)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    p.ClearRecords();
    rig.PlayToEnd(0, 30000);

    const auto events = p.Events();
    std::vector<std::pair<int, int64_t>> seq;
    for (const auto& e : events)
        if (e.code == 8 || e.code == 10 || e.code == 9 || e.code == 6) seq.push_back({e.code, e.value});
    // The skipped entry reports 8 (0) and 10 (1); then the hand-over to entry 2.
    auto it = std::find(seq.begin(), seq.end(), std::pair<int, int64_t>{8, 0});
    ASSERT_NE(it, seq.end()) << "stream info 0 for the skipped file";
    ASSERT_LT(it + 1, seq.end());
    EXPECT_EQ(*(it + 1), (std::pair<int, int64_t>{10, 1}));
    ASSERT_LT(it + 4, seq.end());
    EXPECT_EQ((it + 2)->first, 9);
    EXPECT_EQ(*(it + 3), (std::pair<int, int64_t>{8, 60}));
    EXPECT_EQ(*(it + 4), (std::pair<int, int64_t>{10, 2}));
    EXPECT_EQ(p.CountEvents(E::kEventListEnd), 1);

    const auto byFile = FramesByFile(p.Frames());
    EXPECT_EQ(byFile.count(1), 0u) << "nothing of the broken file is shown";
    EXPECT_TRUE(byFile.count(0) && byFile.count(2));
}

// Sound the output refuses (as without a sound device) is held until it is
// due; after a change to Fast it is due at the new speed, within its file.
TEST(PlaybackTest, RefusedSoundIsOfferedWhenDueAfterASpeedChange)
{
    Rig rig(NullAudioSink::Mode::Refuse);
    rig.SetFiles({Seconds(6)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    p.ClearRecords();
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(1500);
    p.SetSpeed(5);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000));
    ASSERT_TRUE(p.WaitStopped(10000));

    const auto chunks = p.Chunks();
    auto offer =
        std::find_if(chunks.begin(), chunks.end(), [](const auto& c) { return c.time == 2000000000ull && !c.hasData; });
    ASSERT_NE(offer, chunks.end()) << "the third second was not offered at Fast";
    EXPECT_EQ(offer->result, 0);
    // The picture shown when it was offered: about its second 2 (frame 60),
    // not twice as far on (frame 120).
    uint32_t shown = 0;
    for (const auto& f : p.Frames())
        if (f.atNs <= offer->atNs) shown = f.frameIndex;
    EXPECT_GE(shown, 45u);
    EXPECT_LE(shown, 100u);
}

// Sound of a file that outlasts its picture, still held at the hand-over,
// is dropped there: taken for the next file's first second it would wait
// for a hand-over that never comes, and the list would never end.
TEST(PlaybackTest, SoundOfTheFileLeftIsDroppedAtTheHandOver)
{
    Rig rig(NullAudioSink::Mode::Refuse);
    FakeDecoder::File shortPicture = Seconds(3);
    shortPicture.failAtFrame = 30;  // one second of picture, three of sound
    rig.SetFiles({shortPicture, Seconds(2)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    p.ClearRecords();
    velkor::TraceCapture traces;
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000)) << "the list did not end";
    ASSERT_TRUE(p.WaitStopped(10000));

    EXPECT_EQ(p.CountEvents(E::kEventHandOver), 1);
    uint64_t handOverNs = 0;
    for (const auto& e : p.Events())
        if (e.code == E::kEventHandOver) handOverNs = e.atNs;
    std::set<uint64_t> nextOffered;
    for (const auto& c : p.Chunks()) {
        if (c.listIndex == 0) {
            EXPECT_LT(c.atNs, handOverNs) << "sound of the file left offered after the hand-over";
        } else {
            nextOffered.insert(c.time);
        }
    }
    EXPECT_EQ(nextOffered, (std::set<uint64_t>{0, 1000000000ull})) << "the next file's sound is offered";
    // One chunk or both, as the hand-over comes before or after the second's start.
    const auto texts = traces.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("PlayCtrl::ProcessBufferMode - ", 0) == 0 &&
               t.find(" audio chunks of the file left dropped \n") != std::string::npos;
    }));
    EXPECT_GT(FramesByFile(p.Frames())[1].size(), 40u);
}

// A next file that opens but whose pictures cannot be read has no first
// frame to hand over at: the list still goes on past it, or ends after it,
// and the loop does not wait for its picture for ever.
TEST(PlaybackTest, ANextFileWithoutPicturesIsPassedOver)
{
    struct Case {
        const char* name;
        bool sound;  // the file's sound can be read
        bool last;   // it is the list's last file
    };
    const Case cases[] = {
        {"sound only", true, false},
        {"nothing readable", false, false},
        {"sound only, last of the list", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        FakeDecoder::File blind = Seconds(2);
        blind.failAtFrame = 0;
        blind.audio = c.sound;
        std::vector<FakeDecoder::File> files = {Seconds(2), blind};
        if (!c.last) files.push_back(Seconds(2));
        rig.SetFiles(files);
        RecordingPlayer& p = *rig.player;
        ASSERT_EQ(p.PlayIndex(0), 0);
        p.ClearRecords();
        velkor::TraceCapture traces;
        ASSERT_EQ(p.Play(), 0);
        ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000)) << "the list did not end";
        ASSERT_TRUE(p.WaitStopped(10000));

        std::vector<int64_t> indexes;
        for (const auto& e : p.Events())
            if (e.code == E::kEventListIndex) indexes.push_back(e.value);
        EXPECT_EQ(indexes, c.last ? (std::vector<int64_t>{1}) : (std::vector<int64_t>{1, 2}));
        EXPECT_EQ(p.CountEvents(E::kEventHandOver), int(files.size()) - 1);
        const auto byFile = FramesByFile(p.Frames());
        EXPECT_EQ(byFile.count(1), 0u);
        if (!c.last) {
            ASSERT_EQ(byFile.count(2), 1u);
            EXPECT_EQ(byFile.at(2).front(), 0u);
            EXPECT_GT(byFile.at(2).size(), 40u);
        }
        // The play thread has left: its trace without a picture stops.
        const std::string kNoVideo = "PlayCtrl::ProcessBufferMode - @@@@@@@@@@@@@ No Video DATA @@@@@@@@@@@@@ \n";
        const size_t noVideo = traces.Count(kNoVideo);
        velkor::SleepMs(200);
        EXPECT_EQ(traces.Count(kNoVideo), noVideo);
        EXPECT_EQ(rig.a.Overlaps() + rig.b.Overlaps(), 0);
    }
}

TEST(PlaybackTest, AOneFileRangeRepeats)
{
    Rig rig;
    rig.SetFiles({Seconds(1), Seconds(1), Seconds(1)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(1), 0);
    ASSERT_EQ(p.SetPlayRange(1, 1), 1);
    p.ClearRecords();
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventHandOver, 2, 20000)) << "the range plays again and again";
    EXPECT_EQ(p.Stop(), 0);
    ASSERT_TRUE(p.WaitStopped(5000));
    EXPECT_EQ(p.CountEvents(E::kEventListEnd), 0);
    for (const auto& e : p.Events()) {
        if (e.code == E::kEventListIndex) {
            EXPECT_EQ(e.value, 1);
        }
    }
    int starts = 0;
    for (const auto& f : p.Frames()) {
        EXPECT_EQ(f.listIndex, 1u);
        starts += f.frameIndex == 0;
    }
    EXPECT_GE(starts, 3) << "frame 0 at the start and after each repeat";
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);

    // A one-entry range whose file no longer opens ends at the end of it.
    ASSERT_EQ(p.PlayIndex(1), 0);
    ASSERT_EQ(p.SetPlayRange(1, 1), 1);
    FakeDecoder::File gone = Seconds(1);
    gone.openResult = 3;
    rig.library->Add("f1.avi", gone);
    p.ClearRecords();
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000));
    ASSERT_TRUE(p.WaitStopped(5000));
    EXPECT_EQ(p.CountEvents(E::kEventHandOver), 0);
    EXPECT_EQ(p.CountEvents(E::kEventListEnd), 1);
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);
    EXPECT_GT(p.Frames().size(), 20u) << "the file itself played";
}

// A range none of whose other files opens any more is tried once round and
// then ends, instead of cycling for good.
TEST(PlaybackTest, ARangeWhoseFilesNoLongerOpenEndsAfterOneRound)
{
    Rig rig;
    rig.SetFiles({Seconds(1), Seconds(1)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.SetPlayRange(0, 1), 1);
    FakeDecoder::File gone = Seconds(1);
    gone.openResult = 4;
    rig.library->Add("f0.avi", gone);
    rig.library->Add("f1.avi", gone);
    p.ClearRecords();
    ASSERT_EQ(p.Play(), 0);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000));
    ASSERT_TRUE(p.WaitStopped(5000));
    std::vector<int64_t> skipped;
    for (const auto& e : p.Events())
        if (e.code == E::kEventListIndex) skipped.push_back(e.value);
    EXPECT_EQ(skipped, (std::vector<int64_t>{1, 0})) << "each entry of the range once";
    EXPECT_EQ(p.CountEvents(E::kEventHandOver), 0);
}

TEST(PlaybackTest, FramesLargerThanTheRoomAreSkipped)
{
    // A small video window, so that it wraps many times with big frames.
    Rig rig(NullAudioSink::Mode::RealTime, 3 * PlayCtrl::kVideoRoom);
    FakeDecoder::File file = Seconds(2);
    file.frameSize = 700000;
    file.frameSizes[5] = 3u << 20;
    file.frameSizes[10] = PlayCtrl::kVideoRoom;        // fits exactly
    file.frameSizes[11] = PlayCtrl::kVideoRoom + 1;    // one byte too many
    file.frameSizes[40] = 0;                           // an empty frame
    file.audioSizes[0] = PlayCtrl::kAudioDataMax + 1;  // more sound than the store holds
    file.audioSizes[1] = PlayCtrl::kAudioDataMax;      // fits exactly
    rig.SetFiles({file});
    RecordingPlayer& p = *rig.player;
    rig.PlayToEnd(0, 30000);

    std::set<uint32_t> shown;
    for (const auto& f : p.Frames()) shown.insert(f.frameIndex);
    EXPECT_EQ(shown.count(5), 0u);
    EXPECT_EQ(shown.count(11), 0u);
    EXPECT_EQ(shown.count(10), 1u);
    EXPECT_GE(rig.a.OversizeSkips() + rig.b.OversizeSkips(), 2u);
    EXPECT_EQ(p.StoreRefusals(), 0) << "every frame the reader passes fits the store";
    EXPECT_GT(shown.size(), 40u);
    std::set<uint64_t> offered;
    for (const auto& c : p.Chunks()) offered.insert(c.time);
    EXPECT_EQ(offered, (std::set<uint64_t>{1000000000ull})) << "only the second of sound that fits";
}

// The list's last frame is shown when it is due, before the end report,
// at normal, low and high speed.
TEST(PlaybackTest, TheListsLastFrameIsShownBeforeItEnds)
{
    for (const int speed : {4, 2, 8}) {
        SCOPED_TRACE(speed);
        Rig rig;
        rig.SetFiles({Seconds(1, 10)});
        RecordingPlayer& p = *rig.player;
        p.SetSpeed(speed);
        ASSERT_EQ(p.PlayIndex(0), 0);
        p.ClearRecords();
        ASSERT_EQ(p.Play(), 0);
        ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 20000));
        ASSERT_TRUE(p.WaitStopped(10000));
        uint64_t endNs = 0;
        for (const auto& e : p.Events())
            if (e.code == E::kEventListEnd) endNs = e.atNs;
        const auto frames = p.Frames();
        ASSERT_FALSE(frames.empty());
        const uint64_t firstNs = frames.front().atNs;
        auto last = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.frameIndex == 9; });
        ASSERT_NE(last, frames.end()) << "the last frame was never shown";
        EXPECT_TRUE(last->stored);
        EXPECT_LT(last->atNs, endNs);
        // Frame 9 is due 8 frame durations x factor after frame 1.
        const double dueNs = 8 * 100e6 * PlayClock::Factor(speed);
        EXPECT_GT(double(last->atNs - firstNs), dueNs * 0.8) << "shown before it was due";
    }
}

TEST(PlaybackTest, OddFrameRatesPlayOrEndCleanly)
{
    struct Case {
        const char* name;
        uint32_t fps;
        uint64_t durationNs;
        uint32_t frames;
        uint32_t frameSize;
        int speed;
    };
    const Case cases[] = {
        {"1 fps", 1, 1000000000ull, 3, 1000, 8},
        {"1 fps slow", 1, 1000000000ull, 2, 1000, 3},
        {"0 fps", 0, 0, 20, 1000, 4},
        {"0-length frames", 30, 33333333, 30, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        FakeDecoder::File file;
        file.fps = c.fps;
        file.frameDurationNs = c.durationNs;
        file.frames = c.frames;
        file.frameSize = c.frameSize;
        rig.SetFiles({file});
        rig.player->SetSpeed(c.speed);
        rig.PlayToEnd(0, 30000);
        EXPECT_EQ(rig.player->GetPlayState(), E::kStatePause);
    }
}

TEST(PlaybackTest, FrozenAudioGivesOneResynchronisation)
{
    struct Case {
        const char* name;
        NullAudioSink::Mode mode;
        unsigned stallAfterMs;  // runs in real time this long first
    };
    const Case cases[] = {
        {"frozen", NullAudioSink::Mode::Frozen, 0},
        {"no device", NullAudioSink::Mode::NoDevice, 0},
        {"stalls while playing", NullAudioSink::Mode::RealTime, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.mode);
        rig.SetFiles({Seconds(6)});
        velkor::TraceCapture traces;
        rig.player->PlayIndex(0);
        rig.player->ClearRecords();
        rig.player->Play();
        if (c.stallAfterMs) {
            velkor::SleepMs(c.stallAfterMs);
            rig.audio.SetMode(NullAudioSink::Mode::Frozen);
        }
        ASSERT_TRUE(rig.player->WaitForEvent(E::kEventListEnd, 1, 40000));
        ASSERT_TRUE(rig.player->WaitStopped(10000));
        size_t drifts = 0;
        for (const auto& t : traces.Texts()) drifts += t.rfind("Audio drift ~~~~~~~~", 0) == 0;
        EXPECT_EQ(drifts, 1u);
        // One seek from the resynchronisation, then the end sequence's two.
        EXPECT_EQ(rig.player->CountEvents(E::kEventPosition), 3);
    }
}

TEST(PlaybackTest, RunningAudioKeepsInStepWithoutSeeks)
{
    Rig rig;
    rig.SetFiles({Seconds(5)});
    velkor::TraceCapture traces;
    rig.PlayToEnd(0, 30000);
    for (const auto& t : traces.Texts()) EXPECT_NE(t.rfind("Audio drift", 0), 0u) << t;
    EXPECT_EQ(rig.audio.WriteCount(), 5);
}

TEST(PlaybackTest, ChangeToNormalSpeedRestartsTheReader)
{
    Rig rig;
    rig.SetFiles({Seconds(20)});
    RecordingPlayer& p = *rig.player;
    p.SetSpeed(6);
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(1500);
    const int seeks = rig.a.SeekCount();
    const int positions = p.CountEvents(E::kEventPosition);
    p.SetSpeed(4);
    ASSERT_TRUE(p.WaitForEvent(E::kEventSpeed, 1, 5000));
    velkor::SleepMs(700);
    EXPECT_EQ(rig.a.SeekCount(), seeks + 1) << "6 -> 4 restarts the reader at the current frame";
    EXPECT_EQ(p.CountEvents(E::kEventPosition), positions) << "without event 7";
    p.SetSpeed(6);
    ASSERT_TRUE(p.WaitForEvent(E::kEventSpeed, 2, 5000));
    velkor::SleepMs(500);
    EXPECT_EQ(rig.a.SeekCount(), seeks + 1) << "4 -> 6 keeps the reader";
    EXPECT_EQ(p.Pause(), 0);
    EXPECT_TRUE(p.WaitStopped(5000));
}

TEST(PlaybackTest, SeekWhilePlayingAndASeekLeftAtPause)
{
    Rig rig;
    rig.SetFiles({Seconds(20)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(500);
    EXPECT_EQ(p.Seek(100), 100);
    EXPECT_EQ(p.Seek(200), 0) << "a second seek while one is pending";
    ASSERT_TRUE(p.WaitForEvent(E::kEventPosition, 1, 5000));
    EXPECT_EQ(p.Events().back().value, 90) << "start of the second holding frame 100";
    velkor::SleepMs(400);
    bool after = false;
    for (const auto& f : p.Frames()) after |= f.frameIndex >= 90 && f.frameIndex < 120;
    EXPECT_TRUE(after) << "plays on from the new position";

    // A seek that the loop has not carried out when Pause comes is not lost.
    p.ClearRecords();
    EXPECT_EQ(p.Seek(300), 300);
    EXPECT_EQ(p.Pause(), 0);
    EXPECT_FALSE(p.IsSeekPending());
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);
    EXPECT_EQ(p.GetPosition(), 300);
    EXPECT_EQ(p.Seek(45), 30) << "later seeks work";
}

// Slow media: the first frame after a seek arrives long after the seek. The
// clock starts from it, so that neither a forward seek stalls the picture
// nor a backward one makes every frame late and seeks again.
TEST(PlaybackTest, SeeksOnSlowMediaPlayOnAtOnce)
{
    Rig rig;
    FakeDecoder::File slow = Seconds(30);
    slow.seekDelayUs = 600000;
    rig.SetFiles({slow});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(1000);
    for (int target : {600, 150}) {
        SCOPED_TRACE(target);
        p.ClearRecords();
        ASSERT_EQ(p.Seek(target), target);
        velkor::SleepMs(2500);
        const auto frames = p.Frames();
        size_t after = 0;
        for (const auto& f : frames) after += f.frameIndex >= uint32_t(target) && f.frameIndex < uint32_t(target) + 90;
        // 2.5 s less the 0.6 s read and the 0.2 s start: some 50 frames.
        EXPECT_GT(after, 30u) << "plays on at once from the new position";
        EXPECT_EQ(p.CountEvents(E::kEventPosition), 1) << "no further seeks";
    }
    EXPECT_EQ(p.Pause(), 0);
    EXPECT_TRUE(p.WaitStopped(5000));
}

// A seek to where sound remains but the picture has ended: the clock starts
// from the sound, not from the time before the seek, so no resynchronising
// seek sends the player back to where it was.
TEST(PlaybackTest, SeekPastTheLastFrameEndsWithoutAnotherSeek)
{
    Rig rig;
    FakeDecoder::File file = Seconds(4);
    file.failAtFrame = 60;  // the picture ends after 2 s, the sound goes on
    rig.SetFiles({file});
    RecordingPlayer& p = *rig.player;
    velkor::TraceCapture traces;
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(700);
    p.ClearRecords();
    ASSERT_EQ(p.Seek(90), 90);
    ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 10000));
    ASSERT_TRUE(p.WaitStopped(5000));
    for (const auto& t : traces.Texts()) EXPECT_NE(t.rfind("Audio drift", 0), 0u) << t;
    // The seek, then the end sequence's two.
    EXPECT_EQ(p.CountEvents(E::kEventPosition), 3);
    const auto events = p.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, E::kEventPosition);
    for (const auto& f : p.Frames()) {
        if (f.atNs > events[0].atNs) {
            EXPECT_LE(f.frameIndex, 1u) << "only the end sequence's frames";
        }
    }
}

// A call from the caller's thread while the play thread runs its end
// sequence waits for it, then acts; the codec is never used by both.
TEST(PlaybackTest, CallsDuringTheEndSequenceWaitForIt)
{
    Rig rig;
    rig.SetFiles({Seconds(2)});
    RecordingPlayer& p = *rig.player;
    p.SetEventDelay(E::kEventListEnd, 300);
    for (const char* call : {"Seek", "Play", "PlayIndex"}) {
        SCOPED_TRACE(call);
        ASSERT_EQ(p.PlayIndex(0), 0);
        p.ClearRecords();
        ASSERT_EQ(p.Play(), 0);
        ASSERT_TRUE(p.WaitForEvent(E::kEventListEnd, 1, 10000));
        ASSERT_TRUE(p.IsPlayThreadAlive());
        const std::string name = call;
        if (name == "Seek") {
            EXPECT_EQ(p.Seek(45), 30);
            EXPECT_FALSE(p.IsPlayThreadAlive());
            EXPECT_EQ(p.GetPlayState(), E::kStatePause);
            EXPECT_EQ(p.Frames().back().frameIndex, 30u) << "the seek's frame is the last shown";
        } else if (name == "Play") {
            EXPECT_EQ(p.Play(), 0);
            EXPECT_TRUE(p.WaitForEvent(E::kEventLoopStart, 2, 5000)) << "a new play loop";
            EXPECT_TRUE(p.IsPlaying());
            EXPECT_EQ(p.Pause(), 0);
        } else {
            EXPECT_EQ(p.PlayIndex(0), 0);
            EXPECT_EQ(p.GetPlayState(), E::kStateStop);
            EXPECT_EQ(p.Frames().back().frameIndex, 0u);
        }
        EXPECT_TRUE(p.WaitStopped(5000));
    }
    EXPECT_EQ(rig.a.Overlaps() + rig.b.Overlaps(), 0);
}

// Pause puts the reader back to the start of the current second, so that
// Play replays up to a second (picture and sound start together there).
TEST(PlaybackTest, PlayAfterPauseResumesAtTheStartOfTheSecond)
{
    Rig rig;
    rig.SetFiles({Seconds(20)});
    RecordingPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    for (unsigned playMs : {1700u, 1300u}) {
        SCOPED_TRACE(playMs);
        p.ClearRecords();
        ASSERT_EQ(p.Play(), 0);
        velkor::SleepMs(playMs);
        ASSERT_EQ(p.Pause(), 0);
        ASSERT_TRUE(p.WaitStopped(5000));
        const uint32_t shown = p.Frames().back().frameIndex;
        p.ClearRecords();
        ASSERT_EQ(p.Play(), 0);
        ASSERT_TRUE(p.WaitForEvent(E::kEventLoopStart, 1, 5000));
        velkor::SleepMs(400);
        ASSERT_EQ(p.Pause(), 0);
        ASSERT_TRUE(p.WaitStopped(5000));
        const auto frames = p.Frames();
        ASSERT_FALSE(frames.empty());
        // The frame taken last may be one past the one shown.
        const uint32_t first = frames.front().frameIndex;
        EXPECT_TRUE(first == shown / 30 * 30 || first == (shown + 1) / 30 * 30)
            << "shown " << shown << ", resumed at " << first;
        EXPECT_GT(shown, 30u);
    }
}

TEST(PlaybackTest, PauseAndStopAnswerQuicklyWhileAFrameIsFarAhead)
{
    Rig rig;
    FakeDecoder::File slow = Seconds(0);
    slow.fps = 1;
    slow.frames = 20;  // a frame every second
    rig.SetFiles({slow});
    RecordingPlayer& p = *rig.player;
    p.SetSpeed(0);  // every 5 s
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(800);
    const uint64_t t0 = velkor::TickCountMs();
    EXPECT_EQ(p.Pause(), 0);
    EXPECT_LT(velkor::TickCountMs() - t0, 1500u);
    ASSERT_EQ(p.Play(), 0);
    velkor::SleepMs(500);
    const uint64_t t1 = velkor::TickCountMs();
    EXPECT_EQ(p.Stop(), 0);
    EXPECT_LT(velkor::TickCountMs() - t1, 1500u);
    EXPECT_TRUE(p.WaitStopped(5000));
    EXPECT_EQ(p.GetPlayState(), E::kStatePause);
}

}  // namespace
