// One 32-byte entry of the recording directory, in the FAT short-entry
// layout, as the format writes it and as it is read from the card.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "common/LittleEndian.h"

class DirectoryEntry {
public:
    static constexpr uint32_t kSize = 32;

    static constexpr uint32_t kOffName = 0;
    static constexpr uint32_t kOffExtension = 8;
    static constexpr uint32_t kOffAttribute = 11;
    static constexpr uint32_t kOffClusterHigh = 20;
    static constexpr uint32_t kOffClusterLow = 26;
    static constexpr uint32_t kOffFileSize = 28;

    static constexpr uint8_t kAttrDirectory = 0x10;
    static constexpr uint8_t kAttrArchive = 0x20;
    static constexpr uint8_t kAttrReserved = 0x80;
    static constexpr uint8_t kAttrVolumeLabel = 0x08;

    // First name byte of a deleted entry ('D' or 0xE5) and of the end of the
    // directory (0).
    static constexpr uint8_t kDeletedMark = 'D';
    static constexpr uint8_t kFreeMark = 0xE5;
    static constexpr uint8_t kEndMark = 0;

    DirectoryEntry() { std::memset(bytes, 0, sizeof bytes); }
    explicit DirectoryEntry(const uint8_t* entry) { std::memcpy(bytes, entry, sizeof bytes); }

    // The 8 name bytes (may hold any bytes; no terminator on the card).
    std::string Name() const { return std::string(reinterpret_cast<const char*>(bytes + kOffName), 8); }
    std::string Extension() const { return std::string(reinterpret_cast<const char*>(bytes + kOffExtension), 3); }
    uint8_t Attribute() const { return bytes[kOffAttribute]; }
    uint16_t FirstClusterHigh() const { return LittleEndian::U16(bytes + kOffClusterHigh); }
    uint16_t FirstClusterLow() const { return LittleEndian::U16(bytes + kOffClusterLow); }
    uint32_t FirstCluster() const { return (static_cast<uint32_t>(FirstClusterHigh()) << 16) | FirstClusterLow(); }
    uint32_t FileSize() const { return LittleEndian::U32(bytes + kOffFileSize); }

    // The card volume keeps an entry with 0x20 set and neither 0x10 nor 0x80.
    bool IsKeptByVolume() const
    {
        uint8_t a = Attribute();
        if (a & (kAttrDirectory | kAttrReserved)) return false;
        return (a & kAttrArchive) != 0;
    }

    // Name and extension are padded with blanks to 8 and 3 bytes.
    void SetName(const std::string& name) { SetPadded(kOffName, name, 8); }
    void SetExtension(const std::string& ext) { SetPadded(kOffExtension, ext, 3); }
    void SetAttribute(uint8_t v) { bytes[kOffAttribute] = v; }
    void SetFirstCluster(uint32_t c)
    {
        LittleEndian::PutU16(bytes + kOffClusterHigh, static_cast<uint16_t>(c >> 16));
        LittleEndian::PutU16(bytes + kOffClusterLow, static_cast<uint16_t>(c & 0xFFFF));
    }
    void SetFileSize(uint32_t v) { LittleEndian::PutU32(bytes + kOffFileSize, v); }

    uint8_t bytes[kSize];

private:
    void SetPadded(uint32_t offset, const std::string& text, uint32_t width)
    {
        for (uint32_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    }
};
