// The keys of "Default_Folder.ini" that the ToolBox reads and writes.
// Write answers false when the file could not be written (the old file is
// then unchanged). UI thread only.
#pragma once

#include <string>

class ToolBoxSettings {
public:
    virtual ~ToolBoxSettings() = default;
    virtual std::string Read(const std::string& section, const std::string& key, const std::string& fallback)
        = 0;
    virtual bool Write(const std::string& section, const std::string& key, const std::string& value) = 0;
    // After each successful write the file is marked hidden.
    virtual void MarkHidden() = 0;
};
