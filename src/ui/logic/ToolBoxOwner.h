// The main window as the ToolBox calls it: its source state (source paths,
// m_bFolderChosen), its map and GPS panels, its relabelling after a
// language change, its repair, About, backup-folder check and program exit.
// Called on the UI thread only. The main window implements it; tests fake
// it.
#pragma once

#include "ui/logic/SourceOwner.h"

// Source(): the first source path preselects the ToolBox's drive, its close
// makes the displayed drive the only entry; m_bFolderChosen tells whether
// the user chose a backup folder.
class ToolBoxOwner : public SourceOwner {
public:
    virtual void CheckBackupFolder() = 0;

    // The map page choice (0 the first service, 1 the second) and its
    // refresh; the GPS information area of the map panel; the map window.
    virtual int MapPageChoice() const = 0;
    virtual void RefreshMapPage(int choice) = 0;
    virtual void ShowGpsInfo(bool show) = 0;
    virtual void ToggleMapWindow() = 0;

    // After a language change: texts, button tooltips, file grid.
    virtual void UpdateLanguageTexts() = 0;
    virtual void UpdateToolTips() = 0;
    virtual void RebuildFileGrid() = 0;

    // Repair runs the save command with m_bRepairMode set.
    virtual void SetRepairMode(bool repair) = 0;
    virtual void OnSave() = 0;

    // A system command posted to the main window (16: About).
    virtual void PostSystemCommand(int command) = 0;
    // The exit command: ends the program.
    virtual void ExitProgram() = 0;

    // The PC's time zone in whole hours, as the main window writes it.
    virtual int TimeZoneHours() const = 0;
};
