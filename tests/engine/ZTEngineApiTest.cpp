// The flat engine interface: the volume and speed tables, the two pointers
// it keeps and what happens without them, opening a card with its password
// gate, and the report of a card image that goes away.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "card/CDiskSystem.h"
#include "card/TDiskSystem.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ZTEngineRig.h"

namespace {

using Clock = std::chrono::steady_clock;

// Makes a card with three recordings, 4 GiB unless told otherwise. With a password it stores the
// digest in the settings sector; without one the card opens for any password.
CardImageBuilder Card(uint64_t bytes = 4ull << 30, const char* password = nullptr)
{
    CardImageBuilder::Options options;
    options.cardBytes = bytes;
    CardImageBuilder card(options);
    card.AddRecordingFiles(3);
    if (password) {
        uint8_t digest[32];
        // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be
        // used in a function that returns a card.
        EXPECT_TRUE(CDiskSystem::StoredDigest(password, digest));
        // The sector is fetched, changed and put back, so the other settings the builder made are
        // kept.
        SettingsSector s = card.Settings();
        s.SetDigest(digest);
        card.SetSettings(s);
    }
    return card;
}

// True only if all five starters refuse. The first one that accepts ends the chain, and the later
// ones are then not called. The control argument is null because the starters work on the
// remembered control.
bool AllJobStartersRefuse(GroupJob* jobs, int count)
{
    return !ZT_RecordByGroup(nullptr, jobs, count, 3) && !ZT_DeleteByGroup(nullptr, jobs, count, 0) &&
           !ZT_UnlockByGroup(nullptr, jobs, count, 0) && !ZT_RepairByGroup(nullptr, jobs, count, 0) &&
           !ZT_KMLByGroup(nullptr, jobs, count, 3);
}

}  // namespace

TEST(ZTEngineApiTest, VolumeLevelsAndSpeedIndices)
{
    ZTEngineRig rig;
    ASSERT_NE(rig.player, nullptr);
    // Levels 1 to 10 rise in steps of 200, as level times 200 less 2000: 5 gives -1000 and 10
    // gives 0. Level 0 stands apart at -10000, where the formula would give -2000. Levels above 10
    // count as 10 and negative ones as 0.
    const struct {
        int level;
        int32_t volume;
    } volumes[] = {{0, -10000}, {1, -1800}, {5, -1000}, {9, -200}, {10, 0}, {12, 0}, {-1, -10000}, {-50, -10000}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.level);
        // The control argument is null and both channels still change, since the call goes to the
        // remembered control.
        ZT_SetVolume(nullptr, v.level);
        EXPECT_EQ(rig.ctrl->GetVolume(0), v.volume);
        EXPECT_EQ(rig.ctrl->GetVolume(1), v.volume);
        EXPECT_EQ(ZT_VolumeFromLevel(v.level), v.volume);
    }

    // The index does not rise with the value: 0 to 3 give 9 down to 6, and 4 to 8 give 1 to 5, so
    // index 4 is the control's default of 1. The player keeps the index, the control keeps the
    // value.
    const int32_t values[9] = {9, 8, 7, 6, 1, 2, 3, 4, 5};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ZT_SetSpeed(rig.player, i);
        EXPECT_EQ(rig.ctrl->GetSpeedValue(), values[i]);
        EXPECT_EQ(rig.player->GetSpeed(), i);
    }
    // Sets a known pair, index 2 and value 7, so that a refused index can be seen to change
    // neither side.
    ZT_SetSpeed(rig.player, 2);
    for (int outside : {9, -1, 100}) {
        SCOPED_TRACE(outside);
        ZT_SetSpeed(rig.player, outside);
        EXPECT_EQ(rig.ctrl->GetSpeedValue(), 7);
        EXPECT_EQ(rig.player->GetSpeed(), 2);
    }
}

TEST(ZTEngineApiTest, DisplayCallsReachTheRememberedControlOnly)
{
    ZTEngineRig rig;
    ASSERT_NE(rig.player, nullptr);
    // Created while the rig's control is already the remembered one; this test tells the two
    // apart.
    ZTCtrl* other = ZT_CreateCtrl();
    ASSERT_NE(other, nullptr);
    // A second call with another control keeps the first player and control.
    EXPECT_EQ(ZT_GetMediaPlayCtrl(other), rig.player);
    EXPECT_EQ(other->GetVideoCtx(0), nullptr);  // no channels for it

    // The other control is passed in, yet these four calls act on the remembered one. A caller
    // cannot choose the control through this argument.
    ZT_SetRotate180(other, 1);
    ZT_SetDisplayFlag(other, 1);
    ZT_SetColorAdjust(other, 10, -20, 30);
    ZT_SetChannelMode(other, 2);
    // The remembered control must show the new values and the other one its defaults, although
    // only the other was named in the calls.
    for (ZTCtrl* c : {rig.ctrl, other}) {
        const bool remembered = c == rig.ctrl;
        SCOPED_TRACE(remembered);
        EXPECT_EQ(c->GetRotate180(), remembered);
        EXPECT_EQ(c->GetDisplayFlag(), remembered);
        int b = 0, k = 0, s = 0;
        c->GetColorAdjust(&b, &k, &s);
        EXPECT_EQ(b, remembered ? 10 : 0);
        EXPECT_EQ(k, remembered ? -20 : 0);
        EXPECT_EQ(s, remembered ? 30 : 0);
        EXPECT_EQ(c->GetChannelMode(), remembered ? 2 : 0);
    }
    // The channel change and a redraw repaint both windows.
    const int clears = rig.window2.ClearCount();
    ZT_RedrawVideo();
    EXPECT_EQ(rig.window2.ClearCount(), clears + 1);
    EXPECT_EQ(ZT_RequestSnapshot(0, 0, 255, nullptr), 0);
    // Unlike the display calls, opening a source does work on the control that is passed in.
    EXPECT_EQ(ZT_OpenSource(other, "vix5://7"), 1);
    EXPECT_EQ(other->GetCardDriveNumber(), 7);
    EXPECT_EQ(ZT_OpenSource(other, " /tmp/x.avi "), 0);
    EXPECT_EQ(ZT_OpenSource(other, nullptr), 0);
    ZT_DestroyCtrl(other);

    // Job starters: an empty prefix, a null block or no entries start
    // nothing and post nothing.
    GroupJob jobs[1];
    // A remembered control exists at this point, so the refusals come from the arguments alone.
    EXPECT_TRUE(AllJobStartersRefuse(jobs, 1));
    EXPECT_TRUE(AllJobStartersRefuse(nullptr, 1));
    jobs[0].SetPath("/tmp/out");
    EXPECT_TRUE(AllJobStartersRefuse(jobs, 0));
    EXPECT_EQ(rig.ctrl->SourceBox().GetJobCode(), 0);
    rig.log.WaitQuiet(100, 1000);
    EXPECT_EQ(rig.log.Size(), 0u);
}

TEST(ZTEngineApiTest, WithoutRememberedControlNothingHappens)
{
    // No control at all.
    EXPECT_EQ(ZT_GetMediaPlayCtrl(nullptr), nullptr);
    EXPECT_EQ(ZT_OpenDrive("E:\\", ""), ZT_OPEN_REFUSED);
    ZT_NotifySourceLost();
    ZT_SetVolume(nullptr, 5);
    ZT_RedrawVideo();
    EXPECT_EQ(ZT_RequestSnapshot(0, 0, 255, "/tmp/x.jpg"), 0);
    GroupJob jobs[1];
    // A valid prefix, so that the missing control is the only reason for the starters to refuse.
    jobs[0].SetPath("/tmp/out");
    EXPECT_TRUE(AllJobStartersRefuse(jobs, 1));
    // Null players and controls answer the failure values.
    EXPECT_FALSE(ZT_Play(nullptr));
    // The failure value differs from call to call: pause answers 1, an index -1, the loaders 0.
    // None of them may be read as a general error code.
    EXPECT_EQ(ZT_Pause(nullptr), 1);
    EXPECT_FALSE(ZT_IsPlaying(nullptr));
    EXPECT_FALSE(ZT_IsOpen(nullptr));
    EXPECT_EQ(ZT_PlayIndex(nullptr, 0), -1);
    EXPECT_EQ(ZT_LoadFile(nullptr, "/tmp/x.avi"), 0);
    EXPECT_EQ(ZT_LoadFileList(nullptr, nullptr), 0);
    EXPECT_EQ(ZT_LoadFileListFromPaths(nullptr, nullptr), 0);
    EXPECT_EQ(ZT_GetFirstFileInfo(nullptr, nullptr), nullptr);
    std::vector<_GpsValEntry> points;
    EXPECT_FALSE(ZT_GetGpsTrackByGroup(nullptr, &points, 0, 1));
    EXPECT_EQ(ZT_CheckCardPassword(nullptr, "E:\\", ""), -1);
    EXPECT_FALSE(ZT_RemoveCardFormat(nullptr, "E:\\", nullptr, nullptr));
    ZT_SetSpeed(nullptr, 4);
    ZT_DestroyCtrl(nullptr);
    ZT_ReleaseMediaPlayCtrl(nullptr);

    // After the release the control is no longer reached.
    {
        ZTEngineRig rig;
        ASSERT_NE(rig.player, nullptr);
        ZT_SetVolume(nullptr, 5);
        // Level 5 leaves a value that level 10 would change to 0, which makes a call that still
        // reached the control visible.
        ASSERT_EQ(rig.ctrl->GetVolume(0), -1000);
        ZT_ReleaseMediaPlayCtrl(rig.player);
        // The player is gone after the release, so the rig must not keep its address.
        rig.player = nullptr;
        ZT_SetVolume(nullptr, 10);
        ZT_SetRotate180(nullptr, 1);
        ZT_SetSpeed(nullptr, 0);
        // Had the calls arrived, the volume would be 0, the turn switched on and the speed value
        // 9.
        EXPECT_EQ(rig.ctrl->GetVolume(0), -1000);
        EXPECT_FALSE(rig.ctrl->GetRotate180());
        EXPECT_EQ(rig.ctrl->GetSpeedValue(), 1);
        EXPECT_TRUE(AllJobStartersRefuse(jobs, 1));
        EXPECT_EQ(ZT_OpenDrive("E:\\", ""), ZT_OPEN_REFUSED);
        // A new player for the same control.
        rig.Player();
        ASSERT_NE(rig.player, nullptr);
        // Null is enough again, as the new player made its control the remembered one.
        ZT_SetRotate180(nullptr, 1);
        EXPECT_TRUE(rig.ctrl->GetRotate180());
    }

    // Destroying the remembered control releases its player first.
    {
        ZTCtrl* ctrl = ZT_CreateCtrl();
        MediaPlayCtrl* player = ZT_GetMediaPlayCtrl(ctrl);
        ASSERT_NE(player, nullptr);
        ZT_DestroyCtrl(ctrl);
        ZT_SetVolume(nullptr, 5);  // would reach the deleted control
        // A control still remembered would make the next call return its old player, as happens
        // with two controls in the test above. Getting a player that works shows the slot was
        // emptied.
        ZTCtrl* next = ZT_CreateCtrl();
        MediaPlayCtrl* fresh = ZT_GetMediaPlayCtrl(next);
        ASSERT_NE(fresh, nullptr);
        // The player is released first and its control deleted after it, the order that destroying
        // a remembered control keeps by itself.
        ZT_ReleaseMediaPlayCtrl(fresh);
        ZT_DestroyCtrl(next);
    }
}

TEST(ZTEngineApiTest, OpenDriveGateAndCodes)
{
    // Built without a player, so no control is remembered until rig.Player() is called below.
    ZTEngineRig rig(false);
    const std::string good = rig.AddCardImage(Card(), "ztapi_good");
    const std::string locked = rig.AddCardImage(Card(4ull << 30, "1234"), "ztapi_locked");
    const std::string small = rig.AddCardImage(Card(2ull << 30), "ztapi_small");
    // Same card as the good one apart from eleven characters in the first boot sector. That is
    // enough to pass the gate and still be turned away by the volume.
    CardImageBuilder unlabelled = Card();
    BootSector first = unlabelled.FirstBootSector();
    first.SetTextAt(43, "NO NAME    ", 11);
    unlabelled.SetFirstBootSector(first);
    const std::string other = rig.AddCardImage(unlabelled, "ztapi_other");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(locked.empty());
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(other.empty());
    // One volume serves the whole process; ZT_OpenDrive acts on it, and the test reads its state
    // there directly.
    TDiskSystem& volume = TDiskSystem::Global();

    // No remembered control yet: refused before the card is read.
    EXPECT_EQ(ZT_OpenDrive(good.c_str(), ""), ZT_OPEN_REFUSED);
    EXPECT_EQ(volume.IsOpen(), 0);
    ASSERT_NE(rig.Player(), nullptr);

    // The card tools of the control see the same gate.
    EXPECT_EQ(ZT_CheckCardPassword(rig.ctrl, locked.c_str(), "4321"), -4);
    EXPECT_EQ(ZT_CheckCardPassword(rig.ctrl, small.c_str(), ""), -8);

    ASSERT_EQ(ZT_OpenDrive(good.c_str(), "anything"), 0);  // no password stored
    // Remembered so the refusals below can be shown to leave exactly this drive open.
    const int drive = volume.GetDriveNumber();
    ASSERT_GE(drive, 0);
    ASSERT_EQ(volume.GetEntryList().size(), 3u);
    EXPECT_EQ(ZT_OpenSource(rig.ctrl, ("vix5://" + std::to_string(drive)).c_str()), 1);
    EXPECT_EQ(rig.ctrl->GetCardDriveNumber(), drive);
    EXPECT_EQ(ZT_LoadFileEntry(), 0);

    // Refusals leave the open card as it is.
    const struct {
        const char* what;
        std::string drive;
        const char* password;
    } refused[] = {
        {"wrong password", locked, "4321"},
        {"empty password on a locked card", locked, ""},
        {"card of 2 GiB", small, ""},
        {"unknown drive", "Q:\\", ""},
        {"no drive", "", ""},
    };
    // The gate decides before the open volume is touched, so each refusal must leave the drive
    // number, the three entries and the live state as they were.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ZT_OpenDrive(r.drive.c_str(), r.password), ZT_OPEN_REFUSED);
        EXPECT_EQ(volume.IsOpen(), 1);
        EXPECT_EQ(volume.GetDriveNumber(), drive);
        EXPECT_EQ(volume.GetEntryList().size(), 3u);
        EXPECT_TRUE(volume.IsAlive());
    }
    EXPECT_EQ(ZT_OpenDrive(nullptr, ""), ZT_OPEN_REFUSED);
    EXPECT_EQ(ZT_OpenDrive(good.c_str(), nullptr), ZT_OPEN_REFUSED);

    // Passing the gate, the card volume's own codes.
    EXPECT_EQ(ZT_OpenDrive(other.c_str(), ""), TDiskSystem::kNotRecorderCard);
    // Past the gate a failure does cost the open card: the old one has been closed although the
    // new one did not open.
    EXPECT_EQ(volume.IsOpen(), 0);
    EXPECT_EQ(ZT_OpenDrive(locked.c_str(), "1234"), 0);
    EXPECT_EQ(volume.IsOpen(), 1);
    ZT_CloseDisk();
    EXPECT_EQ(volume.GetDriveNumber(), -1);
    EXPECT_FALSE(volume.IsAlive());

    // None of it was reported.
    rig.log.WaitQuiet(300, 2000);
    EXPECT_EQ(rig.log.Size(), 0u);
}

TEST(ZTEngineApiTest, CardImageThatGoesAwayIsReportedOnce)
{
    enum class Loss { Delete, Rename };
    // Both ways make the image's path vanish, but after a rename the file still exists, so the
    // loss has to be noticed by the path.
    for (Loss loss : {Loss::Delete, Loss::Rename}) {
        SCOPED_TRACE(loss == Loss::Delete ? "deleted" : "renamed");
        ZTEngineRig rig;
        const std::string drive = rig.AddCardImage(Card(), "ztapi_lost");
        ASSERT_FALSE(drive.empty());
        ASSERT_EQ(ZT_OpenDrive(drive.c_str(), ""), 0);
        // An idle card must stay silent: any message here would be a false report.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(rig.log.Size(), 0u);

        // Started before the image goes, so the measured time covers the whole delay until the
        // report.
        const auto start = Clock::now();
        const std::string path = rig.images[0];
        if (loss == Loss::Delete) {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        } else {
            ASSERT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
            // The old name leads nowhere now, so the rig's list of images gets the new one as
            // well.
            rig.images.push_back(path + ".moved");
        }
        // Waits longer than the 3 seconds allowed below, so a late report fails on its time and is
        // not taken for a missing one.
        ASSERT_TRUE(rig.log.WaitFor(WM_SOURCE_LOST, 1, 5000));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_LT(ms, 3000);  // one probe every 1.6 s, room for a loaded machine
        // Stays on after the first message, so a second report of the same loss would be counted
        // too.
        rig.log.WaitQuiet(300, 2000);
        const auto records = rig.log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, WM_SOURCE_LOST);
        EXPECT_EQ(records[0].lParam, 0);
        EXPECT_EQ(records[0].wParam, reinterpret_cast<uintptr_t>(rig.ctrl));
        // The report does not come from the thread that opened the card, so the target is entered
        // from outside the caller's thread.
        EXPECT_NE(records[0].thread, std::this_thread::get_id());
    }
}

TEST(ZTEngineApiTest, ReleaseRacingTheRemovalReport)
{
    // The monitor reports while the UI releases: the report either reaches
    // the control or nothing, never a deleted one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Held by pointer so that the player and control can be torn down at a chosen moment and
        // not at the end of the scope.
        auto rig = std::make_unique<ZTEngineRig>();
        const std::string drive = rig->AddCardImage(Card(), "ztapi_race");
        ASSERT_FALSE(drive.empty());
        ASSERT_EQ(ZT_OpenDrive(drive.c_str(), ""), 0);
        // Faster probing lets the report fall into the few milliseconds before the release. The
        // volume is global, so the usual timing is put back at the end of the round.
        TDiskSystem::Global().SetMonitorTiming(1, 1);
        ASSERT_EQ(::unlink(rig->images[0].c_str()), 0);
        // Rounds wait 0, 1 and 2 ms, which moves the release to different points of the monitor's
        // work. Nothing is compared afterwards; the round passes if the teardown ends without a
        // crash.
        std::this_thread::sleep_for(std::chrono::milliseconds(round));
        rig.reset();
        TDiskSystem::Global().SetMonitorTiming(100, 16);
    }
}
