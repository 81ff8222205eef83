// The card tools of the ToolBox: Format Card (card image at sector 0, the
// recorder's volume at 128 MiB with its pre-allocated recording files, time
// zone, empty firmware slots, the program copied onto the card, eject),
// Remove Card Format (one plain FAT32 volume over the whole card), and the
// settings tools (password, time zone, device settings, firmware upload,
// speed test).
//
// Every tool opens the card's physical drive at its start and closes it
// before it returns. Before the first write each tool checks what it can
// (geometry, data start, the sector it rewrites); every transfer is checked
// and the first failure ends the tool with a failure.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "card/CStoReader.h"
#include "card/CardToolTypes.h"
#include "platform/RawVolumeInfo.h"

class NotifyTarget;
class SettingsSector;

// The local time's offset from UTC in whole hours, truncated toward zero
// (+5:30 gives 5, -3:30 gives -3).
int GetTimeZoneHours();
// The same at a given time.
int TimeZoneHoursAt(time_t now);

class CDiskSystem : public CStoReader {
public:
    // Layout of a FAT32-style volume as FormatFat32 writes it.
    struct Fat32Plan {
        uint64_t baseSector = 0;  // 0 (type 1) or 0x40000 (type 2)
        uint16_t cylinders = 0;
        uint8_t heads = 0;
        uint8_t sectorsPerTrack = 0;
        uint32_t volumeSectors = 0;    // V = C * H * T
        uint32_t secPerClus = 0;       // 8 or 64
        uint32_t numFats = 0;          // 2 or 1
        uint32_t fatSectors = 0;       // FATSz32
        uint32_t reservedSectors = 0;  // RsvdSecCnt
        uint32_t dataStartSector = 0;  // RsvdSecCnt + NumFATs * FATSz32, from the volume start
    };

    static constexpr uint64_t kSmallCardSectors = 0x400000;  // 2 GiB: refused
    static constexpr uint64_t kMaxGeometrySectors = 0x8000000;
    static constexpr uint32_t kMaxRecordingFiles = 256;
    static constexpr uint32_t kFirmwareBlockBytes = 102400;
    static constexpr const char* kDefaultProgramName = "VelkorPlayer.exe";

    CDiskSystem() = default;
    ~CDiskSystem() override;

    // --- drive query and layout arithmetic ---
    // 1 with the drive's numbers and size in sectors, else 0; error -8 for a
    // card of at most 2 GiB when refuseSmall, -1 when the drive is unknown.
    int GetDriveInfo(char letter, int* deviceNumber, int* partitionNumber, uint64_t* cardSectors, bool refuseSmall,
                     int* error);
    static bool ChooseFormatGeometry(uint64_t sectors, uint16_t* cylinders, uint8_t* heads, uint8_t* sectorsPerTrack);
    // type 1: plain FAT32 from sector 0; type 2: the recorder's volume from
    // sector 0x40000. False when the volume has no geometry.
    static bool PlanFat32(uint64_t cardSectors, int type, Fat32Plan* plan);
    // Recording files of 4096 clusters of 32 KiB that fit behind the
    // directory cluster, at most 256.
    static uint32_t RecordingFileCount(uint32_t clusters, uint32_t secPerClus);
    static int IsFatBootSector(const uint8_t* sector);
    static int GetFatType(const uint8_t* sector);

    // --- format tools ---
    bool FormatFat32(uint64_t cardSectors, int type, CardProgressCallback callback, void* user);
    // The data start's byte offset from 0x8000000, or 0 on failure. With
    // write: the directory, the information record and the FAT chains.
    // buffer: 512 bytes (receives the recorder volume's boot sector).
    int64_t BuildFileTable(uint64_t cardSectors, uint8_t* buffer, void* unused, bool write);
    bool FormatCard(const char* drivePath, const uint8_t* image, uint32_t imageLength, CardProgressCallback callback,
                    void* user, int* error);
    bool RemoveCardFormat(const char* drivePath, CardProgressCallback callback, void* user);

    // --- settings tools ---
    int CheckPassword(const char* drivePath, const std::string& password);
    int SetPassword(const char* drivePath, const std::string& oldPassword, const std::string& newPassword);
    int WriteTimeZone(const char* drivePath, int hours);
    int WriteDeviceSettings(const char* drivePath, int s1, int s2, int s3, int s4, int s5, int s6, int s7);
    int UploadFirmware(const char* drivePath, const uint8_t* image, uint32_t imageLength, uint32_t headerValue,
                       uint32_t checkValue, int slot);
    int TestSpeed(const char* drivePath, CardProgressCallback callback, void* user);

    // The 32 bytes a password is stored as (the single-byte form), and the
    // 32 bytes of its UTF-16 form; false when the digest failed.
    static bool StoredDigest(const std::string& password, uint8_t out[32]);
    static bool Utf16StoredDigest(const std::string& password, uint8_t out[32]);
    static bool DigestMatches(const uint8_t* stored32, const std::string& password);

    // "%s%d kB/sec  %s%d kB/sec" with texts 132 and 133.
    static std::string FormatSpeedText(int readRate, int writeRate);
    // Rates from the measured intervals (an interval of 0 ms counts as 1 ms).
    static int ReadRate(uint64_t elapsedMs);
    static int WriteRate(uint64_t elapsedMs);

    // Where the speed test's result goes (may be null).
    void SetNotifyTarget(NotifyTarget* target) { m_notify = target; }
    // The last speed test's rates (kB/sec) and its text.
    int SpeedReadRate() const { return m_speedReadRate; }
    int SpeedWriteRate() const { return m_speedWriteRate; }
    const std::string& SpeedText() const { return m_speedText; }
    // The file copied onto the card (default: the running executable).
    void SetProgramPath(const std::string& path) { m_programPath = path; }

    uint32_t FileCount() const { return m_fileCount; }
    uint32_t DataStartSector() const { return m_dataStartSector; }
    uint16_t Cylinders() const { return m_cylinders; }
    uint8_t Heads() const { return m_heads; }
    uint8_t SectorsPerTrack() const { return m_sectorsPerTrack; }

private:
    bool ReadAt(uint64_t position, void* buffer, uint32_t count);
    bool WriteAt(uint64_t position, const void* data, uint32_t count);
    // Drive query, open read-write and the data start: the settings sector's
    // address, or 0 (the drive is closed again then). *error gets the answer.
    // forWriting: only on a card whose first volume has the recorder's mark.
    uint64_t OpenSettingsSector(const char* drivePath, bool passwordCodes, int* error, bool forWriting);
    // The settings writes: opens the settings sector for writing and reads
    // it; change edits it and answers whether to write it back (flushed);
    // the drive is closed. False when the sector cannot be opened, read or
    // written.
    bool RewriteSettingsSector(const char* drivePath, const std::function<bool(SettingsSector&)>& change);
    // The first volume's label begins with "ZTFS" (read from the open drive).
    bool HasRecorderMark();
    bool ReadProgram(std::string* name, std::vector<uint8_t>* bytes, time_t* modified);
    bool CopyProgram(const std::vector<uint8_t>& image, const std::string& name, const std::vector<uint8_t>& bytes,
                     time_t modified);

    uint32_t m_fileCount = 0;
    uint8_t m_heads = 0;
    uint8_t m_sectorsPerTrack = 0;
    uint16_t m_cylinders = 0;
    uint32_t m_dataStartSector = 0;

    velkor::RawVolumeInfo m_volume;
    NotifyTarget* m_notify = nullptr;
    int m_speedReadRate = 0;
    int m_speedWriteRate = 0;
    std::string m_speedText;
    std::string m_programPath;
};
