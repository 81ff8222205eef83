// The information record at D + 8704, written by the format: "ZT", the card's
// sectors above 128 MiB (u32 at 2), bytes AA 55 at 6, zero after.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/LittleEndian.h"

class InformationRecord {
public:
    static constexpr uint32_t kSize = 512;
    static constexpr uint32_t kOffSectors = 2;
    static constexpr uint32_t kOffMark = 6;
    static constexpr uint16_t kMark = 0x55AA;
    static constexpr uint32_t kVbrStartSector = 0x40000;

    InformationRecord() { std::memset(bytes, 0, sizeof bytes); }
    explicit InformationRecord(const uint8_t* record) { std::memcpy(bytes, record, sizeof bytes); }

    // The record the format writes for a card of cardSectors sectors.
    static InformationRecord ForCard(uint64_t cardSectors)
    {
        InformationRecord r;
        r.bytes[0] = 'Z';
        r.bytes[1] = 'T';
        LittleEndian::PutU32(r.bytes + kOffSectors, static_cast<uint32_t>(cardSectors - kVbrStartSector));
        LittleEndian::PutU16(r.bytes + kOffMark, kMark);
        return r;
    }

    bool IsValid() const { return bytes[0] == 'Z' && bytes[1] == 'T' && LittleEndian::U16(bytes + kOffMark) == kMark; }
    uint32_t SectorsAbove128MiB() const { return LittleEndian::U32(bytes + kOffSectors); }

    uint8_t bytes[kSize];
};
