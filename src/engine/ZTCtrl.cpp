/*
 * Holds the state shared by the flat interface, the video outputs and the card-job thread, and
 * passes calls between them. CreateChannels makes the stores and video output of both channels;
 * the outputs then read their settings back through the owner interface and hand pictures to
 * DrawOverlay. The display settings are separate atomics, so a reader may see one new value beside
 * an old one. The windows have to be set before CreateChannels, because Prepare is given the
 * window held at that moment.
 */
#include "engine/ZTCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/NotifyTarget.h"
#include "engine/CAudioRender.h"
#include "engine/CVideoCtx.h"
#include "engine/DebugPrint.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/SnapshotFailure.h"
#include "platform/Clock.h"

namespace {

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// At most max bytes of a UTF-8 text, not ending inside a character.
size_t CutAtCharacter(const std::string& text, size_t max)
{
    if (text.size() <= max) return text.size();
    // text[n] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut would
    // split a character, so n steps back to the lead byte: with max 259 and a three-byte character
    // at 258 to 260, the answer is 258.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

ZTCtrl::ZTCtrl() : m_sourceBox(this) { DebugLogOpen(); }

ZTCtrl::~ZTCtrl()
{
    // The job thread reports through this object: it ends first.
    m_sourceBox.CloseDevice();
    // The video output goes before the stores, since it was given the video store in
    // CreateChannels.
    for (int i = 0; i < kChannels; ++i) {
        delete m_pVideo[i];
        m_pVideo[i] = nullptr;
        delete m_pVBuf[i];
        m_pVBuf[i] = nullptr;
        delete m_pABuf[i];
        m_pABuf[i] = nullptr;
    }
}

CAudioRender& ZTCtrl::AudioOutput()
{
    // Built at the first call and kept until the process exits, so it outlives each control that
    // plays through it.
    static CAudioRender render;
    return render;
}

bool ZTCtrl::CreateChannels()
{
    // Can be called again after a failure: objects already made are kept and only the missing ones
    // are tried. The destructor deletes whatever exists.
    for (int i = 0; i < kChannels; ++i) {
        if (!m_pVBuf[i]) {
            m_pVBuf[i] = new (std::nothrow) CVBuffer2();
            if (!m_pVBuf[i]) return false;
            m_pVBuf[i]->SetFrameLimit(m_nFrameLimit);
            m_pVBuf[i]->Init(kVideoStoreSize, kStoreParam, 1);
        }
        if (!m_pABuf[i]) {
            m_pABuf[i] = new (std::nothrow) CABuffer2();
            if (!m_pABuf[i]) return false;
            m_pABuf[i]->Init(kAudioStoreSize, kStoreParam, 1);
        }
        if (!m_pVideo[i]) {
            m_pVideo[i] = new (std::nothrow) CVideoCtx(this);
            if (!m_pVideo[i]) return false;
            // The video store was made earlier in this same pass, so the pointer is never null
            // here.
            m_pVideo[i]->SetFrameStore(m_pVBuf[i]);
            m_pVideo[i]->Prepare(m_pWindow[i]);
        }
    }
    return true;
}

void ZTCtrl::SetChannelWindows(velkor::VideoPresenter* window1, velkor::VideoPresenter* window2)
{
    m_pWindow[0] = window1;
    m_pWindow[1] = window2;
}

velkor::VideoPresenter* ZTCtrl::GetChannelWindow(int channel) const
{
    return (channel >= 0 && channel < kChannels) ? m_pWindow[channel] : nullptr;
}

void ZTCtrl::SetVolume(int channel, int32_t volume)
{
    if (channel < 0 || channel >= kChannels) return;
    m_nVolume[channel].store(volume);
    // Both channels share one audio output, so the latest call decides its volume, whichever
    // channel it named.
    AudioOutput().SetVolume(volume);
}

int32_t ZTCtrl::GetVolume(int channel) const
{
    return (channel >= 0 && channel < kChannels) ? m_nVolume[channel].load() : 0;
}

void ZTCtrl::SetChannelMode(int mode)
{
    // Stored before the redraw, so that the repainted pictures can already use the new mode.
    m_nChannelMode.store(mode);
    RedrawVideo();
}

void ZTCtrl::SetColorAdjust(int brightness, int contrast, int saturation)
{
    m_nBrightness.store(brightness);
    m_nContrast.store(contrast);
    m_nSaturation.store(saturation);
}

void ZTCtrl::GetColorAdjust(int* brightness, int* contrast, int* saturation) const
{
    if (brightness) *brightness = m_nBrightness.load();
    if (contrast) *contrast = m_nContrast.load();
    if (saturation) *saturation = m_nSaturation.load();
}

void ZTCtrl::SetVolumePath(const std::string& path) { m_sourceBox.SetVolumePath(path); }

void ZTCtrl::RedrawVideo()
{
    for (int i = 0; i < kChannels; ++i)
        if (m_pVideo[i]) m_pVideo[i]->Repaint();
}

void ZTCtrl::OpenSource(const std::string& address)
{
    // A running job is ended before the address changes: the card flag and the source rest are
    // plain members that the job services read without a lock.
    StopSource();
    m_sourceAddress = Trim(address);
    ParseSourceUrl();
}

int ZTCtrl::ParseSourceUrl()
{
    const size_t at = m_sourceAddress.find("://");
    std::string rest;
    if (at == std::string::npos) {
        m_nCardFlag = 0;
        rest = m_sourceAddress;
    } else {
        m_nCardFlag = m_sourceAddress.compare(0, at, "vix5") == 0 && at == 4 ? 1 : 0;
        rest = m_sourceAddress.substr(at + 3);
    }
    // At most 259 of the 260 bytes are filled. As the buffer is zeroed first, the rest ends in a
    // zero and nothing of a longer earlier address stays behind it.
    const size_t n = CutAtCharacter(rest, kSourceRestBytes - 1);
    std::memset(m_sourceRest, 0, sizeof m_sourceRest);
    std::memcpy(m_sourceRest, rest.data(), n);
    return m_nCardFlag;
}

void ZTCtrl::StopSource()
{
    // The wait comes with each call, whether or not a job is running, so callers on the UI thread
    // are held up for it.
    velkor::SleepMs(100);
    m_sourceBox.CloseDevice();
}

bool ZTCtrl::BackupFATByGroup(GroupJob* jobs, int count, int jobCode, int option)
{
    if (!jobs || count <= 0 || jobs[0].m_szPath[0] == '\0') return false;
    m_pCurrentSource = &m_sourceBox;
    // The job thread reads the option, so it is in place before the start.
    m_nJobOption.store(option);
    m_sourceBox.SetGroupEvent(jobs, count, jobCode);
    if (!m_sourceBox.Start()) {
        DebugPrint("VUMS: BackupFATByGroup() Failed...\n");
        StopSource();
        return false;
    }
    return true;
}

void ZTCtrl::PostNotify(uint32_t message, intptr_t lParam)
{
    // Loaded once, so the test and the call use the same pointer even if the target is changed
    // meanwhile.
    if (NotifyTarget* target = m_pNotify.load())
        target->PostNotify(message, reinterpret_cast<uintptr_t>(this), lParam);
    else
        FreeNotifyPayload(message, lParam);  // no window to take it over
}

void ZTCtrl::SendNotify(uint32_t message, intptr_t lParam) { PostNotify(message, lParam); }

void ZTCtrl::ResetMarks()
{
    m_nSnapshotNotice.store(0);
    m_bSnapshotNotice.store(0);
}

// A picture width of 720 gives right = 715. Before a size is known the width is 0, and the
// resulting -5 is raised to 0.
DisplayRect ZTCtrl::GetDisplayRect() const
{
    DisplayRect r;
    // The 5 rightmost columns are not shown.
    r.right = std::max(0, static_cast<int>(m_nPictureWidth.load()) - 5);
    r.bottom = static_cast<int>(m_nPictureHeight.load());
    return r;
}

int ZTCtrl::RequestSnapshot(int mode, int value1, int value2, const std::string& path)
{
    if (!m_osd.RequestSnapshot(mode, value1, value2, path)) return 0;
    // A paused picture is drawn again, so that it is taken at once.
    RedrawVideo();
    return 1;
}

CVideoCtx* ZTCtrl::GetVideoCtx(int channel) const
{
    return (channel >= 0 && channel < kChannels) ? m_pVideo[channel] : nullptr;
}

CVBuffer2* ZTCtrl::GetVideoStore(int channel) const
{
    return (channel >= 0 && channel < kChannels) ? m_pVBuf[channel] : nullptr;
}

CABuffer2* ZTCtrl::GetAudioStore(int channel) const
{
    return (channel >= 0 && channel < kChannels) ? m_pABuf[channel] : nullptr;
}

int ZTCtrl::GetSnapshotArmed(int channelIndex) const { return m_osd.IsArmed(channelIndex) ? 1 : 0; }

void ZTCtrl::SetPictureSize(uint32_t width, uint32_t height)
{
    m_nPictureWidth.store(width);
    m_nPictureHeight.store(height);
}

void ZTCtrl::SetDisplaySize(int width, int height)
{
    m_nDisplayWidth.store(width);
    m_nDisplayHeight.store(height);
}

void ZTCtrl::DrawOverlay(int channelIndex, velkor::Surface* surface, const _frame_t* frame, int speedValue, int width,
                         int height)
{
    // Read before drawing, so that the notice is cleared for a request that was pending at the
    // start, even if the drawing uses it up.
    const bool armed = m_osd.IsArmed(channelIndex);
    OsdOverlay::Settings settings;
    // The settings are copied out once, so one overlay is drawn with the same values from start to
    // end.
    settings.channelMode = m_nChannelMode.load();
    settings.rotate180 = m_bRotate180.load() != 0;
    settings.pictureWidth = m_nPictureWidth.load();
    settings.pictureHeight = m_nPictureHeight.load();
    settings.displayWidth = m_nDisplayWidth.load();
    settings.displayHeight = m_nDisplayHeight.load();
    settings.osdFontTenths = m_nOsdFontHeight;
    // The failure record made from this below travels with the message: the notify target takes it
    // over, or PostNotify frees it when there is none.
    OsdOverlay::SnapshotTaken taken;
    m_osd.DrawOverlay(channelIndex, surface, frame, speedValue, width, height, settings, &taken);
    if (armed) m_bSnapshotNotice.store(0);
    // A snapshot that wrote no file is told to the window; one that kept
    // only the screen copy has a picture in its file.
    if (taken.taken && taken.result == SnapshotWriter::kNothing)
        PostNotify(WM_SNAPSHOT_FAILED, reinterpret_cast<intptr_t>(new SnapshotFailure{taken.name, taken.error}));
}

int ZTCtrl::GetCardDriveNumber() const
{
    // The digit test rejects signs, blanks and an empty rest, which atoi would accept. atoi then
    // stops at the first other character: "12/a" gives 12, "-2" gives -1 through the test.
    if (m_nCardFlag != 1 || m_sourceRest[0] < '0' || m_sourceRest[0] > '9') return -1;
    return std::atoi(m_sourceRest);
}

int ZTCtrl::GetPlayerSourceType() const
{
    // ZT_ReleaseMediaPlayCtrl ends the card job before it clears this pointer and deletes the
    // player, so a job's call does not lose the player halfway. Without a player the job services
    // answer 0, an empty list or null.
    MediaPlayCtrl* player = m_pPlayer.load();
    return player ? player->GetSourceType() : 0;
}

std::vector<std::string> ZTCtrl::GetPlayerFileList() const
{
    MediaPlayCtrl* player = m_pPlayer.load();
    return player ? player->GetFileList() : std::vector<std::string>{};
}

ZTAVICodecInstance* ZTCtrl::OpenKmlCodec(int index)
{
    MediaPlayCtrl* player = m_pPlayer.load();
    return player ? player->OpenKmlCodec(index) : nullptr;
}

void ZTCtrl::CloseKmlCodec(ZTAVICodecInstance* codec)
{
    if (MediaPlayCtrl* player = m_pPlayer.load()) player->CloseKmlCodec(codec);
}
