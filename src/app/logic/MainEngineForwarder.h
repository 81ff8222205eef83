// The real engine behind MainEngine: each call goes to its ZT_* function;
// the calls it shares with the source choice and the ToolBox are
// ZtEngineForwarder's. Holds nothing; the threads are MainEngine's.
#pragma once

#include "app/logic/MainEngine.h"
#include "ui/logic/ZtEngineForwarder.h"

// Declares the calls through which the main window's logic drives playback, disk access and group
// jobs. No state is declared here, so the ZTCtrl or MediaPlayCtrl a call works on comes in with
// that call, and the few calls without such a parameter act without naming a target. Parameters
// called unused keep the signatures in step with MainEngine, which the override marks enforce.
class MainEngineForwarder : public MainEngine, public ZtEngineForwarder {
public:
    void DestroyCtrl(ZTCtrl* ctrl) override;
    void SetNotifyWindows(ZTCtrl* ctrl, NotifyTarget* notify, NotifyTarget* unused) override;
    void SetChannelWindows(ZTCtrl* ctrl, velkor::VideoPresenter* w1, velkor::VideoPresenter* w2) override;
    MediaPlayCtrl* GetMediaPlayCtrl(ZTCtrl* ctrl) override;
    void ReleaseMediaPlayCtrl(MediaPlayCtrl* player) override;
    void SetVolumePath(ZTCtrl* ctrl, const char* path) override;
    int OpenDrive(const char* drive, const char* password) override;
    void CloseDisk() override;
    int SetSourceType(MediaPlayCtrl* player, int type) override;
    int LoadFile(MediaPlayCtrl* player, const char* path) override;
    int LoadFileList(MediaPlayCtrl* player, const char* folder) override;
    int LoadFileListFromPaths(MediaPlayCtrl* player, const std::vector<std::string>* paths) override;
    const ZTFileInfo* GetFirstFileInfo(MediaPlayCtrl* player, int* index) override;
    // Play answers with a bool while Stop, Pause, Seek and most neighbours answer with an int, so
    // a result test can't be copied from one to the other.
    bool Play(MediaPlayCtrl* player) override;
    int Stop(MediaPlayCtrl* player) override;
    int Pause(MediaPlayCtrl* player) override;
    bool IsPlaying(MediaPlayCtrl* player) override;
    bool IsOpen(MediaPlayCtrl* player) override;
    int Close(MediaPlayCtrl* player) override;
    int Seek(MediaPlayCtrl* player, int position) override;
    int PlayIndex(MediaPlayCtrl* player, int index) override;
    int SetPlayRange(MediaPlayCtrl* player, int first, int last) override;
    void SetSpeed(MediaPlayCtrl* player, int index) override;
    void SetVolume(ZTCtrl* unused, int level) override;
    void SetRotate180(ZTCtrl* unused, uint8_t flag) override;
    void SetDisplayFlag(ZTCtrl* unused, uint8_t flag) override;
    void RedrawVideo() override;
    void SetColorAdjust(ZTCtrl* unused, int brightness, int contrast, int saturation) override;
    int RequestSnapshot(int mode, int value1, int value2, const char* path) override;

    // Group operations.
    bool RecordByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option) override;
    // The group jobs share one signature: jobs points to the first of count entries and isn't
    // const, so the entries may be written to.
    bool DeleteByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option) override;
    bool UnlockByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option) override;
    bool RepairByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option) override;
    bool KMLByGroup(ZTCtrl* unused, GroupJob* jobs, int count, int option) override;
    int LoadFileEntry() override;
    // Takes the previous entry rather than an index; the walk starts with the entry from
    // GetFirstFileInfo.
    const ZTFileInfo* GetNextFileInfo(MediaPlayCtrl* player, const ZTFileInfo* entry) override;
    bool GetGpsTrackByGroup(MediaPlayCtrl* player, std::vector<_GpsValEntry>* out, int first, int count) override;
};
