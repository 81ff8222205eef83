// The main window's source state: what to open next and the engine controls
// it opens it with. The source choice dialog and the ToolBox write it, the
// main window's open operation reads it. UI thread only. The engine
// controls in m_pCtrl belong to the main window, which destroys them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/logic/SourceDrive.h"

class ZTCtrl;

struct SourceState {
    static constexpr size_t kControlCount = 1024;
    // A source path entry holds at most this many characters.
    static constexpr size_t kSourcePathChars = 255;

    char m_chSourceKind = 'C';  // 'C' card, 'F' one file, 'L' files or a folder
    SourceDrive m_selectedDrive;
    // Entry 0: the card's drive root for 'C'. Each at most kSourcePathChars.
    std::vector<std::string> m_sourcePaths;
    std::vector<std::string> m_pathList;  // files or folders for 'L'
    std::string m_strPassword;            // card password; never logged
    std::string m_chosenFile;
    std::string m_chosenFolder;
    std::string m_strVolumePath;  // "\\.\D:" of the card
    bool m_needPassword = false;  // some card failed the empty-password check
    bool m_bFolderChosen = false;
    // Entry 0 serves every engine call.
    std::array<ZTCtrl*, kControlCount> m_pCtrl{};
    int m_nSourceCount = 0;

    // Appends a source path cut to kSourcePathChars characters.
    void AddSourcePath(const std::string& path);
    // The kind is one of the three above: a source was chosen, the player
    // may hold its files and is stopped and closed before the next open.
    bool HasSourceKind() const;
};
