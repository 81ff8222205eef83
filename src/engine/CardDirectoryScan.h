// The card-job worker's own scan of a recorder card: the first volume's
// label, the recorder volume's data start D, the 8 KiB recording directory,
// each recording's first sector and the lock map, giving the list of card
// files in the order the windows show (by start time, then grouped).
#pragma once

#include <cstdint>
#include <vector>

#include "card/CStoReader.h"
#include "engine/FileEntry.h"

class CardDirectoryScan {
public:
    static constexpr uint64_t kVolumeStart = 0x8000000;
    static constexpr uint32_t kDirectoryBytes = 8192;
    static constexpr uint32_t kEntries = 256;

    struct Result {
        int code = 0;              // 0, -1 read/open failure, -6 no memory, -7 not a recorder card
        bool closeDevice = false;  // the failure closes the device
        uint64_t dataStart = 0;    // D
        std::vector<FileEntry> files;
    };

    // Steps 3 to 8 of the scan: opens drive driveNumber for reading and
    // writing when cardSource is set (an already open device is used as it
    // is), then reads and lists. Without a card source nothing is opened and
    // the reads fail (-1).
    static Result Scan(CStoReader& device, bool cardSource, int driveNumber);

    // 0, -1 (read failure) or -7 (no "ZTFS" label).
    static int CheckZTFS(CStoReader& device);
    // (R + F x FATSz) x 512 of the recorder's boot sector, or 0.
    static uint64_t GetDataAreaOffset(CStoReader& device);
    static bool IsFatBootSector(const uint8_t* sector);
    // 1 FAT12, 2 FAT16, 3 FAT32 / ZTFS / ZTFAT, 0 none.
    static int GetFatType(const uint8_t* sector);

    // Fills the entry bytes from the file's first sector.
    static void FillEntry(FileEntry& entry, uint8_t directoryIndex, const uint8_t* firstSector);

    static bool CompareFileEntryByTime(const FileEntry& a, const FileEntry& b);
    // Stable sort by start time (equal times keep directory order).
    static void SortByTime(std::vector<FileEntry>& list);
    // Groups by group key in the order of each group's first entry.
    static void GroupFileEntries(std::vector<FileEntry>& list);

private:
    static bool ReadSector(CStoReader& device, uint64_t address, uint8_t* out, uint32_t count);
};
