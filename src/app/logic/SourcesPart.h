// The main window's sources, as logic: the engine control it opens them
// with, the automatic opening of the first card at start, the open command
// with the source choice, dropped files, the opening of the chosen source
// (card, one file, files and folders) and the loss of the open source.
//
// It owns the source state (SourceState: the source kind, paths, card
// password and volume path, and the engine controls from set-up until
// shut-down destroys them), the card's drive root, the password check's
// answer, the status text, the card's time zone, the count of files loaded
// and the guard of a loss inside a loss; others read them through the
// getters and change them through its calls (the source dialog and the
// ToolBox write the source state through their owner's Source()). It
// drives the transport, recordings and panels parts of its MainController,
// reaches the controls through MainView, the engine through MainEngine and
// the drives and clock through MainServices; it owns none of them and lives
// inside its MainController. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/logic/MainView.h"
#include "ui/logic/SourceState.h"

class MainController;
class MainEngine;
class MainServices;
class MediaPlayCtrl;
class NotifyTarget;

namespace velkor {
class VideoPresenter;
}

class SourcesPart {
public:
    SourcesPart(MainController& owner, MainView& view, MainEngine& engine, MainServices& services);

    SourcesPart(const SourcesPart&) = delete;
    SourcesPart& operator=(const SourcesPart&) = delete;

    // Set-up: the engine control with its report window and its two
    // channel windows, then the start state (a card, no time zone).
    // Shut-down: every engine control destroyed.
    void CreateEngineControl(NotifyTarget* notify, velkor::VideoPresenter* display1, velkor::VideoPresenter* display2);
    void ResetAtSetUp();
    void DestroyEngineControls();

    // The first usable drive whose card takes the stored password is opened
    // (LoadSource); nothing happens when none does.
    void AutoOpenCard();

    // Commands and reports.
    void OnOpen();
    void OnDropFiles(const std::vector<std::string>& localFiles);
    void OpenSource(bool fromDrop);
    void LoadSource();
    void OnSourceLost();

    // For the other parts. ClearStatus: a list that failed or is reloaded
    // has no status. ReloadFiles: the source's files loaded into the player
    // again; answers their count. ClearFolderChosen: before the ToolBox's
    // folder browser runs, no folder is chosen.
    void ClearStatus() { m_strStatus.clear(); }
    int ReloadFiles();
    void ClearFolderChosen() { m_source.m_bFolderChosen = false; }

    // The state others read.
    SourceState& Source() { return m_source; }
    const SourceState& Source() const { return m_source; }
    bool IsOpen() const { return m_source.HasSourceKind(); }
    char Kind() const { return m_source.m_chSourceKind; }
    ZTCtrl* Ctrl() const { return m_source.m_pCtrl[0]; }
    bool FolderChosen() const { return m_source.m_bFolderChosen; }
    const std::string& DriveRoot() const { return m_strDriveRoot; }
    int PasswordOk() const { return m_bPasswordOk; }
    const std::string& Status() const { return m_strStatus; }
    int TimeZone() const { return m_nTimeZone; }
    int LoadedFiles() const { return m_nLoadedFiles; }

private:
    friend struct PartState;  // the tests' way into the state they start from

    MediaPlayCtrl* Player() const;
    void ShowBox(int text, int caption, MainView::Icon icon);
    void ShowNotLoaded(const std::vector<std::string>& paths);
    // What every open and every lost source clears.
    void ClearForOpen();
    void PasswordPreCheck();
    void WriteTimeZone(const std::string& root);
    // A source that listed files: the list, the grid and the first file.
    void SuccessPath(bool automatic);

    MainController& m_owner;
    MainView& m_view;
    MainEngine& m_engine;
    MainServices& m_services;

    SourceState m_source;
    std::string m_strDriveRoot;
    int m_bPasswordOk = 0;
    std::string m_strStatus;
    int m_nTimeZone = 0;
    int m_nLoadedFiles = 0;
    bool m_bInSourceLost = false;
};
