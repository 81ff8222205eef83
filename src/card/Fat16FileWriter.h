// Writes one file into the root directory of a FAT16 volume on a raw card,
// with no file system mounted: the data in contiguous clusters, the cluster
// chain in every FAT, then the long-name entries and the short entry.
// Used by Format Card to put the running program onto the card's first
// volume (the card image's FAT16 volume at sector 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CStoReader;

class Fat16FileWriter {
public:
    // Takes the volume from its boot sector (at card sector volumeStart).
    // Data may not reach card sector limitSector (0: no limit but the
    // volume's). False when the boot sector is no usable FAT16 one.
    bool Describe(const uint8_t* bootSector, uint64_t volumeStart, uint64_t limitSector);

    // Bytes a file may have on an empty volume of this shape.
    uint64_t Capacity() const;

    // Writes the file; false at the first failed transfer, when there is no
    // room, or when the name cannot be stored.
    bool WriteFile(CStoReader& device, const std::string& longName, const uint8_t* data, size_t size, time_t modified);

    // The 11-byte short name of a long name. longNeeded tells whether the
    // long name needs long-name entries (it is no valid upper-case 8.3 name).
    static std::string ShortNameFor(const std::string& longName, bool* longNeeded);
    static uint8_t ShortNameChecksum(const uint8_t* shortName11);
    // Long-name entries (32 bytes each, in directory order) for the short name.
    static bool LongNameEntries(const std::string& longName, const uint8_t* shortName11, std::vector<uint8_t>* entries);
    // DOS date and time of a time stamp (local time; 1980-01-01 at the earliest).
    static void DosDateTime(time_t t, uint16_t* date, uint16_t* time);

    uint64_t DataStartSector() const { return m_volumeStart + m_dataStart; }
    uint32_t SectorsPerCluster() const { return m_secPerClus; }

private:
    uint64_t m_volumeStart = 0;
    uint32_t m_secPerClus = 0;
    uint32_t m_reserved = 0;
    uint32_t m_numFats = 0;
    uint32_t m_fatSectors = 0;
    uint32_t m_rootSector = 0;  // from the volume start
    uint32_t m_rootSectors = 0;
    uint32_t m_dataStart = 0;   // from the volume start
    uint32_t m_maxCluster = 0;  // highest usable cluster number
};
