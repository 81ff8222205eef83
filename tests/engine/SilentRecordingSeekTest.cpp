// A saved recording without sound, through the flat interface as a window
// drives it: a seek shows the frame asked for, never one past it, and Stop
// from pause ends on the first frame.
#include <gtest/gtest.h>

#include "engine/EngineMessages.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/SavedRecordingBuilder.h"
#include "fixtures/ZTEngineRig.h"

namespace {

// The frame index of the last picture shown.
intptr_t LastShown(const EngineMessageLog& log)
{
    const auto shown = log.Of(WM_PLAY_POSITION);
    return shown.empty() ? -1 : shown.back().lParam;
}

}  // namespace

TEST(SilentRecordingSeekTest, SeeksShowTheirFrameAndStopFromPauseEndsOnTheFirst)
{
    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    SavedRecordingSpec spec;
    spec.fps = 30;
    spec.seconds = 3;
    spec.audio = false;
    spec.header = SavedRecordingBuilder::Header({21, 1, 2, 3, 4, 5}, 1);
    const std::string path = rig.ScratchFolder("silent_seek") + "/silent.avi";
    ASSERT_TRUE(SavedRecordingBuilder::Write(path, spec));
    EXPECT_EQ(ZT_SetSourceType(p, 1), 0);
    ASSERT_EQ(ZT_LoadFile(p, path.c_str()), 1);
    ASSERT_TRUE(rig.log.WaitFor(WM_POSITION_RANGE, 1, 5000));

    for (int target : {45, 0, 80, 5}) {
        SCOPED_TRACE(target);
        rig.log.Clear();
        EXPECT_EQ(ZT_Seek(p, target), target);
        ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 1, 5000));
        EXPECT_EQ(LastShown(rig.log), target);
    }

    ASSERT_TRUE(ZT_Play(p));
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 8, 5000));
    EXPECT_EQ(ZT_Pause(p), 0);
    rig.log.Clear();
    ZT_Stop(p);
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 1, 5000));
    rig.log.WaitQuiet(300, 3000);
    EXPECT_EQ(LastShown(rig.log), 0);
    EXPECT_TRUE(ZT_IsOpen(p));
}
