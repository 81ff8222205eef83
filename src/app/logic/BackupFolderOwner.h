// The main window as the ToolBox's backup-folder browser sees it, for a
// ToolBox that is never shown and only runs that browser: the source state
// (the browser sets m_bFolderChosen in it) and the refresh of the window's
// backup folder once the browser has stored a new one in the window's
// settings file. The ToolBox's other calls on its owner never come from the
// browser and do nothing here. The main window's own check (for the ToolBox
// it shows) is RefreshBackupFolder too.
// UI thread only; it holds references to the main window's logic and
// settings file, which outlive it.
#pragma once

#include "ui/logic/ToolBoxOwner.h"

class MainController;
class ProfileFile;

class BackupFolderOwner : public ToolBoxOwner {
public:
    BackupFolderOwner(MainController& controller, const ProfileFile& settings)
        : m_controller(controller), m_settings(settings)
    {
    }

    // The window's backup folder from the stored one: empty when that is
    // not an existing folder.
    static void RefreshBackupFolder(MainController& controller, const ProfileFile& settings);

    SourceState& Source() override;
    void CheckBackupFolder() override;

    int MapPageChoice() const override { return 0; }
    void RefreshMapPage(int) override {}
    void ShowGpsInfo(bool) override {}
    void ToggleMapWindow() override {}
    void UpdateLanguageTexts() override {}
    void UpdateToolTips() override {}
    void RebuildFileGrid() override {}
    void SetRepairMode(bool) override {}
    void OnSave() override {}
    void PostSystemCommand(int) override {}
    void ExitProgram() override {}
    int TimeZoneHours() const override { return 0; }

private:
    MainController& m_controller;
    const ProfileFile& m_settings;
};
