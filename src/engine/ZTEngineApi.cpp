/*
 * Flat functions that drive the engine control, the file player and the card tools, mostly by
 * checking pointers and passing the call on. ZT_GetMediaPlayCtrl makes the one player and
 * remembers its control in globals; ZT_ReleaseMediaPlayCtrl undoes both. Several display, sound
 * and job functions ignore their control argument and use the remembered one, so they do nothing
 * before a player exists or after its release. The usual order is control, notify target and
 * channel windows, player, then source or files.
 */
#include "engine/ZTEngineApi.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "card/TDiskSystem.h"
#include "engine/AviEventCodes.h"
#include "engine/DebugPrint.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"

// Values do not rise with the index: 4 gives 1, the value a new control starts with, 5 to 8 give 2
// to 5, and 3 down to 0 give 6 to 9.
const int32_t g_ZTSpeedTable[9] = {9, 8, 7, 6, 1, 2, 3, 4, 5};

namespace {

// The remembered engine control and the one file player. Written on the UI
// thread; the control is read by the card monitor thread too, so it is
// cleared and the control deleted only while the report is locked out.
std::atomic<ZTCtrl*> g_pCtrl{nullptr};
// Not covered by the mutex below, since the removal report uses the control only.
std::atomic<MediaPlayCtrl*> g_pPlayer{nullptr};
// Held while a report uses the control, not just while the pointer is read. The atomic alone would
// let the control be deleted between the load and the post.
std::mutex g_reportMutex;

// Common start of the five group jobs. It uses the remembered control, so a job is refused until
// ZT_GetMediaPlayCtrl has run.
bool StartJob(GroupJob* jobs, int count, int jobCode, int option)
{
    ZTCtrl* ctrl = g_pCtrl.load();
    if (!ctrl || !jobs || count <= 0) return false;
    return ctrl->BackupFATByGroup(jobs, count, jobCode, option);
}

}  // namespace

// Level 1 gives -1800, 5 gives -1000 and 9 gives -200, in steps of 200. Level 0 and below drop
// straight to -10000 instead of -2000, and 10 and above give 0.
int32_t ZT_VolumeFromLevel(int level)
{
    if (level <= 0) return -10000;
    if (level >= 10) return 0;
    return std::clamp(200 * level - 2000, -10000, 0);
}

// ---------------------------------------------------------------- lifetime

void ZT_CreateProcessObjects()
{
    // AudioOutput builds its object at the first call, so calling it here settles when that
    // happens instead of leaving it to the first volume change.
    TDiskSystem::Global();
    ZTCtrl::AudioOutput();
}

// Null when memory runs out. The caller owns the control and gives it back through ZT_DestroyCtrl.
ZTCtrl* ZT_CreateCtrl() { return new (std::nothrow) ZTCtrl(); }

void ZT_DestroyCtrl(ZTCtrl* ctrl)
{
    if (!ctrl) return;
    // The player plays through this control's outputs: it goes first (and
    // with it the control's place in the removal report).
    if (g_pCtrl.load() == ctrl) ZT_ReleaseMediaPlayCtrl(g_pPlayer.load());
    // A control that was never remembered reaches this point with the player untouched.
    ctrl->StopSource();
    delete ctrl;
}

void ZT_SetNotifyWindows(ZTCtrl* ctrl, NotifyTarget* notify, NotifyTarget* /*unused*/)
{
    if (ctrl) ctrl->SetNotifyTarget(notify);
}

void ZT_SetChannelWindows(ZTCtrl* ctrl, velkor::VideoPresenter* window1, velkor::VideoPresenter* window2)
{
    if (ctrl) ctrl->SetChannelWindows(window1, window2);
}

MediaPlayCtrl* ZT_GetMediaPlayCtrl(ZTCtrl* ctrl)
{
    // There is one player per process: a later call gets the existing one whatever control it
    // passes, and the first control stays the remembered one.
    if (MediaPlayCtrl* existing = g_pPlayer.load()) return existing;
    if (!ctrl) return nullptr;
    // The channels bind to their windows here, so ZT_SetChannelWindows has to come earlier.
    ctrl->CreateChannels();
    MediaPlayCtrl* player = new (std::nothrow) MediaPlayCtrl(ctrl);
    if (!player) return nullptr;
    // The control learns of its player before it is remembered, so a job started through StartJob
    // finds the player in place.
    ctrl->SetFilePlayer(player);
    {
        std::lock_guard<std::mutex> lock(g_reportMutex);
        g_pCtrl.store(ctrl);
    }
    g_pPlayer.store(player);
    return player;
}

// The order matters: stop the removal reports, forget the control, end the card job, detach the
// player, then delete it. Deleting it earlier would leave the job thread reading through a dead
// player.
void ZT_ReleaseMediaPlayCtrl(MediaPlayCtrl* player)
{
    // No removal report may reach a control that is going away.
    TDiskSystem::Global().SetRemovalCallback(nullptr);
    ZTCtrl* ctrl = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_reportMutex);
        // Taking the lock waits for a report that is already posting; a later one finds null and
        // posts nothing.
        ctrl = g_pCtrl.exchange(nullptr);
    }
    if (ctrl) {
        // A card job reads through the player: it ends before the player.
        ctrl->SourceBox().CloseDevice();
        ctrl->SetFilePlayer(nullptr);
    }
    // Cleared so that the next ZT_GetMediaPlayCtrl makes a new player instead of returning the
    // deleted one.
    g_pPlayer.store(nullptr);
    delete player;
}

// ---------------------------------------------------------------- source and card

int ZT_OpenSource(ZTCtrl* ctrl, const char* url)
{
    if (!ctrl || !url) return 0;
    ctrl->OpenSource(url);
    // 0 is not a failure code: an address without the vix5 prefix is still taken over as the
    // source and also answers 0.
    return ctrl->GetCardFlag() == 1 ? 1 : 0;
}

void ZT_StopSource(ZTCtrl* ctrl)
{
    if (ctrl) ctrl->StopSource();
}

void ZT_SetVolumePath(ZTCtrl* ctrl, const char* path)
{
    if (ctrl && path) ctrl->SetVolumePath(path);
}

int ZT_OpenDrive(const char* drive, const char* password)
{
    ZTCtrl* ctrl = g_pCtrl.load();
    // Needs the remembered control, so a player must have been made first. An empty password is
    // passed on to the check; only a null one is refused here.
    if (!ctrl || !drive || !drive[0] || !password) return ZT_OPEN_REFUSED;
    // The check's own code is not passed on.
    if (ctrl->DiskSystem().CheckPassword(drive, password) != 0) return ZT_OPEN_REFUSED;
    TDiskSystem& volume = TDiskSystem::Global();
    // Set before Init, so that a card lost right after opening is already reported. It stays set
    // until ZT_ReleaseMediaPlayCtrl removes it.
    volume.SetRemovalCallback([](int) { ZT_NotifySourceLost(); });
    return volume.Init(drive[0]);
}

void ZT_NotifySourceLost()
{
    // Held through the post, so the control cannot be deleted during it. The mutex is not
    // recursive: a notify target must not call ZT_ReleaseMediaPlayCtrl from inside its PostNotify.
    std::lock_guard<std::mutex> lock(g_reportMutex);
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->PostNotify(WM_SOURCE_LOST, 0);
}

void ZT_CloseDisk() { TDiskSystem::Global().CloseAll(); }

int ZT_LoadFileEntry() { return TDiskSystem::Global().LoadFileEntry(); }

// ---------------------------------------------------------------- file list

int ZT_SetSourceType(MediaPlayCtrl* player, int type) { return player ? player->SetSourceType(type) : -1; }

int ZT_LoadFile(MediaPlayCtrl* player, const char* path) { return player && path ? player->LoadFile(path) : 0; }

int ZT_LoadFileList(MediaPlayCtrl* player, const char* folder) { return player ? player->LoadFileList(folder) : 0; }

int ZT_LoadFileListFromPaths(MediaPlayCtrl* player, const std::vector<std::string>* paths)
{
    if (!player || !paths) return 0;
    // The player works from this copy, so the caller's list stays apart from whatever loading
    // does.
    const std::vector<std::string> copy = *paths;
    return player->LoadFileList(copy);
}

const ZTFileInfo* ZT_GetFirstFileInfo(MediaPlayCtrl* player, int* index)
{
    return player ? player->GetFirstFileInfo(index) : nullptr;
}

const ZTFileInfo* ZT_GetNextFileInfo(MediaPlayCtrl* player, const ZTFileInfo* entry)
{
    return player ? player->GetNextFileInfo(entry) : nullptr;
}

bool ZT_GetGpsTrackByGroup(MediaPlayCtrl* player, std::vector<_GpsValEntry>* out, int first, int count)
{
    // False has two meanings: with a null argument out is left alone, while with no track entries
    // its old contents have been replaced by an empty list.
    if (!player || !out) return false;
    *out = player->KMLByGroup(first, count);
    return !out->empty();
}

// ---------------------------------------------------------------- transport

// PlayCtrl::Play answers 0 when it plays and 1 when it has nothing to play.
bool ZT_Play(MediaPlayCtrl* player) { return player && player->Play() == 0; }

int ZT_Stop(MediaPlayCtrl* player) { return player ? player->Stop() : -1; }

// Without a player this answers 1, where Stop, Close and Seek answer -1.
int ZT_Pause(MediaPlayCtrl* player) { return player ? player->Pause() : 1; }

bool ZT_IsPlaying(MediaPlayCtrl* player) { return player && player->IsPlaying(); }

bool ZT_IsOpen(MediaPlayCtrl* player) { return player && player->IsOpen(); }

int ZT_Close(MediaPlayCtrl* player) { return player ? player->Close() : -1; }

int ZT_Seek(MediaPlayCtrl* player, int position) { return player ? player->Seek(position) : -1; }

int ZT_PlayIndex(MediaPlayCtrl* player, int index) { return player ? player->PlayIndex(index) : -1; }

int ZT_SetPlayRange(MediaPlayCtrl* player, int first, int last)
{
    return player ? player->SetPlayRange(first, last) : -1;
}

void ZT_SetSpeed(MediaPlayCtrl* player, int index)
{
    // Keeps the index inside the nine table entries; a bad index changes neither the control nor
    // the player.
    if (index < 0 || index > 8) return;
    // The control gets the table value and the player the index itself: index 5 sets 2 here and
    // passes 5 below.
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->SetSpeedValue(g_ZTSpeedTable[index]);
    if (player) player->SetSpeed(index);
}

// ---------------------------------------------------------------- display and sound

void ZT_SetVolume(ZTCtrl* /*unused*/, int level)
{
    ZTCtrl* ctrl = g_pCtrl.load();
    if (!ctrl) return;
    const int32_t volume = ZT_VolumeFromLevel(level);
    // Both channels get the same volume, so the shared audio output ends up with it whichever call
    // comes last.
    ctrl->SetVolume(0, volume);
    ctrl->SetVolume(1, volume);
}

void ZT_SetChannelMode(ZTCtrl* /*unused*/, int mode)
{
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->SetChannelMode(mode);
}

// Only stores the flag. Unlike ZT_SetChannelMode it does not redraw, so a paused picture needs
// ZT_RedrawVideo afterwards.
void ZT_SetRotate180(ZTCtrl* /*unused*/, uint8_t flag)
{
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->SetRotate180(flag);
}

void ZT_SetDisplayFlag(ZTCtrl* /*unused*/, uint8_t flag)
{
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->SetDisplayFlag(flag);
}

void ZT_SetColorAdjust(ZTCtrl* /*unused*/, int brightness, int contrast, int saturation)
{
    // Stores the three values without a redraw, as ZT_SetRotate180 does with its flag.
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->SetColorAdjust(brightness, contrast, saturation);
}

void ZT_RedrawVideo()
{
    if (ZTCtrl* ctrl = g_pCtrl.load()) ctrl->RedrawVideo();
}

int ZT_RequestSnapshot(int mode, int value1, int value2, const char* path)
{
    ZTCtrl* ctrl = g_pCtrl.load();
    if (!ctrl || !path) return 0;
    // 1 means the request was accepted and a redraw asked for, not that a file was written; a
    // failed write is reported later by WM_SNAPSHOT_FAILED.
    return ctrl->RequestSnapshot(mode, value1, value2, path);
}

// ---------------------------------------------------------------- card jobs

bool ZT_RecordByGroup(ZTCtrl* /*unused*/, GroupJob* jobs, int count, int option)
{
    // The group functions differ only in the job code. True means the job's thread has started,
    // not that the work is done.
    return StartJob(jobs, count, AVI_EVENT_RECORD_BY_GROUP, option);
}

bool ZT_DeleteByGroup(ZTCtrl* /*unused*/, GroupJob* jobs, int count, int option)
{
    return StartJob(jobs, count, AVI_EVENT_DELETE_BY_GROUP, option);
}

bool ZT_UnlockByGroup(ZTCtrl* /*unused*/, GroupJob* jobs, int count, int option)
{
    return StartJob(jobs, count, AVI_EVENT_UNLOCK_BY_GROUP, option);
}

bool ZT_RepairByGroup(ZTCtrl* /*unused*/, GroupJob* jobs, int count, int option)
{
    return StartJob(jobs, count, AVI_EVENT_REPAIR_BY_GROUP, option);
}

bool ZT_KMLByGroup(ZTCtrl* /*unused*/, GroupJob* jobs, int count, int option)
{
    return StartJob(jobs, count, AVI_EVENT_KML_BY_GROUP, option);
}

// ---------------------------------------------------------------- ToolBox card tools

bool ZT_FormatCard(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                   CardProgressCallback callback, void* user, int* error)
{
    // A refusal here leaves *error as it was, so the caller should set it beforehand if it reads
    // it after a false answer.
    if (!ctrl || !drive || !image) return false;
    // The callback can run caller code during the tool's work; with this copy, a change to the
    // drive text there does not reach the tool.
    const std::string path = drive;
    return ctrl->DiskSystem().FormatCard(path.c_str(), image, imageLength, callback, user, error);
}

bool ZT_RemoveCardFormat(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user)
{
    if (!ctrl || !drive) return false;
    const std::string path = drive;
    return ctrl->DiskSystem().RemoveCardFormat(path.c_str(), callback, user);
}

int ZT_SetCardPassword(ZTCtrl* ctrl, const char* drive, const char* oldPassword, const char* newPassword)
{
    if (!ctrl || !drive || !oldPassword || !newPassword) return -1;
    const std::string path = drive;
    return ctrl->DiskSystem().SetPassword(path.c_str(), oldPassword, newPassword);
}

int ZT_CheckCardPassword(ZTCtrl* ctrl, const char* drive, const char* password)
{
    if (!ctrl || !drive || !password) return -1;
    const std::string path = drive;
    // The check's own code is returned as it is, unlike in ZT_OpenDrive, which turns each nonzero
    // code into ZT_OPEN_REFUSED.
    return ctrl->DiskSystem().CheckPassword(path.c_str(), password);
}

int ZT_UploadFirmware(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength, uint32_t headerValue,
                      uint32_t checkValue, int slot)
{
    if (!ctrl || !drive || !image) return -1;
    const std::string path = drive;
    return ctrl->DiskSystem().UploadFirmware(path.c_str(), image, imageLength, headerValue, checkValue, slot);
}

int ZT_WriteDeviceSetting(ZTCtrl* ctrl, const char* drive, int s1, int s2, int s3, int s4, int s5, int s6, int s7)
{
    if (!ctrl || !drive) return -1;
    const std::string path = drive;
    return ctrl->DiskSystem().WriteDeviceSettings(path.c_str(), s1, s2, s3, s4, s5, s6, s7);
}

int ZT_WriteTimeSetting(ZTCtrl* ctrl, const char* drive, int hours)
{
    if (!ctrl || !drive) return -1;
    const std::string path = drive;
    return ctrl->DiskSystem().WriteTimeZone(path.c_str(), hours);
}

int ZT_TestCardSpeed(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user, int* readRate,
                     int* writeRate)
{
    if (!ctrl || !drive) return -1;
    const std::string path = drive;
    CDiskSystem& tools = ctrl->DiskSystem();
    const int result = tools.TestSpeed(path.c_str(), callback, user);
    // After a failed test the caller's rates keep their old values; they are written only when the
    // result is 0.
    if (result != 0) return result;
    // The rates are kept in the control's card tools, so they are fetched right after the test,
    // before another one can replace them. Either pointer may be null.
    if (readRate) *readRate = tools.SpeedReadRate();
    if (writeRate) *writeRate = tools.SpeedWriteRate();
    return 0;
}

void ZT_DebugLog(const char* text)
{
    // Passed as an argument, not as the format, so a percent sign in the text is printed as it
    // stands.
    if (text) DebugPrint("%s", text);
}
