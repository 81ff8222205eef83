// What the source choice asks of the platform about drives: the drive roots
// with their kinds, and the physical drive and partition behind a letter.
// Implementations are used on the UI thread; RawDriveLister is the real
// one, tests script their own.
#pragma once

#include <string>
#include <vector>

class DriveLister {
public:
    enum class Kind { Unknown, NoRoot, Removable, Fixed, Remote, CdRom, RamDisk };

    struct Drive {
        std::string root;  // "D:\"
        Kind kind = Kind::Unknown;
    };

    virtual ~DriveLister() = default;
    // Every drive root in letter order; empty when none can be listed.
    virtual std::vector<Drive> ListDrives() = 0;
    // The physical drive number and partition number of a drive letter;
    // false when the letter names no reachable volume.
    virtual bool QueryDeviceNumber(char letter, int* device, int* partition) = 0;
};
