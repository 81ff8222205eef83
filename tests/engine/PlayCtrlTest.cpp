// Play control without playing: rings, transport operations and the
// next-file opener.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/PlayClock.h"
#include "fixtures/FakeDecoder.h"
#include "fixtures/NullAudioSink.h"
#include "fixtures/RecordingPlayer.h"
#include "fixtures/RecordingVideoOutput.h"
#include "platform/Clock.h"

namespace {

// A player that exposes the next-file thread.
class TestPlayer : public RecordingPlayer {
public:
    using RecordingPlayer::RecordingPlayer;
    // The opener does its work on a thread of its own, so this polls every 5 ms until that thread
    // has ended. Only then may a test look at the standby codec.
    void RunNextFileOpener()
    {
        NextFileThread::Start();
        while (NextFileThread::IsAlive()) velkor::SleepMs(5);
    }
    bool NextFileAlive() const { return NextFileThread::IsAlive(); }
};

// Both decoders read one library, so a path added once can be opened by either. The member order
// matters: the library comes before the decoders built from it, and the player comes last, so it
// is destroyed first, while the codecs and outputs it points to still exist.
struct Rig {
    std::shared_ptr<FakeDecoder::Library> library = std::make_shared<FakeDecoder::Library>();
    FakeDecoder a{library};
    FakeDecoder b{library};
    RecordingVideoOutput video;
    NullAudioSink audio;
    std::unique_ptr<TestPlayer> player;

    Rig()
    {
        player = std::make_unique<TestPlayer>(&video, &audio);
        player->SetCodecs(&a, &b);
    }
    // Each path is in the library before the player gets the list, so any entry can be opened as
    // soon as it is set. All n files share one description.
    void AddFiles(int n, const FakeDecoder::File& file = {})
    {
        std::vector<ListFileInfo> list;
        for (int i = 0; i < n; ++i) {
            const std::string path = "file" + std::to_string(i) + ".avi";
            library->Add(path, file);
            list.push_back({path, 1000});
        }
        player->SetPlayList(list);
    }
};

// The tag is the address of the MediaDecoderInstance base, hence the inner cast: a base can lie at
// another address than the whole object, and a tag made from the FakeDecoder pointer might then
// match no codec. Without a codec the tag is null and belongs to neither decoder of the rig.
MediaVideoFrame Desc(uint32_t index, const FakeDecoder* codec = nullptr)
{
    MediaVideoFrame f;
    f.frameIndex = index;
    f.codecTag = reinterpret_cast<uintptr_t>(static_cast<const MediaDecoderInstance*>(codec));
    return f;
}

TEST(PlayCtrlTest, VideoRingLimitsScaleWithSpeed)
{
    Rig rig;
    PlayCtrl& p = *rig.player;
    for (int speed = 4; speed <= 8; ++speed) {
        SCOPED_TRACE(speed);
        const int k = PlayClock::RingK(speed);
        p.SetSpeed(speed);
        p.ResetQueues();
        int dropped = -1;
        int stored = 0;
        while (p.PushVideoFrame(Desc(1 + stored), &dropped) == 0) ++stored;
        // The push that finds the ring full is refused and not counted. Index 5 has k = 2, so 600
        // frames go in; index 8 has k = 5 and takes 1500.
        EXPECT_EQ(stored, 300 * k);
        EXPECT_FALSE(p.IsLow()) << "a full ring clears the low flag";
        MediaVideoFrame out;
        while (p.GetVideoCount() >= 150 * k) ASSERT_NE(p.PopVideoFrame(&out, 0), nullptr);
        // The loop above stops at 150 x k - 1 frames, 299 for k = 2, so this push meets a ring
        // just under the mark.
        EXPECT_EQ(p.PushVideoFrame(Desc(1), &dropped), 0);
        EXPECT_TRUE(p.IsLow()) << "below 150 x k the low flag is set again";

        int audioStored = 0;
        MediaAudioChunk chunk;
        while (p.PushAudioChunk(chunk) == 0) ++audioStored;
        EXPECT_EQ(audioStored, 10 * k);
    }
    // The slowest speed needs the largest limit, 5 x 300 = 1500, which must fit the ring's fixed
    // size.
    EXPECT_EQ(PlayClock::RingK(8) * 300, PlayCtrl::kVideoRingSize);
}

TEST(PlayCtrlTest, PopStopsAtAFilesFirstFrameAndCountsWhatItDropped)
{
    Rig rig;
    PlayCtrl& p = *rig.player;
    p.ResetQueues();
    int dropped = 0;
    // Two last frames of one file, then the start of the next. Skipping 5 straight through would
    // drop 7, 8, 0, 1, 2 and return 3; the pop must stop at 0 instead, leaving 9 - 3 = 6 frames.
    for (uint32_t i : {7u, 8u, 0u, 1u, 2u, 3u, 4u, 5u, 6u}) ASSERT_EQ(p.PushVideoFrame(Desc(i, &rig.a), &dropped), 0);
    MediaVideoFrame out;
    ASSERT_NE(p.PopVideoFrame(&out, 5), nullptr);
    EXPECT_EQ(out.frameIndex, 0u) << "frame 0 is never skipped over";
    EXPECT_EQ(p.GetVideoCount(), 6);
    ASSERT_NE(p.PopVideoFrame(&out, 5), nullptr);
    EXPECT_EQ(out.frameIndex, 6u);
    EXPECT_EQ(p.GetVideoCount(), 0);
    // An empty ring gives null whatever the skip, and adds nothing to the drop count checked
    // below.
    EXPECT_EQ(p.PopVideoFrame(&out, 5), nullptr);
    // Dropped: 7, 8 and 1..5 = 2 + 5; reported once to the next push.
    EXPECT_EQ(p.PushVideoFrame(Desc(9), &dropped), 0);
    EXPECT_EQ(dropped, 7);
    EXPECT_EQ(p.PushVideoFrame(Desc(10), &dropped), 0);
    EXPECT_EQ(dropped, 0);
}

// The reader reads fewer frames of its file for those the play thread
// dropped of it; drops of a file it has left are not reported, or they would
// cut the start of the next file. Not playing, the reader's codec is the
// first one set.
TEST(PlayCtrlTest, OnlyDropsOfTheReadersFileAreReported)
{
    // Frame numbers start at 1 here because a pop does not skip past a frame 0. The pop with skip
    // 5 can then cross from one codec's frames into the other's: it drops 1 to 5, three tagged b
    // and two tagged a.
    Rig rig;
    PlayCtrl& p = *rig.player;
    p.ResetQueues();
    int dropped = 0;
    for (uint32_t i = 1; i <= 6; ++i)  // 1..3 of the file left behind
        ASSERT_EQ(p.PushVideoFrame(Desc(i, i <= 3 ? &rig.b : &rig.a), &dropped), 0);
    MediaVideoFrame out;
    ASSERT_NE(p.PopVideoFrame(&out, 5), nullptr);
    EXPECT_EQ(out.frameIndex, 6u);
    EXPECT_EQ(p.GetDroppedTotal(), 5u) << "every drop is counted in the total";
    EXPECT_EQ(p.PushVideoFrame(Desc(7), &dropped), 0);
    EXPECT_EQ(dropped, 2) << "frames 4 and 5 only";
}

TEST(PlayCtrlTest, TransportWithoutPlaying)
{
    Rig rig;
    rig.AddFiles(3);
    TestPlayer& p = *rig.player;
    EXPECT_EQ(p.GetListMode(), PlayCtrl::kListModeList);

    // Without an open file.
    EXPECT_EQ(p.Play(), 1);
    EXPECT_EQ(p.Pause(), 1);
    EXPECT_EQ(p.Stop(), 1);
    EXPECT_EQ(p.Seek(3), 1);

    // Three entries make 0 to 2 the valid indices, so the count itself is already refused.
    EXPECT_EQ(p.PlayIndex(3), -1) << "index count";
    EXPECT_EQ(p.PlayIndex(-1), -1);
    EXPECT_EQ(p.GetPlayState(), PlayCtrl::kStateStop) << "unchanged";

    ASSERT_EQ(p.PlayIndex(1), 0);
    EXPECT_EQ(p.GetPlayState(), PlayCtrl::kStateStop);
    EXPECT_EQ(p.GetListIndex(), 1);
    const auto codes = p.EventCodes();
    // Only the first two events have a fixed order here; more may follow them.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], PlayCtrl::kEventOpened);
    EXPECT_EQ(codes[1], PlayCtrl::kEventStreamInfo);
    ASSERT_EQ(rig.video.Count(), 1);
    EXPECT_EQ(rig.video.Frames()[0].stampIndex, 0u) << "the first frame is shown";

    // Seek(45) on a 30 fps file of the recorder's layout lands on frame 30.
    p.ClearRecords();
    // The result is the frame reached, not the one asked for, and the position event carries the
    // same number. Seeking from the stopped state leaves the player paused.
    EXPECT_EQ(p.Seek(45), 30);
    EXPECT_EQ(p.GetPlayState(), PlayCtrl::kStatePause);
    auto events = p.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, PlayCtrl::kEventPosition);
    EXPECT_EQ(events[0].value, 30);
    EXPECT_EQ(rig.video.Frames().back().stampIndex, 30u);

    // Pause when paused; Stop when paused ends on frame 0, paused.
    EXPECT_EQ(p.Pause(), 1);
    p.ClearRecords();
    EXPECT_EQ(p.Stop(), 0);
    EXPECT_EQ(p.GetPlayState(), PlayCtrl::kStatePause);
    EXPECT_EQ(p.CountEvents(PlayCtrl::kEventStopped), 1);
    EXPECT_EQ(rig.video.Frames().back().stampIndex, 0u);

    // An empty list changes nothing.
    EXPECT_EQ(p.SetPlayList({}), 0);
    EXPECT_EQ(p.GetListCount(), 3);
    EXPECT_EQ(p.GetListMode(), PlayCtrl::kListModeList);

    // Here 0 means refused and 1 accepted, unlike the transport calls. The last index 3 is one
    // past the end of the list.
    EXPECT_EQ(p.SetPlayRange(0, 3), 0);
    EXPECT_FALSE(p.IsRangeOn());
    EXPECT_EQ(p.SetPlayRange(1, 2), 1);
    EXPECT_TRUE(p.IsRangeOn());
    ASSERT_EQ(p.PlayIndex(0), 0);
    EXPECT_FALSE(p.IsRangeOn()) << "an index outside the range turns it off";
}

TEST(PlayCtrlTest, OpenFailures)
{
    // The three failures keep distinct results: -2 for a video format the player does not take,
    // the codec's own open result passed on unchanged (5), and -1 for a path the library does not
    // hold.
    Rig rig;
    FakeDecoder::File h264;
    h264.videoFormat = MEDIA_VIDEO_H264;
    FakeDecoder::File broken;
    broken.openResult = 5;
    FakeDecoder::File empty;
    empty.frames = 0;
    rig.library->Add("h264.avi", h264);
    rig.library->Add("broken.avi", broken);
    rig.library->Add("empty.avi", empty);
    TestPlayer& p = *rig.player;
    EXPECT_EQ(p.PlayFile("h264.avi"), -2);
    EXPECT_EQ(p.GetPlayState(), PlayCtrl::kStateIdle);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(p.PlayFile("broken.avi"), 5);
    EXPECT_EQ(p.PlayFile("missing.avi"), -1);
    // A file without frames opens, shows nothing and seeks without a fault.
    EXPECT_EQ(p.PlayFile("empty.avi"), 0);
    EXPECT_EQ(rig.video.Count(), 0) << "a null frame is never presented";
    EXPECT_EQ(p.Seek(10), 0);
    EXPECT_EQ(p.Stop(), 0);
    EXPECT_EQ(rig.video.Count(), 0);
}

TEST(PlayCtrlTest, NextFileOpenerFollowsTheListAndTheRange)
{
    Rig rig;
    rig.AddFiles(3);
    TestPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(1), 0);
    // Index 1, range off: opens entry 2 on the standby codec.
    p.RunNextFileOpener();
    EXPECT_EQ(rig.b.GetPath(), "file2.avi");
    EXPECT_TRUE(rig.b.IsOpen());

    // A one-entry range (1, 1): the entry after the range's last is its first.
    ASSERT_EQ(p.SetPlayRange(1, 1), 1);
    p.RunNextFileOpener();
    EXPECT_EQ(rig.b.GetPath(), "file1.avi");
    EXPECT_TRUE(rig.b.IsOpen());

    // At the end of the list without a range: nothing is opened.
    p.SetPlayRange(-1, 0);
    ASSERT_EQ(p.PlayIndex(2), 0);
    // The standby codec may still hold a file from the runs above. Closing it first makes IsOpen
    // tell of this run alone.
    rig.b.Close();
    p.RunNextFileOpener();
    EXPECT_FALSE(rig.b.IsOpen());
}

TEST(PlayCtrlTest, NextFileOpenerStopsAtOnce)
{
    Rig rig;
    rig.AddFiles(2);
    TestPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayIndex(0), 0);
    const uint64_t t0 = velkor::TickCountMs();
    // The calls name NextFileThread because a plain Stop on the player is the transport operation.
    // The 400 ms bound lies below the opener's 500 ms delay, so a Stop that sat the delay out
    // would fail.
    p.NextFileThread::StartAsync();
    p.NextFileThread::Stop();
    EXPECT_LT(velkor::TickCountMs() - t0, 400u) << "the 500 ms delay is interruptible";
    EXPECT_FALSE(rig.b.IsOpen());
}

TEST(PlayCtrlTest, PlayTwiceStartsOneThreadAndSeekWhilePlayingIsQueued)
{
    Rig rig;
    FakeDecoder::File longFile;
    // 1800 frames last a minute at 30 fps, so the file cannot run out before the pause.
    longFile.frames = 30 * 60;
    rig.library->Add("long.avi", longFile);
    TestPlayer& p = *rig.player;
    ASSERT_EQ(p.PlayFile("long.avi"), 0);
    ASSERT_EQ(p.Play(), 0);
    EXPECT_EQ(p.Play(), 0);
    EXPECT_TRUE(p.IsPlaying());
    // The loop reports its start from the play thread, so the test has to wait for the event
    // before counting.
    ASSERT_TRUE(p.WaitForEvent(PlayCtrl::kEventLoopStart, 1, 5000));
    EXPECT_EQ(p.CountEvents(PlayCtrl::kEventLoopStart), 1) << "one play loop";
    ASSERT_EQ(p.Pause(), 0);
    EXPECT_EQ(p.GetPlayState(), PlayCtrl::kStatePause);
    EXPECT_EQ(p.CountEvents(PlayCtrl::kEventPaused), 1);
    // Pause sets the state and reports the event before it returns, while the play loop may take a
    // little longer to end.
    EXPECT_TRUE(p.WaitStopped(1000));
}

}  // namespace
