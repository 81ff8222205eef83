// An entry of the card volume's list: the 32 bytes of a directory entry as
// read from the card, with the lock-map pair of its list position k laid
// over three fields (byte 11 lock flags, byte 12 k, bytes 24-25 the lock
// map's group byte). Name, extension, first cluster and file size are as on
// the card.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "card/DirectoryEntry.h"
#include "common/LittleEndian.h"

class DirFileEntry {
public:
    static constexpr uint32_t kSize = 32;

    static constexpr uint32_t kOffLockFlags = 11;
    static constexpr uint32_t kOffSequence = 12;
    static constexpr uint32_t kOffLockMapGroup = 24;

    DirFileEntry() { std::memset(bytes, 0, sizeof bytes); }
    explicit DirFileEntry(const DirectoryEntry& entry) { std::memcpy(bytes, entry.bytes, sizeof bytes); }
    explicit DirFileEntry(const uint8_t* entry) { std::memcpy(bytes, entry, sizeof bytes); }

    std::string Name() const { return std::string(reinterpret_cast<const char*>(bytes), 8); }
    std::string Extension() const
    {
        return std::string(reinterpret_cast<const char*>(bytes + DirectoryEntry::kOffExtension), 3);
    }
    uint8_t LockFlags() const { return bytes[kOffLockFlags]; }
    uint8_t Sequence() const { return bytes[kOffSequence]; }
    uint16_t LockMapGroup() const { return LittleEndian::U16(bytes + kOffLockMapGroup); }
    uint16_t FirstClusterHigh() const { return LittleEndian::U16(bytes + DirectoryEntry::kOffClusterHigh); }
    uint16_t FirstClusterLow() const { return LittleEndian::U16(bytes + DirectoryEntry::kOffClusterLow); }
    uint32_t FirstCluster() const { return (static_cast<uint32_t>(FirstClusterHigh()) << 16) | FirstClusterLow(); }
    uint32_t FileSize() const { return LittleEndian::U32(bytes + DirectoryEntry::kOffFileSize); }

    // Lays the lock-map pair of list position k over the entry.
    void SetLockMapPair(uint8_t k, uint8_t groupByte, uint8_t lockFlags)
    {
        LittleEndian::PutU16(bytes + kOffLockMapGroup, groupByte);
        bytes[kOffSequence] = k;
        bytes[kOffLockFlags] = lockFlags;
    }

    uint8_t bytes[kSize];
};
