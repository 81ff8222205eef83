// The main window as the ToolBox's backup-folder browser sees it, for a
// ToolBox that is never shown and only runs that browser: the source state
// (the browser sets m_bFolderChosen in it) and the refresh of the window's
// backup folder once the browser has stored a new one. The ToolBox's other
// calls on its owner never come from the browser and do nothing here.
// UI thread only; it holds a reference to the main window's logic, which
// outlives it.
#pragma once

#include "ui/logic/ToolBoxOwner.h"

class MainController;

class BackupFolderOwner : public ToolBoxOwner {
public:
    explicit BackupFolderOwner(MainController& controller) : m_controller(controller) {}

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
};
