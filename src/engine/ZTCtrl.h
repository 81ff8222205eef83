// The engine control: the one object behind the flat engine interface. It
// owns, per channel window, the video output and the two frame stores; it
// embeds the card tools and the card-job worker; it keeps the display
// settings that the video outputs read, the source address, the snapshot
// request and the notify target to which the whole engine reports (a
// snapshot that writes no file among it, WM_SNAPSHOT_FAILED).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "card/CDiskSystem.h"
#include "engine/CABuffer2.h"
#include "engine/CSourceBoxCtx.h"
#include "engine/CVBuffer2.h"
#include "engine/CardJobOwner.h"
#include "engine/OsdOverlay.h"
#include "engine/VideoOutputOwner.h"

class CAudioRender;
class CVideoCtx;
class MediaPlayCtrl;
class NotifyTarget;
struct GroupJob;

namespace velkor {
class VideoPresenter;
}

struct DisplayRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class ZTCtrl : public VideoOutputOwner, public CardJobOwner {
public:
    static constexpr int kChannels = 2;
    static constexpr uint32_t kVideoStoreSize = 3145728;
    static constexpr uint32_t kAudioStoreSize = 441000;
    static constexpr int kStoreParam = 262144;
    static constexpr size_t kSourceRestBytes = 260;

    ZTCtrl();
    ~ZTCtrl() override;
    ZTCtrl(const ZTCtrl&) = delete;
    ZTCtrl& operator=(const ZTCtrl&) = delete;

    // The one audio output of the process.
    static CAudioRender& AudioOutput();

    // Per channel, each only when missing: video store (frame limit, Init),
    // audio store (Init), video output (Prepare on the channel window).
    // False at the first object that cannot be made; true when all exist.
    // The objects stay bound to the windows they were prepared on.
    bool CreateChannels();

    void SetNotifyTarget(NotifyTarget* target) { m_pNotify.store(target); }
    NotifyTarget* GetNotifyTarget() const { return m_pNotify.load(); }
    void SetChannelWindows(velkor::VideoPresenter* window1, velkor::VideoPresenter* window2);
    velkor::VideoPresenter* GetChannelWindow(int channel) const;
    // The file player that the job services answer for (set by the flat interface).
    void SetFilePlayer(MediaPlayCtrl* player) { m_pPlayer.store(player); }

    // Settings.
    void SetSpeedValue(int value) { m_nSpeedValue.store(value); }
    void SetVolume(int channel, int32_t volume);
    int32_t GetVolume(int channel) const;
    void SetChannelMode(int mode);
    void SetRotate180(uint8_t flag) { m_bRotate180.store(flag); }
    void SetDisplayFlag(uint8_t flag) { m_bDisplayFlag.store(flag); }
    void SetColorAdjust(int brightness, int contrast, int saturation);
    void SetVolumePath(const std::string& path);
    void RedrawVideo();

    // Source. The address is kept with blanks trimmed at both ends; the text
    // after "://" (all of it when there is none) becomes the source rest, cut
    // to 259 bytes at a character boundary. ParseSourceUrl answers the card
    // flag: 1 for "vix5://N", where N is the drive table's drive number.
    void OpenSource(const std::string& address);
    int ParseSourceUrl();
    void StopSource();
    const std::string& GetSourceAddress() const { return m_sourceAddress; }
    const char* GetSourceRest() const { return m_sourceRest; }
    int GetCardFlag() const { return m_nCardFlag; }

    // Card jobs: true when the job's thread started. The option is in place
    // before the thread runs. An empty first output prefix starts nothing.
    bool BackupFATByGroup(GroupJob* jobs, int count, int jobCode, int option);

    // Reporting (wParam = this control; engine/EngineMessages.h). SendNotify
    // posts as well: no engine thread ever waits for the UI thread. Without
    // a notify target the message's payload is freed at once.
    void PostNotify(uint32_t message, intptr_t lParam) override;
    void SendNotify(uint32_t message, intptr_t lParam);
    void ResetMarks();

    // Drawing help: (0, 0, picture width - 5, picture height), right never
    // below 0.
    DisplayRect GetDisplayRect() const;
    // 1 accepted (both channels armed, the pictures drawn again), 0 refused.
    int RequestSnapshot(int mode, int value1, int value2, const std::string& path);
    const OsdOverlay& Overlay() const { return m_osd; }

    // Objects.
    CDiskSystem& DiskSystem() { return m_diskSystem; }
    CSourceBoxCtx& SourceBox() { return m_sourceBox; }
    CVideoCtx* GetVideoCtx(int channel) const;
    CVBuffer2* GetVideoStore(int channel) const;
    CABuffer2* GetAudioStore(int channel) const;

    float GetFrameRate() const { return m_fFrameRate; }
    int GetFrameLimit() const { return m_nFrameLimit; }
    int GetOsdFontHeight() const { return m_nOsdFontHeight; }
    uint32_t GetPictureWidth() const { return m_nPictureWidth.load(); }
    uint32_t GetPictureHeight() const { return m_nPictureHeight.load(); }
    int GetDisplayWidth() const { return m_nDisplayWidth.load(); }
    int GetDisplayHeight() const { return m_nDisplayHeight.load(); }

    // VideoOutputOwner.
    bool GetRotate180() const override { return m_bRotate180.load() != 0; }
    bool GetDisplayFlag() const override { return m_bDisplayFlag.load() != 0; }
    void GetColorAdjust(int* brightness, int* contrast, int* saturation) const override;
    int GetChannelMode() const override { return m_nChannelMode.load(); }
    int GetReinitCount() const override { return m_nReinitCount.load(); }
    void SetReinitCount(int count) override { m_nReinitCount.store(count); }
    int GetSnapshotArmed(int channelIndex) const override;
    const void* GetFirstChannelStore() const override { return m_pVBuf[0]; }
    int GetSpeedValue() const override { return m_nSpeedValue.load(); }
    void SetPictureSize(uint32_t width, uint32_t height) override;
    void SetDisplaySize(int width, int height) override;
    void DrawOverlay(int channelIndex, velkor::Surface* surface, const _frame_t* frame, int speedValue, int width,
                     int height) override;

    // CardJobOwner.
    bool IsCardSource() const override { return m_nCardFlag == 1; }
    int GetCardDriveNumber() const override;
    int GetJobOption() const override { return m_nJobOption.load(); }
    int GetPlayerSourceType() const override;
    std::vector<std::string> GetPlayerFileList() const override;
    ZTAVICodecInstance* OpenKmlCodec(int index) override;
    void CloseKmlCodec(ZTAVICodecInstance* codec) override;

private:
    CSourceBoxCtx m_sourceBox;
    CSourceCtx* m_pCurrentSource = nullptr;  // the worker of the last job start
    CDiskSystem m_diskSystem;

    CVideoCtx* m_pVideo[kChannels] = {nullptr, nullptr};
    CVBuffer2* m_pVBuf[kChannels] = {nullptr, nullptr};
    CABuffer2* m_pABuf[kChannels] = {nullptr, nullptr};
    velkor::VideoPresenter* m_pWindow[kChannels] = {nullptr, nullptr};
    std::atomic<NotifyTarget*> m_pNotify{nullptr};
    std::atomic<MediaPlayCtrl*> m_pPlayer{nullptr};

    float m_fFrameRate = 30.0f;
    int m_nFrameLimit = 3600;
    int m_nOsdFontHeight = 168;
    std::atomic<uint32_t> m_nPictureWidth{0};
    std::atomic<uint32_t> m_nPictureHeight{0};
    std::atomic<int> m_nDisplayWidth{0};
    std::atomic<int> m_nDisplayHeight{0};
    std::atomic<int> m_nSpeedValue{1};
    int m_nCardFlag = 0;
    std::string m_sourceAddress;
    char m_sourceRest[kSourceRestBytes] = {};
    OsdOverlay m_osd;  // the snapshot request and the on-screen text
    std::atomic<int> m_nSnapshotNotice{0};
    std::atomic<uint8_t> m_bSnapshotNotice{0};
    std::atomic<int32_t> m_nVolume[kChannels] = {0, 0};
    std::atomic<int> m_nChannelMode{0};
    std::atomic<int> m_nJobOption{0};
    std::atomic<uint8_t> m_bRotate180{0};
    std::atomic<uint8_t> m_bDisplayFlag{0};
    std::atomic<int> m_nBrightness{0};
    std::atomic<int> m_nContrast{0};
    std::atomic<int> m_nSaturation{0};
    std::atomic<int> m_nReinitCount{0};
};
