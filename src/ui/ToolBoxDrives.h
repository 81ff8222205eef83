// The drives the ToolBox offers: the logical drives with their kind for its
// drive list, and the usable drives of the source listing for the
// empty-password check at its opening. UI thread only.
#pragma once

#include <string>
#include <vector>

class ToolBoxDrives {
public:
    struct Drive {
        std::string root;  // "E:\"
        bool removable;  // removable kind (RAM disks are not)
    };

    virtual ~ToolBoxDrives() = default;
    // False when the drives cannot be listed.
    virtual bool LogicalDrives(std::vector<Drive>* drives) = 0;
    // The source choice's usable drives, in order (their root paths).
    virtual std::vector<std::string> UsableDrives() = 0;
};
