// The file and folder choosers of the ToolBox (open-file dialog for the
// firmware image, folder browser for the backup folder). UI thread only.
// Both answer false when the user cancels.
#pragma once

#include <string>

class ToolBoxChooser {
public:
    virtual ~ToolBoxChooser() = default;
    // filter: Qt name filters ("BIN files(*.bin) (*.bin);;* (*)").
    virtual bool OpenFile(const std::string& title, const std::string& filter, const std::string& defaultSuffix,
                          std::string* path) = 0;
    // The browser starts at start (may be empty) and may create folders.
    virtual bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) = 0;
};
