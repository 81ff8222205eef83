// The main window's transport, as logic: the file player of the engine
// control and its commands (pause and play, stop, fast and slow, snapshot,
// ratio, turn, repeat), the position slider's drag and release, the play
// button, the player's reports of its end and its position, and the
// engine's report of a snapshot that wrote no file.
//
// It owns the player pointer (from set-up until shut-down releases it), the
// pause, speed and slider-drag state, the pause taken for a layout change,
// and the repeat, turn and keep-ratio flags; others read them through the
// getters and change them through its calls. It reads the source and the
// current file of its MainController's parts, reaches the controls through
// MainView and the engine through MainEngine; it owns none of them and
// lives inside its MainController. UI thread only.
#pragma once

#include <cstdint>
#include <string>

struct SnapshotFailure;
class MainController;
class MainEngine;
class MainServices;
class MainView;
class MediaPlayCtrl;
class ZTCtrl;

class TransportPart {
public:
    TransportPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services);

    TransportPart(const TransportPart&) = delete;
    TransportPart& operator=(const TransportPart&) = delete;

    // Set-up: the start state (playing, no repeat), then the file player of
    // the engine control, not turned and keeping its ratio. Shut-down: the
    // player stopped and closed when a source is open, then released.
    void ResetAtSetUp();
    void TakePlayer();
    void ReleasePlayer(bool sourceOpen);

    // Commands.
    void OnPause();
    void OnStop();
    void OnFastPlay();
    void OnSlowPlay();
    void OnSnapshot();
    void OnRatio();
    void OnRotate180();
    void OnRepeat();
    // position: the slider's value as it reports it.
    void OnSliderDragStart(int id, int position);
    void OnSliderRelease(int id, int position);
    void UpdatePlayButton();

    // The player's reports.
    void OnPlayEnded();
    void OnPlayPosition(int position);
    void OnPositionRange(int count);
    void OnPositionRedraw();
    // A snapshot that wrote no file: a warning box with the reason and the
    // file's name. The report is the caller's.
    void OnSnapshotFailed(const SnapshotFailure& failure);
    // The box's text: the reason in the UI's language where the program
    // has a text for it (a full disk, a locked card, no right to write, no
    // such folder), otherwise the system's own words; then the file's name
    // (WithBreakChances).
    static std::string SnapshotFailureText(const SnapshotFailure& failure);
    // A path as a box shows it: a zero-width space (U+200B) after every 32
    // bytes of a run without a '/', at a character's start, so that a long
    // name wraps inside the box instead of running past its edge.
    static std::string WithBreakChances(const std::string& path);

    // For the other parts. StopAndClosePlayer: the player stopped and
    // closed, the card's disk too, the button on Play. ResetForNewSource:
    // before another source opens, not turned, no repeat, the whole list,
    // then stopped and closed. RepeatOff: a click that opens a file ends a
    // repeat (the whole list plays again). NormalSpeed: speed index 4.
    // ShowPaused: paused, the button on Play. PlayFromPaused: a double
    // click's start, the pause command from the paused state.
    // PauseForLayoutChange and ResumeAfterLayoutChange: a playing player
    // waits paused while the layout changes.
    void StopAndClosePlayer();
    void ResetForNewSource();
    void RepeatOff();
    void NormalSpeed();
    void ShowPaused();
    void PlayFromPaused();
    void PauseForLayoutChange();
    void ResumeAfterLayoutChange();

    // The state others read.
    MediaPlayCtrl* Player() const { return m_pPlayer; }
    int Paused() const { return m_bPaused; }
    int SpeedIndex() const { return m_nSpeedIndex; }
    int SliderDrag() const { return m_bSliderDrag; }
    uint8_t PauseForLayout() const { return m_bPauseForLayout; }
    uint8_t Repeat() const { return m_bRepeat; }
    uint8_t Rotate180() const { return m_bRotate180; }
    uint8_t KeepRatio() const { return m_bKeepRatio; }

private:
    friend struct PartState;  // the tests' way into the state they start from

    bool SourceOpen() const;
    char SourceKind() const;
    ZTCtrl* Ctrl() const;
    void ResetRepeat();

    MainController& m_owner;
    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;

    MediaPlayCtrl* m_pPlayer = nullptr;
    int m_bPaused = 0;
    int m_nSpeedIndex = 4;
    int m_bPausedBefore = 0;
    int m_bSliderDrag = 0;
    uint8_t m_bPauseForLayout = 0;
    uint8_t m_bRepeat = 0;
    uint8_t m_bRotate180 = 0;
    uint8_t m_bKeepRatio = 1;
};
