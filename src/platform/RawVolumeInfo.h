// One volume ("drive letter") of a removable disk or of a card image file.
#pragma once

#include <cstdint>
#include <string>

namespace velkor {

struct RawVolumeInfo {
    char letter = 0;          // 'D'..'Z'
    std::string volumeNode;   // partition node, or the disk itself
    std::string diskNode;     // the whole disk (device node or image file)
    int driveNumber = -1;     // physical drive number of the disk
    int partitionNumber = 0;  // 0 when the volume is the whole disk
    uint64_t diskSize = 0;    // whole-disk size in bytes
    bool isImage = false;     // a card image file, not a device
};

}  // namespace velkor
