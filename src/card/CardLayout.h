// The recorder card's address map and the tests that every reader of the
// card shares: is-boot-sector, volume type, data start D, cluster address.
//
//   0 / 512      first volume's boot sector (sector 0, or 1 when sector 0's
//                TotSec32 is 0)
//   0x7800000    firmware slot 1          0x7D00000  firmware slot 2
//   0x8000000    the recorder volume's boot sector
//   D            recording directory (256 entries of 32 bytes)
//   D + 8192     lock map              D + 8704   information record
//   D + 9216     settings sector
//   D + (c - 2) * 0x8000   cluster c of the recorder's volume
#pragma once

#include <cstdint>

#include "card/BootSector.h"

class CardLayout {
public:
    static constexpr uint32_t kSectorSize = 512;
    static constexpr uint64_t kFirmwareSlot1Addr = 0x7800000;                  // 120 MiB
    static constexpr uint64_t kFirmwareSlot2Addr = 0x7D00000;                  // 125 MiB
    static constexpr uint64_t VBR_START_ADDR = 0x8000000;                      // 128 MiB
    static constexpr uint64_t kVbrStartSector = VBR_START_ADDR / kSectorSize;  // 0x40000

    static constexpr uint32_t kDirectoryBytes = 8192;
    static constexpr uint32_t kDirectoryEntries = 256;
    static constexpr uint32_t kDirEntrySize = 32;
    static constexpr uint32_t kLockMapOffset = 8192;  // from D
    static constexpr uint32_t kLockMapBytes = 512;
    static constexpr uint32_t kInformationOffset = 8704;  // from D
    static constexpr uint32_t kSettingsOffset = 9216;     // from D
    // Directory, lock map, information record and settings sector: the
    // first 10 KiB of cluster 2.
    static constexpr uint32_t kLayoutBytes = 10240;

    static constexpr uint32_t kClusterBytes = 0x8000;                                  // whatever SecPerClus says
    static constexpr uint32_t kRecordingFileBytes = 0x8000000;                         // 128 MiB
    static constexpr uint32_t kClustersPerFile = kRecordingFileBytes / kClusterBytes;  // 4096
    static constexpr uint32_t kMaxFATSz32 = 0xFFFFF;

    // Volume type characters.
    static constexpr char kTypeFat16 = '1';  // "FAT12" / "FAT16" at 0x36
    static constexpr char kTypeFat32 = '3';  // "FAT32" (recorder volume also "ZTFS ", "ZTFAT") at 0x52
    static constexpr char kTypeUnknown = '0';

    // Index (0 or 1) of the sector that holds the first volume's boot
    // sector: 1 when the u32 at offset 32 of sector 0 is 0.
    static int FirstBootSectorIndex(const BootSector& sector0);

    // Type of the first volume: '1' for "FAT12"/"FAT16" at 0x36, else '3' for
    // "FAT32" at 0x52, else '0'.
    static char FirstVolumeType(const BootSector& sector);
    // Type of the recorder's volume: as above, and "ZTFS " or "ZTFAT" at
    // 0x52 count as '3' too.
    static char RecorderVolumeType(const BootSector& sector);
    // The card tools' numbering: 1 FAT12, 2 FAT16, 3 "FAT32"/"ZTFS "/"ZTFAT", 0 none.
    static int FatTypeNumber(const BootSector& sector);
    // Signature 0xAA55 and a known type (card tools' numbering).
    static bool IsBootSector(const BootSector& sector);

    // The recorder's mark: the first volume's label begins with "ZTFS"
    // (offset 43 for type '1', 71 for type '3').
    static bool HasRecorderLabel(const BootSector& firstBootSector, char type);

    // Distance of D from 0x8000000 in bytes, in 64 bits; 0 when the volume is
    // unusable (BytsPerSec not 512, FATSz32 above 0xFFFFF, or no data area).
    static int64_t DataAreaOffset(const BootSector& vbr, char type);
    // D, or 0 when the volume is unusable or D + 10 KiB lies beyond a device
    // of deviceSize bytes.
    static int64_t DataStart(const BootSector& vbr, char type, uint64_t deviceSize);

    // First byte of cluster c: D + (c - 2) * 0x8000.
    static int64_t ClusterAddress(int64_t dataStart, uint32_t cluster)
    {
        return dataStart + (static_cast<int64_t>(cluster) - 2) * kClusterBytes;
    }
    // The first cluster the format gives file n (1-based): 3 + 4096 * (n - 1).
    static uint32_t FormattedFirstCluster(uint32_t fileNumber) { return 3 + kClustersPerFile * (fileNumber - 1); }
};
