// The engine control: its defaults and channel objects, source addresses,
// the display rectangle, job starts that start nothing, reports to the
// notify target, repaints, snapshot requests and the debug log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "engine/CVideoCtx.h"
#include "engine/DebugPrint.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/ZTCtrl.h"
#include "fixtures/ScratchPath.h"
#include "fixtures/EngineMessageLog.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "platform/MemoryPresenter.h"

namespace {

// Returns an empty string when the file cannot be opened, so a missing log shows up as a failed
// comparison in the caller and not as an exception.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every control of this program logs into the scratch folder.
class ZTCtrlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before the first control of the suite exists, since the first control creates the
        // log. The process id in the name keeps test processes that run side by side out of each
        // other's file.
        DebugLogSetPath(ScratchPath("ztctrl_debug_" + std::to_string(::getpid()) + ".txt"));
    }
};

}  // namespace

TEST_F(ZTCtrlTest, DefaultsAndChannelObjects)
{
    ZTCtrl ctrl;
    EXPECT_FLOAT_EQ(ctrl.GetFrameRate(), 30.0f);
    EXPECT_EQ(ctrl.GetFrameLimit(), 3600);
    EXPECT_EQ(ctrl.GetOsdFontHeight(), 168);
    EXPECT_EQ(ctrl.GetSpeedValue(), 1);
    EXPECT_EQ(ctrl.GetCardFlag(), 0);
    EXPECT_EQ(ctrl.GetChannelMode(), 0);
    EXPECT_EQ(ctrl.GetJobOption(), 0);
    EXPECT_FALSE(ctrl.GetRotate180());
    EXPECT_FALSE(ctrl.GetDisplayFlag());
    // Starts at -1 so that a getter which left its outputs alone would not pass for the zero
    // defaults.
    int b = -1, c = -1, s = -1;
    ctrl.GetColorAdjust(&b, &c, &s);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, 0);
    // The channel objects do not come with the control: until CreateChannels has run, the getters
    // answer null and callers have to expect that.
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(ctrl.GetVideoCtx(ch), nullptr);
        EXPECT_EQ(ctrl.GetVideoStore(ch), nullptr);
        EXPECT_EQ(ctrl.GetAudioStore(ch), nullptr);
    }

    velkor::MemoryPresenter w1(640, 480), w2(640, 480);
    ctrl.SetChannelWindows(&w1, &w2);
    ASSERT_TRUE(ctrl.CreateChannels());
    CVideoCtx* video[2];
    CVBuffer2* vstore[2];
    CABuffer2* astore[2];
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        video[ch] = ctrl.GetVideoCtx(ch);
        vstore[ch] = ctrl.GetVideoStore(ch);
        astore[ch] = ctrl.GetAudioStore(ch);
        ASSERT_NE(video[ch], nullptr);
        ASSERT_NE(vstore[ch], nullptr);
        ASSERT_NE(astore[ch], nullptr);
        // 3145728 bytes are 3 MiB. The frame limit below is the same 3600 that the control itself
        // reported as its default.
        EXPECT_EQ(vstore[ch]->GetStorageSize(), 3145728u);
        EXPECT_EQ(vstore[ch]->GetParam(), 262144);
        EXPECT_EQ(vstore[ch]->GetSync(), 1);
        EXPECT_EQ(vstore[ch]->GetFrameLimit(), 3600);
        EXPECT_EQ(astore[ch]->GetStorageSize(), 441000u);
        EXPECT_EQ(astore[ch]->GetParam(), 262144);
        EXPECT_EQ(astore[ch]->GetSync(), 1);
        // Prepared on its channel window: a drawing surface exists.
        EXPECT_NE(video[ch]->GetSurface(), nullptr);
    }
    EXPECT_EQ(ctrl.GetFirstChannelStore(), vstore[0]);

    // A second run makes nothing new.
    ASSERT_TRUE(ctrl.CreateChannels());
    // The same pointers must come back, because whoever fetched them after the first call still
    // holds them.
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(ctrl.GetVideoCtx(ch), video[ch]);
        EXPECT_EQ(ctrl.GetVideoStore(ch), vstore[ch]);
        EXPECT_EQ(ctrl.GetAudioStore(ch), astore[ch]);
    }
}

TEST_F(ZTCtrlTest, SourceAddresses)
{
    struct Case {
        const char* address;
        int flag;
        std::string rest;
        std::string kept;
        int drive;
    } cases[] = {
        {"vix5://3", 1, "3", "vix5://3", 3},
        {"  vix5://12 \t", 1, "12", "vix5://12", 12},
        {"/media/card/PICT0001.AVI", 0, "/media/card/PICT0001.AVI", "/media/card/PICT0001.AVI", -1},
        {" /tmp/a b.avi ", 0, "/tmp/a b.avi", "/tmp/a b.avi", -1},
        {"file:///tmp/x.avi", 0, "/tmp/x.avi", "file:///tmp/x.avi", -1},
        {"VIX5://3", 0, "3", "VIX5://3", -1},
        {"xvix5://3", 0, "3", "xvix5://3", -1},
        {"vix5://", 1, "", "vix5://", -1},
        {"", 0, "", "", -1},
    };
    ZTCtrl ctrl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ctrl.OpenSource(c.address);
        EXPECT_EQ(ctrl.GetCardFlag(), c.flag);
        // Parsing again after OpenSource gives the same flag, and the getters below read the state
        // after that second parse.
        EXPECT_EQ(ctrl.ParseSourceUrl(), c.flag);
        EXPECT_EQ(ctrl.GetSourceRest(), c.rest);
        EXPECT_EQ(ctrl.GetSourceAddress(), c.kept);
        EXPECT_EQ(ctrl.IsCardSource(), c.flag == 1);
        EXPECT_EQ(ctrl.GetCardDriveNumber(), c.drive);
    }

    // The rest holds 259 bytes at most, and never half a character.
    ctrl.OpenSource("/" + std::string(300, 'a'));
    // The address has 301 bytes; the slash and 258 letters make up the 259 that are kept.
    EXPECT_EQ(std::string(ctrl.GetSourceRest()), "/" + std::string(258, 'a'));
    // The slash and 257 letters take 258 bytes, so the two-byte character would need bytes 259 and
    // 260 and is dropped whole. The b is a literal of its own because it is a hex digit and would
    // be read as part of the escape before it.
    ctrl.OpenSource("/" + std::string(257, 'a') + "\xC3\xA9" + "b");  // é straddles byte 259
    EXPECT_EQ(std::string(ctrl.GetSourceRest()), "/" + std::string(257, 'a'));
    // One letter fewer: the character now fills bytes 258 and 259 and stays, and only the b is cut
    // off.
    ctrl.OpenSource("/" + std::string(256, 'a') + "\xC3\xA9" + "b");
    EXPECT_EQ(std::string(ctrl.GetSourceRest()), "/" + std::string(256, 'a') + "\xC3\xA9");
}

TEST_F(ZTCtrlTest, DisplayRectLeavesOutTheFiveRightmostColumns)
{
    // The right edge is the width less 5 and stops at 0. The width is unsigned, so for 3 a plain
    // subtraction would wrap to a huge value instead of giving 0. The height passes through
    // unchanged even when the width leaves nothing to show.
    struct Case {
        uint32_t width, height;
        int right;
    } cases[] = {{1280, 720, 1275}, {640, 480, 635}, {5, 10, 0}, {3, 10, 0}, {0, 0, 0}};
    ZTCtrl ctrl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ctrl.SetPictureSize(c.width, c.height);
        const DisplayRect r = ctrl.GetDisplayRect();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, int(c.height));
    }
}

TEST_F(ZTCtrlTest, JobStartsThatDoNotRunPostNothing)
{
    // Declared before the control, so the notify target is destroyed after the control that posts
    // to it.
    EngineMessageLog log;
    ZTCtrl ctrl;
    ctrl.SetNotifyTarget(&log);
    GroupJob jobs[2];
    jobs[1].SetPath("/tmp/second");

    // An empty first prefix: nothing reaches the worker.
    testing::internal::CaptureStderr();
    // The second entry has a path, but the empty first one is enough to refuse the whole block.
    EXPECT_FALSE(ctrl.BackupFATByGroup(jobs, 2, 4, 3));
    EXPECT_FALSE(ctrl.BackupFATByGroup(nullptr, 1, 4, 3));
    // With the first path set, the count of 0 is the only reason left for the next refusal.
    jobs[0].SetPath("/tmp/first");
    EXPECT_FALSE(ctrl.BackupFATByGroup(jobs, 0, 4, 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ctrl.SourceBox().GetJobCode(), 0);
    // The refused calls passed 3 as their last argument, and it was not stored: these checks come
    // before anything in the control changes. The start further down gets past them and leaves its
    // 2 behind.
    EXPECT_EQ(ctrl.GetJobOption(), 0);

    // A start that the worker refuses (no card to scan) is logged, the
    // worker is stopped again and the window hears nothing; the option was
    // stored all the same.
    ctrl.OpenSource("/tmp/not-a-card.avi");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ctrl.BackupFATByGroup(jobs, 1, 6, 2));
    const std::string err = testing::internal::GetCapturedStderr();
    // Searched for and not compared whole, so other lines on standard error do not matter.
    EXPECT_NE(err.find("VUMS: BackupFATByGroup() Failed...\n"), std::string::npos) << err;
    EXPECT_EQ(ctrl.GetJobOption(), 2);
    EXPECT_EQ(ctrl.SourceBox().GetJobCode(), 0);  // forgotten by the stop
    // Gives a message posted late from another thread time to arrive before the log is found
    // empty.
    log.WaitQuiet(200, 2000);
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(ZTCtrlTest, ReportsCarryTheControlAndNeverWait)
{
    EngineMessageLog log;
    ZTCtrl ctrl;
    ctrl.PostNotify(WM_PLAY_ENDED, 0);  // no target yet: goes nowhere
    ctrl.SetNotifyTarget(&log);
    ctrl.PostNotify(WM_PLAY_NEXT, 2);
    // The join ends the second report before the records are read. Nothing else waits here, so
    // both calls must have reached the target by the time they return.
    std::thread([&] { ctrl.SendNotify(WM_JOB_PROGRESS, 0); }).join();
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, WM_PLAY_NEXT);
    EXPECT_EQ(records[0].lParam, 2);
    EXPECT_EQ(records[1].message, WM_JOB_PROGRESS);
    // The control's address travels in wParam, which lets one target serve several controls and
    // tell them apart.
    for (const auto& r : records) EXPECT_EQ(r.wParam, reinterpret_cast<uintptr_t>(&ctrl));
    // The target is called on the thread that reports, so a real target has to cope with calls
    // from several threads.
    EXPECT_NE(records[1].thread, records[0].thread);
}

TEST_F(ZTCtrlTest, ChannelModeAndRedrawRepaintBothOutputs)
{
    velkor::MemoryPresenter w1(320, 240), w2(320, 240);
    ZTCtrl ctrl;
    ctrl.SetChannelMode(2);  // no outputs yet: stored only
    EXPECT_EQ(ctrl.GetChannelMode(), 2);
    ctrl.SetChannelWindows(&w1, &w2);
    ASSERT_TRUE(ctrl.CreateChannels());
    // Counted after CreateChannels, so clears made while the outputs were set up do not enter the
    // sums below.
    const int c1 = w1.ClearCount(), c2 = w2.ClearCount();
    ctrl.SetChannelMode(1);
    EXPECT_EQ(ctrl.GetChannelMode(), 1);
    // One clear for each window on each call: a mode change repaints both outputs, whichever mode
    // was chosen.
    EXPECT_EQ(w1.ClearCount(), c1 + 1);
    EXPECT_EQ(w2.ClearCount(), c2 + 1);
    ctrl.RedrawVideo();
    EXPECT_EQ(w1.ClearCount(), c1 + 2);
    EXPECT_EQ(w2.ClearCount(), c2 + 2);

    ctrl.SetVolume(0, -1000);
    ctrl.SetVolume(1, -200);
    ctrl.SetVolume(2, -5);  // no such channel
    // The value for channel 2 must be dropped and not land in one of the two that exist.
    EXPECT_EQ(ctrl.GetVolume(0), -1000);
    EXPECT_EQ(ctrl.GetVolume(1), -200);
}

TEST_F(ZTCtrlTest, SnapshotRequestArmsBothChannelsAndRepaints)
{
    velkor::MemoryPresenter w1(320, 240), w2(320, 240);
    ZTCtrl ctrl;
    ctrl.SetChannelWindows(&w1, &w2);
    ASSERT_TRUE(ctrl.CreateChannels());
    // Without a file name the request answers 0 and arms neither channel.
    EXPECT_EQ(ctrl.RequestSnapshot(0, 0, 255, ""), 0);
    EXPECT_EQ(ctrl.GetSnapshotArmed(0) + ctrl.GetSnapshotArmed(1), 0);
    // Taken after the refused request, so the single clear counted below belongs to the accepted
    // one.
    const int c1 = w1.ClearCount();
    EXPECT_EQ(ctrl.RequestSnapshot(0, 0, 255, ScratchPath("ztctrl_snap")), 1);
    EXPECT_EQ(ctrl.GetSnapshotArmed(0), 1);
    EXPECT_EQ(ctrl.GetSnapshotArmed(1), 1);
    EXPECT_EQ(w1.ClearCount(), c1 + 1);
    // Refused while both are still armed.
    EXPECT_EQ(ctrl.RequestSnapshot(0, 0, 255, ScratchPath("ztctrl_snap2")), 0);
    // A channel that draws takes its snapshot and disarms (nothing to write
    // without a frame).
    ctrl.DrawOverlay(0, nullptr, nullptr, 1, 0, 0);
    EXPECT_EQ(ctrl.GetSnapshotArmed(0), 0);
    EXPECT_EQ(ctrl.GetSnapshotArmed(1), 1);
    // Accepted although channel 1 is still armed from the first request: a request is refused only
    // while both channels wait. A channel that does not draw therefore cannot block later
    // snapshots.
    EXPECT_EQ(ctrl.RequestSnapshot(0, 0, 255, ScratchPath("ztctrl_snap3")), 1);
}

// A snapshot that writes no file is reported to the notify target from the
// drawing thread, with the file's name and the system's error; one that is
// written is not.
TEST_F(ZTCtrlTest, SnapshotThatWritesNothingIsReported)
{
    EngineMessageLog log;
    ZTCtrl ctrl;
    ctrl.SetNotifyTarget(&log);
    const auto& jpeg = MjpegTestFrames::Frame(640, 480);
    _frame_t frame;
    // The frame only borrows the picture's bytes, so jpeg has to stay alive until the last draw
    // has ended.
    frame.fdata = const_cast<uint8_t*>(jpeg.data());
    frame.fsize = uint32_t(jpeg.size());
    ctrl.SetPictureSize(640, 480);
    velkor::Surface surface(640, 480, 32);
    const std::string dir = ScratchPath("ztctrl_snap_report");
    ::mkdir(dir.c_str(), 0755);
    const struct {
        std::string path;
        int error;  // 0: written, nothing reported
    } cases[] = {{dir + "/gone/shot", ENOENT}, {dir + "/shot", 0}};
    // Only channel 0 draws here. Channel 1 is still armed when the second case begins, and the
    // request is accepted because channel 0 has disarmed.
    for (const auto& c : cases) {
        const size_t before = log.Count(WM_SNAPSHOT_FAILED);
        ASSERT_EQ(ctrl.RequestSnapshot(0, 0, 255, c.path), 1);
        std::thread drawing([&] { ctrl.DrawOverlay(0, &surface, &frame, 1, 640, 480); });
        // Read before the join: a joined thread object no longer has an id, and the comparison at
        // the end would be with an empty one.
        const std::thread::id drawer = drawing.get_id();
        drawing.join();
        const auto reports = log.Of(WM_SNAPSHOT_FAILED);
        if (c.error == 0) {
            EXPECT_EQ(reports.size(), before) << c.path;
            EXPECT_TRUE(std::ifstream(c.path + ".jpg").good());
            continue;
        }
        // Checked right after the join with no further wait, since the report is made inside the
        // draw itself.
        ASSERT_EQ(reports.size(), before + 1) << c.path;
        ASSERT_TRUE(reports.back().snapshot.has_value());
        EXPECT_EQ(reports.back().snapshot->name, c.path + ".jpg");
        EXPECT_EQ(reports.back().snapshot->error, c.error);
        EXPECT_EQ(reports.back().thread, drawer);
    }
}

// The log is one handle per process, so each case runs in a fresh process.
TEST(ZTCtrlDebugLogTest, FirstControlCreatesTheLogAndLaterOnesKeepIt)
{
    // In this style the child starts the test program anew and runs this test up to the statement,
    // so the steps before it are carried out again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string state = ScratchPath("ztctrl_state");
    const std::string log = state + "/VelkorPlayer/debug.txt";
    ::mkdir(state.c_str(), 0755);
    ::mkdir((state + "/VelkorPlayer").c_str(), 0755);
    {
        // This text is absent from the comparison at the end: the first control starts the file
        // afresh and does not append to it.
        std::ofstream old(log);
        old << "from an earlier run\n";
    }
    // The child changes its own environment and log path, so the parent's stay as they were. It
    // leaves through _Exit, which flushes nothing, hence the fflush before it. The exit code is 0
    // only if the log is still open at the expected path after both controls are gone, and the
    // last argument is matched against the child's standard error.
    EXPECT_EXIT(
        {
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            DebugLogSetPath("");
            DebugPrint("before any control\n");  // no file yet: standard error only
            auto* first = new ZTCtrl();
            DebugPrint("first %d\n", 1);
            auto* second = new ZTCtrl();
            DebugPrint("second\n");
            DebugPrint("%s", std::string(600, 'x').c_str());
            delete second;
            delete first;
            std::fflush(nullptr);
            std::_Exit(DebugLogIsOpen() && DebugLogPath() == log ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "before any control");
    // The second control neither emptied the file nor opened another one, and the line printed
    // before the first control is not in it.
    EXPECT_EQ(ReadFile(log), "first 1\nsecond\n" + std::string(600, 'x'));  // a long line whole
}

TEST(ZTCtrlDebugLogTest, LogThatCannotBeCreatedLeavesStandardErrorOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A regular file cannot hold a folder entry, so creating a log below this path fails whatever
    // the user's rights are.
    const std::string blocker = ScratchPath("ztctrl_blocker");
    {
        std::ofstream f(blocker);
        f << "a file where the folder should be";
    }
    // The control must still come up without its log. Exit code 0 means the log is closed, and the
    // pattern shows that DebugPrint kept writing to standard error.
    EXPECT_EXIT(
        {
            DebugLogSetPath(blocker + "/debug.txt");
            ZTCtrl ctrl;
            DebugPrint("still on stderr\n");
            std::fflush(nullptr);
            std::_Exit(DebugLogIsOpen() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "still on stderr");
}
