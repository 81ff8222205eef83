// Template 210, the source choice dialog "Select Disk", and its control ids.
#pragma once

#include "ui/logic/DlgTemplate.h"

constexpr int kSourcegetDlgTemplateId = 210;

// Control ids of the source choice dialog (other dialogs use some of these
// numbers for other controls).
enum class SourcegetCtl : int {
    Password = 1025,      // edit, password style
    Disk = 1038,          // radio "DISK"
    DriveList = 1049,     // drop-down list of usable drives
    File = 1109,          // radio "FILE"
    FilePath = 1093,      // edit
    FileBrowse = 1000,    // button "..."
    Path = 1094,          // radio "PATH"
    FolderPath = 1036,    // edit
    FolderBrowse = 1001,  // button "..."
    Apply = 1005,         // default button
    Label = -1,           // static "Password:"
};

extern const DlgTemplate kSourcegetDlgTemplate;
