// Forwards each call of the main window to the engine's flat interface.
#include "app/logic/MainEngineForwarder.h"

#include "engine/ZTEngineApi.h"

// Hands each engine call to the free ZT_ function of the same name, with the arguments in the same
// order and the answer returned unchanged. No state is kept and nothing is checked, locked or
// converted here, so handles, call order and failure answers are a matter between the caller and
// the engine. Logic added here would be missed by tests, which script another MainEngine in its
// place.
void MainEngineForwarder::DestroyCtrl(ZTCtrl* ctrl) { ZT_DestroyCtrl(ctrl); }
void MainEngineForwarder::SetNotifyWindows(ZTCtrl* ctrl, NotifyTarget* notify, NotifyTarget* unused)
{
    ZT_SetNotifyWindows(ctrl, notify, unused);
}
void MainEngineForwarder::SetChannelWindows(ZTCtrl* ctrl, velkor::VideoPresenter* w1, velkor::VideoPresenter* w2)
{
    ZT_SetChannelWindows(ctrl, w1, w2);
}
// The pointer is not recorded here, so nothing releases it on the caller's behalf;
// ReleaseMediaPlayCtrl needs it passed back.
MediaPlayCtrl* MainEngineForwarder::GetMediaPlayCtrl(ZTCtrl* ctrl) { return ZT_GetMediaPlayCtrl(ctrl); }
void MainEngineForwarder::ReleaseMediaPlayCtrl(MediaPlayCtrl* player) { ZT_ReleaseMediaPlayCtrl(player); }
void MainEngineForwarder::SetVolumePath(ZTCtrl* ctrl, const char* path) { ZT_SetVolumePath(ctrl, path); }
int MainEngineForwarder::OpenDrive(const char* drive, const char* password) { return ZT_OpenDrive(drive, password); }
void MainEngineForwarder::CloseDisk() { ZT_CloseDisk(); }
int MainEngineForwarder::SetSourceType(MediaPlayCtrl* player, int type) { return ZT_SetSourceType(player, type); }
int MainEngineForwarder::LoadFile(MediaPlayCtrl* player, const char* path) { return ZT_LoadFile(player, path); }
int MainEngineForwarder::LoadFileList(MediaPlayCtrl* player, const char* folder)
{
    return ZT_LoadFileList(player, folder);
}
// The list goes on as a pointer and no copy is made here, so it has to stay alive at least until
// the call returns.
int MainEngineForwarder::LoadFileListFromPaths(MediaPlayCtrl* player, const std::vector<std::string>* paths)
{
    return ZT_LoadFileListFromPaths(player, paths);
}
const ZTFileInfo* MainEngineForwarder::GetFirstFileInfo(MediaPlayCtrl* player, int* index)
{
    return ZT_GetFirstFileInfo(player, index);
}
bool MainEngineForwarder::Play(MediaPlayCtrl* player) { return ZT_Play(player); }
int MainEngineForwarder::Stop(MediaPlayCtrl* player) { return ZT_Stop(player); }
int MainEngineForwarder::Pause(MediaPlayCtrl* player) { return ZT_Pause(player); }
bool MainEngineForwarder::IsPlaying(MediaPlayCtrl* player) { return ZT_IsPlaying(player); }
bool MainEngineForwarder::IsOpen(MediaPlayCtrl* player) { return ZT_IsOpen(player); }
int MainEngineForwarder::Close(MediaPlayCtrl* player) { return ZT_Close(player); }
int MainEngineForwarder::Seek(MediaPlayCtrl* player, int position) { return ZT_Seek(player, position); }
int MainEngineForwarder::PlayIndex(MediaPlayCtrl* player, int index) { return ZT_PlayIndex(player, index); }
// The range is given by its two ends, unlike GetGpsTrackByGroup, which takes a start and a count.
int MainEngineForwarder::SetPlayRange(MediaPlayCtrl* player, int first, int last)
{
    return ZT_SetPlayRange(player, first, last);
}
void MainEngineForwarder::SetSpeed(MediaPlayCtrl* player, int index) { ZT_SetSpeed(player, index); }
// The control is still passed on despite its parameter's name, which keeps the call in step with
// the engine's signature.
void MainEngineForwarder::SetVolume(ZTCtrl* unused, int level) { ZT_SetVolume(unused, level); }
void MainEngineForwarder::SetRotate180(ZTCtrl* unused, uint8_t flag) { ZT_SetRotate180(unused, flag); }
void MainEngineForwarder::SetDisplayFlag(ZTCtrl* unused, uint8_t flag) { ZT_SetDisplayFlag(unused, flag); }
void MainEngineForwarder::RedrawVideo() { ZT_RedrawVideo(); }
// The three values share one type, so swapping two of them would compile without complaint.
void MainEngineForwarder::SetColorAdjust(ZTCtrl* unused, int brightness, int contrast, int saturation)
{
    ZT_SetColorAdjust(unused, brightness, contrast, saturation);
}
int MainEngineForwarder::RequestSnapshot(int mode, int value1, int value2, const char* path)
{
    return ZT_RequestSnapshot(mode, value1, value2, path);
}

// Group operations.
bool MainEngineForwarder::RecordByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option)
{
    // True means the job has started, not that it is done. The array is passed by pointer with its
    // count, and no copy is made here.
    return ZT_RecordByGroup(unused, jobs, count, option);
}
bool MainEngineForwarder::DeleteByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option)
{
    return ZT_DeleteByGroup(unused, jobs, count, option);
}
bool MainEngineForwarder::UnlockByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option)
{
    return ZT_UnlockByGroup(unused, jobs, count, option);
}
bool MainEngineForwarder::RepairByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option)
{
    return ZT_RepairByGroup(unused, jobs, count, option);
}
bool MainEngineForwarder::KMLByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option)
{
    return ZT_KMLByGroup(unused, jobs, count, option);
}
int MainEngineForwarder::LoadFileEntry() { return ZT_LoadFileEntry(); }
// Continues from GetFirstFileInfo: with entries A and B, passing A gives B, and passing B gives
// null, which ends the walk.
const ZTFileInfo* MainEngineForwarder::GetNextFileInfo(MediaPlayCtrl* player, const ZTFileInfo* entry)
{
    return ZT_GetNextFileInfo(player, entry);
}
// With first 4 and count 3 the fixes of entries 4, 5 and 6 are asked for; passing a last index as
// count would ask for too many.
bool MainEngineForwarder::GetGpsTrackByGroup(MediaPlayCtrl* player, std::vector<_GpsValEntry>* out, int first,
                                             int count)
{
    return ZT_GetGpsTrackByGroup(player, out, first, count);
}
