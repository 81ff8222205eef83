// The main window as the ToolBox calls it: its source paths and folder flag,
// its map and GPS panels, its relabelling after a language change, its
// repair, About, backup-folder check and program exit. Called on the UI
// thread only. The main window implements it; tests fake it.
#pragma once

#include <string>
#include <vector>

class ToolBoxOwner {
public:
    virtual ~ToolBoxOwner() = default;

    // Source paths: the first entry preselects the ToolBox's drive; the
    // ToolBox's close makes its displayed drive the only entry.
    virtual std::vector<std::string> SourcePaths() const = 0;
    virtual void SetSourcePaths(const std::vector<std::string>& paths) = 0;
    // m_bFolderChosen: set when the user chose a backup folder.
    virtual void SetFolderChosen(bool chosen) = 0;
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
