// The engine as the main window calls it: one virtual per ZT_* function it
// uses, on top of those the source choice and the ToolBox make (ZtEngine),
// so that tests can script the engine; a MainEngine serves those windows
// too. MainEngineForwarder forwards to the real functions. The calls of
// ZtEngine keep its threads (the ToolBox's card tools run on its workers);
// every call added here is made on the UI thread. Same texts and answers as
// ZTEngineApi.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/logic/ZtEngine.h"

class MediaPlayCtrl;
class NotifyTarget;
struct GroupJob;
struct ZTFileInfo;
struct _GpsValEntry;

namespace velkor {
class VideoPresenter;
}

class MainEngine : public virtual ZtEngine {
public:
    virtual void DestroyCtrl(ZTCtrl* ctrl) = 0;
    virtual void SetNotifyWindows(ZTCtrl* ctrl, NotifyTarget* notify, NotifyTarget* unused) = 0;
    virtual void SetChannelWindows(ZTCtrl* ctrl, velkor::VideoPresenter* w1, velkor::VideoPresenter* w2) = 0;
    virtual MediaPlayCtrl* GetMediaPlayCtrl(ZTCtrl* ctrl) = 0;
    virtual void ReleaseMediaPlayCtrl(MediaPlayCtrl* player) = 0;
    virtual void SetVolumePath(ZTCtrl* ctrl, const char* path) = 0;
    virtual int OpenDrive(const char* drive, const char* password) = 0;
    virtual void CloseDisk() = 0;
    virtual int SetSourceType(MediaPlayCtrl* player, int type) = 0;
    virtual int LoadFile(MediaPlayCtrl* player, const char* path) = 0;
    virtual int LoadFileList(MediaPlayCtrl* player, const char* folder) = 0;
    virtual int LoadFileListFromPaths(MediaPlayCtrl* player, const std::vector<std::string>* paths) = 0;
    virtual const ZTFileInfo* GetFirstFileInfo(MediaPlayCtrl* player, int* index) = 0;
    virtual bool Play(MediaPlayCtrl* player) = 0;
    virtual int Stop(MediaPlayCtrl* player) = 0;
    virtual int Pause(MediaPlayCtrl* player) = 0;
    virtual bool IsPlaying(MediaPlayCtrl* player) = 0;
    virtual bool IsOpen(MediaPlayCtrl* player) = 0;
    virtual int Close(MediaPlayCtrl* player) = 0;
    virtual int Seek(MediaPlayCtrl* player, int position) = 0;
    virtual int PlayIndex(MediaPlayCtrl* player, int index) = 0;
    virtual int SetPlayRange(MediaPlayCtrl* player, int first, int last) = 0;
    virtual void SetSpeed(MediaPlayCtrl* player, int index) = 0;
    virtual void SetVolume(ZTCtrl* unused, int level) = 0;
    virtual void SetRotate180(ZTCtrl* unused, uint8_t flag) = 0;
    virtual void SetDisplayFlag(ZTCtrl* unused, uint8_t flag) = 0;
    virtual void RedrawVideo() = 0;
    virtual int RequestSnapshot(int mode, int value1, int value2, const char* path) = 0;
    // The colour window's adjustment of the video (the window calls it, not
    // the logic).
    virtual void SetColorAdjust(ZTCtrl*, int, int, int) {}

    // Group operations: the card jobs (true when the job started) and the
    // reload of the card's directory after one.
    virtual bool RecordByGroup(ZTCtrl*, GroupJob*, int, int) { return false; }
    virtual bool DeleteByGroup(ZTCtrl*, GroupJob*, int, int) { return false; }
    virtual bool UnlockByGroup(ZTCtrl*, GroupJob*, int, int) { return false; }
    virtual bool RepairByGroup(ZTCtrl*, GroupJob*, int, int) { return false; }
    virtual bool KMLByGroup(ZTCtrl*, GroupJob*, int, int) { return false; }
    virtual int LoadFileEntry() { return 0; }

    // Recordings list: the entry after one of the player's list, or null.
    virtual const ZTFileInfo* GetNextFileInfo(MediaPlayCtrl* /*player*/, const ZTFileInfo* /*entry*/)
    {
        return nullptr;
    }

    // Map window: the GPS fixes of list entries first .. first + count - 1
    // into *out; true when there were any.
    virtual bool GetGpsTrackByGroup(MediaPlayCtrl* /*player*/, std::vector<_GpsValEntry>* /*out*/, int /*first*/,
                                    int /*count*/)
    {
        return false;
    }
};
