// The flat engine interface: the plain functions through which the windows
// reach the engine control, the file player, the card volume and the card
// tools. The layer keeps two process-wide pointers, the remembered engine
// control and the one file player, both set by the first
// ZT_GetMediaPlayCtrl and cleared together by ZT_ReleaseMediaPlayCtrl; the
// display, snapshot, volume and job functions act on the remembered control
// and ignore their own first argument.
//
// Every function runs on the UI thread except ZT_NotifySourceLost (the card
// monitor thread) and ZT_FormatCard, ZT_RemoveCardFormat and
// ZT_TestCardSpeed (the ToolBox's workers). A null argument, or no
// remembered control where one is needed, answers the failure value (false,
// 0, -1 or null) and changes nothing. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "card/CardToolTypes.h"
#include "engine/GpsValEntry.h"
#include "engine/ZTFileInfo.h"

class MediaPlayCtrl;
class NotifyTarget;
class ZTCtrl;
struct GroupJob;

namespace velkor {
class VideoPresenter;
}

// ZT_OpenDrive's answer when there is no remembered control or the card's
// password is refused.
constexpr int ZT_OPEN_REFUSED = -99;

// The engine control's speed value for each speed index 0 to 8 of the
// windows (4 normal, 0 one fifth, 8 five times).
extern const int32_t g_ZTSpeedTable[9];

// Volume level of the windows (0 mute .. 10 full) in hundredths of a
// decibel: 0 -> -10000, 10 or more -> 0, otherwise 200 x level - 2000,
// always within [-10000, 0].
int32_t ZT_VolumeFromLevel(int level);

// --- lifetime ---
// Builds the process's engine objects that live until exit, in the order
// the process needs: the card volume first, then the audio output, so
// that at exit the audio output goes first. The program's main calls it
// before anything else; later calls change nothing.
void ZT_CreateProcessObjects();
ZTCtrl* ZT_CreateCtrl();
// Releases the file player first when it belongs to this control, stops the
// card source and deletes the control.
void ZT_DestroyCtrl(ZTCtrl* ctrl);
void ZT_SetNotifyWindows(ZTCtrl* ctrl, NotifyTarget* notify, NotifyTarget* unused);
void ZT_SetChannelWindows(ZTCtrl* ctrl, velkor::VideoPresenter* window1, velkor::VideoPresenter* window2);
// First call with a control: remembers it, creates its channels and the
// file player. Later calls answer the existing player. Null ctrl with no
// player: null, nothing remembered.
MediaPlayCtrl* ZT_GetMediaPlayCtrl(ZTCtrl* ctrl);
// Uninstalls the removal report, stops a running card job, deletes the
// player when given and clears both pointers.
void ZT_ReleaseMediaPlayCtrl(MediaPlayCtrl* player);

// --- source and card ---
// 1 for a card address ("vix5://N"), else 0.
int ZT_OpenSource(ZTCtrl* ctrl, const char* url);
void ZT_StopSource(ZTCtrl* ctrl);
void ZT_SetVolumePath(ZTCtrl* ctrl, const char* path);
// drive: a volume path whose first character is the drive letter ("E:\").
// ZT_OPEN_REFUSED without a remembered control or when the password check
// answers non-zero (the card volume is then left as it was); otherwise the
// card volume's Init codes (0, -1, -2, -8, -3, -4, -5, -6).
int ZT_OpenDrive(const char* drive, const char* password);
// The removal report: WM_SOURCE_LOST (lParam 0) through the remembered
// control; nothing without one.
void ZT_NotifySourceLost();
void ZT_CloseDisk();
int ZT_LoadFileEntry();

// --- file list ---
int ZT_SetSourceType(MediaPlayCtrl* player, int type);
int ZT_LoadFile(MediaPlayCtrl* player, const char* path);
// folder: null for the card.
int ZT_LoadFileList(MediaPlayCtrl* player, const char* folder);
int ZT_LoadFileListFromPaths(MediaPlayCtrl* player, const std::vector<std::string>* paths);
const ZTFileInfo* ZT_GetFirstFileInfo(MediaPlayCtrl* player, int* index);
const ZTFileInfo* ZT_GetNextFileInfo(MediaPlayCtrl* player, const ZTFileInfo* entry);
// The GPS points of list entries first .. first + count - 1 into out; true
// when there are any.
bool ZT_GetGpsTrackByGroup(MediaPlayCtrl* player, std::vector<_GpsValEntry>* out, int first, int count);

// --- transport ---
// True when play started (or goes on).
bool ZT_Play(MediaPlayCtrl* player);
int ZT_Stop(MediaPlayCtrl* player);
// 0 paused, 1 nothing was playing.
int ZT_Pause(MediaPlayCtrl* player);
bool ZT_IsPlaying(MediaPlayCtrl* player);
bool ZT_IsOpen(MediaPlayCtrl* player);
int ZT_Close(MediaPlayCtrl* player);
int ZT_Seek(MediaPlayCtrl* player, int position);
int ZT_PlayIndex(MediaPlayCtrl* player, int index);
int ZT_SetPlayRange(MediaPlayCtrl* player, int first, int last);
// Indices outside 0 to 8 are ignored.
void ZT_SetSpeed(MediaPlayCtrl* player, int index);

// --- display and sound (remembered control) ---
void ZT_SetVolume(ZTCtrl* unused, int level);
void ZT_SetChannelMode(ZTCtrl* unused, int mode);
void ZT_SetRotate180(ZTCtrl* unused, uint8_t flag);
void ZT_SetDisplayFlag(ZTCtrl* unused, uint8_t flag);
void ZT_SetColorAdjust(ZTCtrl* unused, int brightness, int contrast, int saturation);
void ZT_RedrawVideo();
// 1 accepted, 0 refused or no control.
int ZT_RequestSnapshot(int mode, int value1, int value2, const char* path);

// --- card jobs (remembered control): true when the job started ---
bool ZT_RecordByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option);
bool ZT_DeleteByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option);
bool ZT_UnlockByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option);
bool ZT_RepairByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option);
bool ZT_KMLByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option);

// --- ToolBox card tools (the given control's card tools) ---
bool ZT_FormatCard(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                   CardProgressCallback callback, void* user, int* error);
bool ZT_RemoveCardFormat(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user);
int ZT_SetCardPassword(ZTCtrl* ctrl, const char* drive, const char* oldPassword, const char* newPassword);
int ZT_CheckCardPassword(ZTCtrl* ctrl, const char* drive, const char* password);
int ZT_UploadFirmware(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength, uint32_t headerValue,
                      uint32_t checkValue, int slot);
int ZT_WriteDeviceSetting(ZTCtrl* ctrl, const char* drive, int s1, int s2, int s3, int s4, int s5, int s6, int s7);
int ZT_WriteTimeSetting(ZTCtrl* ctrl, const char* drive, int hours);
// 0, with the read and write rates (kB/sec) it measured in the out values
// that are given, or -1.
int ZT_TestCardSpeed(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user,
                     int* readRate = nullptr, int* writeRate = nullptr);

// --- the engine's debug log ---
// Appends the text as it stands (cut at 511 bytes), as the engine's own
// lines are written.
void ZT_DebugLog(const char* text);
