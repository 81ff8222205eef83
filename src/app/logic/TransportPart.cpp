// The main window's transport: the player's commands, the slider and the
// player's end and position reports.
#include "app/logic/TransportPart.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/SourcesPart.h"
#include "common/UiText.h"
#include "engine/SnapshotFailure.h"
#include "engine/SnapshotWriter.h"

// Turns button clicks, slider moves and player reports into calls on the engine and the view, with
// a few flags as shared state. OnPause is the toggle for playing and pausing: it goes by what the
// engine is doing, not by m_bPaused, and the snapshot, repeat and layout code call it before and
// after their work. Speed index 4 is normal speed, and the snapshot button is enabled here only at
// that index. Commands need TakePlayer first, since m_pPlayer is null until then and again after
// ReleasePlayer.
TransportPart::TransportPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services)
    : m_owner(owner), m_view(view), m_engine(engine), m_services(services)
{
}

bool TransportPart::SourceOpen() const { return m_owner.Sources().IsOpen(); }

char TransportPart::SourceKind() const { return m_owner.Sources().Kind(); }

ZTCtrl* TransportPart::Ctrl() const { return m_owner.Sources().Ctrl(); }

// ----------------------------------------------------- set-up, shut-down

void TransportPart::ResetAtSetUp()
{
    m_bPaused = 0;
    m_bPauseForLayout = 0;
    m_bRepeat = 0;
}

void TransportPart::TakePlayer()
{
    m_pPlayer = m_engine.GetMediaPlayCtrl(Ctrl());
    m_bRotate180 = 0;
    m_engine.SetRotate180(Ctrl(), 0);
    m_bKeepRatio = 1;
}

void TransportPart::ReleasePlayer(bool sourceOpen)
{
    if (sourceOpen) {
        m_engine.Stop(m_pPlayer);
        m_engine.Close(m_pPlayer);
    }
    m_engine.ReleaseMediaPlayCtrl(m_pPlayer);
    m_pPlayer = nullptr;
}

// ------------------------------------------------- for the other parts

void TransportPart::ResetRepeat()
{
    // Changes only the flag and the button. The engine keeps its range until the caller sets one,
    // which lets OnRepeat do so between its two OnPause calls.
    m_view.SetRepeatState(false);
    m_bRepeat = 0;
    m_view.SetToolTip(MainCtl::Repeat, LoadUiString(MainText::OnRepeat));
}

void TransportPart::RepeatOff()
{
    if (!m_bRepeat) return;
    ResetRepeat();
    m_engine.SetPlayRange(m_pPlayer, -1, -1);
}

void TransportPart::NormalSpeed()
{
    m_nSpeedIndex = 4;
    m_engine.SetSpeed(m_pPlayer, 4);
}

void TransportPart::ShowPaused()
{
    m_bPaused = 1;
    UpdatePlayButton();
    m_view.RepaintControl(MainCtl::PausePlay);
}

void TransportPart::StopAndClosePlayer()
{
    m_engine.Stop(m_pPlayer);
    m_engine.Close(m_pPlayer);
    m_engine.CloseDisk();
    ShowPaused();
}

void TransportPart::ResetForNewSource()
{
    m_bRotate180 = 0;
    m_engine.SetRotate180(Ctrl(), 0);
    ResetRepeat();
    m_engine.SetPlayRange(m_pPlayer, -1, -1);
    StopAndClosePlayer();
}

void TransportPart::PlayFromPaused()
{
    // The player must not be playing at this call, since OnPause toggles by the engine's state.
    // The flag counts when OnPause returns early because no file is open: the state then stays
    // paused.
    m_bPaused = 1;
    OnPause();
}

void TransportPart::PauseForLayoutChange()
{
    if (!m_engine.IsPlaying(m_pPlayer)) return;
    // Set before OnPause, which then keeps the speed: a player at index 6 resumes at 6 after the
    // layout change, while an ordinary pause drops it to 4.
    m_bPauseForLayout = 1;
    OnPause();
}

void TransportPart::ResumeAfterLayoutChange()
{
    if (!m_bPauseForLayout) return;
    OnPause();
    m_bPauseForLayout = 0;
}

// --------------------------------------------------------------- commands

void TransportPart::UpdatePlayButton()
{
    // The picture stays as it is during a drag; OnSliderRelease clears the flag and calls this
    // again to catch up. The button shows what a click will do, so a paused player shows Play.
    if (m_bSliderDrag) return;
    if (m_bPaused) {
        m_view.SetButtonBitmap(MainCtl::PausePlay, MainBitmap::Play);
        m_view.SetToolTip(MainCtl::PausePlay, LoadUiString(MainText::Play));
    } else {
        m_view.SetButtonBitmap(MainCtl::PausePlay, MainBitmap::Pause);
        m_view.SetToolTip(MainCtl::PausePlay, LoadUiString(MainText::Pause));
    }
}

void TransportPart::OnPause()
{
    if (!SourceOpen() || !m_engine.IsOpen(m_pPlayer)) return;
    if (m_engine.IsPlaying(m_pPlayer)) {
        m_engine.Pause(m_pPlayer);
        if (m_view.HasMapWindow()) m_view.MapStatusPause();
        m_bPaused = 1;
        if (!m_bPauseForLayout && m_nSpeedIndex != 4) {
            NormalSpeed();
            m_view.EnableControl(MainCtl::Snapshot, true);
            m_engine.RedrawVideo();
        }
    } else {
        m_engine.Play(m_pPlayer);
        m_bPaused = 0;
        if (m_view.HasMapWindow()) m_view.MapStatusReady();
    }
    UpdatePlayButton();
    m_view.RepaintControl(MainCtl::PausePlay);
}

void TransportPart::OnStop()
{
    if (m_bRepeat) {
        RepeatOff();
        m_view.RepaintControl(MainCtl::Repeat);
    }
    if (!SourceOpen()) return;
    // When StopRunningJob returns true, the click is spent on the job and the player keeps its
    // speed and state. The map status is reset either way.
    if (!m_owner.GroupOps().StopRunningJob()) {
        NormalSpeed();
        m_view.EnableControl(MainCtl::Snapshot, true);
        if (m_engine.IsOpen(m_pPlayer)) {
            m_engine.Stop(m_pPlayer);
            ShowPaused();
        }
    }
    if (m_view.HasMapWindow()) {
        m_view.MapStatusReady();
        m_view.MapStatusStop();
    }
}

void TransportPart::OnFastPlay()
{
    if (m_bPaused == 1 || !SourceOpen() || !m_engine.IsOpen(m_pPlayer)) return;
    // The index stays within 0 to 8. From 4, a Fast click gives 5 and disables the snapshot
    // button; a Slow click then gives 4 and enables it again.
    if (m_nSpeedIndex < 8) ++m_nSpeedIndex;
    m_view.EnableControl(MainCtl::Snapshot, m_nSpeedIndex == 4);
    m_engine.SetSpeed(m_pPlayer, m_nSpeedIndex);
}

void TransportPart::OnSlowPlay()
{
    if (m_bPaused == 1 || !SourceOpen() || !m_engine.IsOpen(m_pPlayer)) return;
    if (m_nSpeedIndex > 0) --m_nSpeedIndex;
    m_view.EnableControl(MainCtl::Snapshot, m_nSpeedIndex == 4);
    m_engine.SetSpeed(m_pPlayer, m_nSpeedIndex);
}

void TransportPart::OnSnapshot()
{
    // Saved before OnPause changes m_bPaused, so that the end of this method can tell a pause made
    // here from an earlier one. The slider drag uses the same field.
    m_bPausedBefore = m_bPaused;
    if (m_engine.IsPlaying(m_pPlayer)) OnPause();
    m_view.SetWindowEnabled(false);
    std::string path;
    if (m_view.SaveFileDialog("Files(*.jpg)", &path)) {
        // The file tested is the file the engine's writer writes.
        const std::string tested = SnapshotWriter::FileNameFor(path);
        bool write = true;
        if (m_services.FileExists(tested))
            write = m_view.MessageBox(LoadUiString(MainText::Overwrite), std::string(), MainView::Icon::None,
                                      MainView::Buttons::OkCancel) == MainView::kOk;
        if (write) m_engine.RequestSnapshot(0, 0, 255, path.c_str());
    }
    // Also reached after a cancelled dialog or a refused overwrite. Playback that ran at index 6
    // resumes at 4, because the pause reset the speed.
    if (m_bPausedBefore != 1 && m_bPaused == 1) OnPause();
    m_view.SetWindowEnabled(true);
    m_engine.RedrawVideo();
}

void TransportPart::OnSnapshotFailed(const SnapshotFailure& failure)
{
    m_view.MessageBox(SnapshotFailureText(failure), LoadUiString(MainText::Warning), MainView::Icon::Exclamation,
                      MainView::Buttons::Ok);
}

std::string TransportPart::SnapshotFailureText(const SnapshotFailure& failure)
{
    // 0 means that no UI text fits the error, and the system's words are used. An error of 0 adds
    // no reason to the general sentence.
    int text = 0;
    switch (failure.error) {
    case ENOSPC:
    case EDQUOT:
        text = MainText::DiskFull;
        break;
    case EROFS:
        text = MainText::JobFailed;  // "Please make sure your SD Card is UNLocked !!"
        break;
    case EACCES:
    case EPERM:
        text = MainText::NoPrivilege;
        break;
    case ENOENT:
    case ENOTDIR:
        text = MainText::FileNotFound;
        break;
    default:
        break;
    }
    std::string reason;
    if (text != 0) {
        reason = LoadUiString(text);
    } else {
        reason = "The snapshot could not be written";
        if (failure.error != 0) reason += std::string(": ") + std::strerror(failure.error);
        reason += ".";
    }
    return reason + "\n\n" + WithBreakChances(failure.name);
}

std::string TransportPart::WithBreakChances(const std::string& path)
{
    constexpr size_t kRun = 32;
    constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";
    std::string out;
    size_t run = 0;
    for (const char c : path) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // a character starts here
        // The run counts bytes, and a break waits for the next character start so that no UTF-8
        // sequence is split. 70 ASCII letters get breaks after the 32nd and the 64th; three-byte
        // characters get one after 11 of them, at 33 bytes.
        if (starts && run >= kRun) {
            out += kZeroWidthSpace;
            run = 0;
        }
        out += c;
        run = c == '/' ? 0 : run + 1;
    }
    return out;
}

void TransportPart::OnRatio()
{
    m_bKeepRatio = m_bKeepRatio ? 0 : 1;
    m_engine.SetDisplayFlag(Ctrl(), m_bKeepRatio);
    m_engine.RedrawVideo();
}

void TransportPart::OnRotate180()
{
    m_bRotate180 = m_bRotate180 ? 0 : 1;
    m_engine.SetRotate180(Ctrl(), m_bRotate180);
    m_view.RepaintWindow(false);
}

void TransportPart::OnRepeat()
{
    // The play range counts one lower than CurFileIndx: a current file of 3 gives the range 2 to
    // 2, that file alone.
    const int n = m_owner.Recordings().CurFileIndx() - 1;
    if (!m_bRepeat) {
        m_view.SetRepeatState(true);
        m_bRepeat = 1;
        m_view.SetToolTip(MainCtl::Repeat, LoadUiString(MainText::OffRepeat));
        // A playing player is paused, given the new range and started again. OnPause resets the
        // speed on the way, so playback at index 6 continues at 4.
        OnPause();
        m_engine.SetPlayRange(m_pPlayer, n, n);
        OnPause();
    } else {
        ResetRepeat();
        OnPause();
        m_engine.SetPlayRange(m_pPlayer, -1, -1);
        OnPause();
    }
}

void TransportPart::OnSliderDragStart(int id, int position)
{
    if (m_owner.Recordings().LastFileIndx() == -1 && SourceKind() != 'F') return;
    if (id != MainCtl::PositionSlider || !SourceOpen()) return;
    // Runs once per drag: later moves find m_bSliderDrag at 1 and only seek, so the state saved
    // here lasts until the release. The engine is paused directly, not through OnPause, which
    // leaves m_bPaused, the speed and the map status as they were.
    if (m_bSliderDrag == 0) {
        m_bPausedBefore = m_bPaused;
        if (m_engine.IsPlaying(m_pPlayer)) m_engine.Pause(m_pPlayer);
    }
    if (m_engine.IsOpen(m_pPlayer)) m_engine.Seek(m_pPlayer, position);
    // A position report posted before this move moved the thumb from under
    // the mouse; from here on reports leave it alone.
    m_view.SetSliderPos(MainCtl::PositionSlider, position);
    m_bSliderDrag = 1;
}

void TransportPart::OnSliderRelease(int id, int position)
{
    if (m_owner.Recordings().LastFileIndx() == -1 && SourceKind() != 'F') return;
    if (id == MainCtl::VolumeSlider) {
        m_engine.SetVolume(Ctrl(), position);
        return;
    }
    if (id != MainCtl::PositionSlider || !SourceOpen()) return;
    // Cleared before UpdatePlayButton, which does nothing while it is set.
    m_bSliderDrag = 0;
    if (m_engine.IsOpen(m_pPlayer)) m_engine.Seek(m_pPlayer, position);
    if (m_bPausedBefore == 0) {
        m_engine.Play(m_pPlayer);
        m_bPaused = 0;
    }
    UpdatePlayButton();
    m_view.RepaintControl(MainCtl::PausePlay);
}

// ------------------------------------------------------ player's reports

void TransportPart::OnPlayEnded()
{
    if (!SourceOpen()) return;
    ShowPaused();
    NormalSpeed();
    m_view.EnableControl(MainCtl::Snapshot, true);
}

void TransportPart::OnPlayPosition(int position)
{
    int pixel = 0;
    // During a drag the value is only converted to a pixel, so the G-sensor display still follows
    // while the thumb stays put. Pixel 100 becomes x = 58.1 on a small screen and 110 otherwise.
    if (m_bSliderDrag == 0)
        pixel = m_view.SetSliderPos(MainCtl::PositionSlider, position);
    else
        pixel = m_view.SliderValueToPixel(MainCtl::PositionSlider, position);
    if (m_view.HasGSensorWindow()) {
        const double x = m_view.IsSmallScreen() ? pixel * 0.42 + 16.1 : pixel + 10.0;
        m_view.GSensorShowCurrentSample(x, position);
    }
    m_view.UpdateWindow();
}

void TransportPart::OnPositionRange(int count)
{
    // The maximum is the last position: a count of 300 gives 299, and 0 or less gives 0 instead of
    // a negative maximum.
    m_view.SetSliderRangeMax(MainCtl::PositionSlider, count < 1 ? 0 : count - 1);
}

void TransportPart::OnPositionRedraw()
{
    m_view.ApplySliderRange(MainCtl::PositionSlider);
    if (m_view.HasGSensorWindow()) m_view.GSensorCopySamples();
}
