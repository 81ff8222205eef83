// A FAT boot sector as the card code reads and writes it: the first volume's
// boot sector (sector 0 or 1) and the recorder volume's one at 128 MiB.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/LittleEndian.h"

// Holds one 512-byte boot sector in memory and gives its fields by name. Getters and setters work
// on the same public bytes array through the offset constants, with the wider fields going through
// LittleEndian. No card access happens here: the card code copies a sector in, changes fields and
// writes the array out itself. The numeric setters check no value, so a caller must pass one that
// makes sense for the volume.
class BootSector {
public:
    static constexpr uint32_t kSize = 512;

    static constexpr uint32_t kOffBytsPerSec = 11;
    static constexpr uint32_t kOffSecPerClus = 13;
    static constexpr uint32_t kOffRsvdSecCnt = 14;
    static constexpr uint32_t kOffNumFATs = 16;
    static constexpr uint32_t kOffRootEntCnt = 17;
    static constexpr uint32_t kOffTotSec16 = 19;
    static constexpr uint32_t kOffMedia = 21;
    static constexpr uint32_t kOffFATSz16 = 22;
    static constexpr uint32_t kOffTotSec32 = 32;
    static constexpr uint32_t kOffFATSz32 = 36;
    static constexpr uint32_t kOffLabel16 = 43;  // volume label, FAT12/FAT16 layout
    static constexpr uint32_t kOffFilSysType16 = 0x36;
    static constexpr uint32_t kOffLabel32 = 71;  // volume label, FAT32 layout
    static constexpr uint32_t kOffFilSysType32 = 0x52;
    static constexpr uint32_t kOffSignature = 510;
    // Stored low byte first, so a signed sector has 0x55 at 510 and 0xAA at 511.
    static constexpr uint16_t kSignature = 0xAA55;

    // A zeroed sector fails HasSignature until SetSignature is called.
    BootSector() { std::memset(bytes, 0, sizeof bytes); }
    // sector must point to at least 512 readable bytes. They are copied, so the source buffer may
    // be reused afterwards.
    explicit BootSector(const uint8_t* sector) { std::memcpy(bytes, sector, sizeof bytes); }

    uint16_t BytsPerSec() const { return LittleEndian::U16(bytes + kOffBytsPerSec); }
    uint8_t SecPerClus() const { return bytes[kOffSecPerClus]; }
    uint16_t RsvdSecCnt() const { return LittleEndian::U16(bytes + kOffRsvdSecCnt); }
    uint8_t NumFATs() const { return bytes[kOffNumFATs]; }
    uint16_t RootEntCnt() const { return LittleEndian::U16(bytes + kOffRootEntCnt); }
    uint16_t TotSec16() const { return LittleEndian::U16(bytes + kOffTotSec16); }
    uint16_t FATSz16() const { return LittleEndian::U16(bytes + kOffFATSz16); }
    uint32_t TotSec32() const { return LittleEndian::U32(bytes + kOffTotSec32); }
    uint32_t FATSz32() const { return LittleEndian::U32(bytes + kOffFATSz32); }
    // TotSec16 when non-zero, else TotSec32.
    uint32_t TotSec() const { return TotSec16() != 0 ? TotSec16() : TotSec32(); }
    uint16_t Signature() const { return LittleEndian::U16(bytes + kOffSignature); }
    bool HasSignature() const { return Signature() == kSignature; }

    // Whether the n bytes at offset equal text (no terminator compared).
    bool TextAt(uint32_t offset, const char* text, uint32_t n) const
    {
        // The range test runs first and keeps memcmp inside the array: offset 43 with n = 4 ends
        // at 47, while offset 510 with n = 4 would end at 514 and gives false.
        return offset + n <= kSize && std::memcmp(bytes + offset, text, n) == 0;
    }

    void SetBytsPerSec(uint16_t v) { LittleEndian::PutU16(bytes + kOffBytsPerSec, v); }
    void SetSecPerClus(uint8_t v) { bytes[kOffSecPerClus] = v; }
    void SetRsvdSecCnt(uint16_t v) { LittleEndian::PutU16(bytes + kOffRsvdSecCnt, v); }
    void SetNumFATs(uint8_t v) { bytes[kOffNumFATs] = v; }
    void SetRootEntCnt(uint16_t v) { LittleEndian::PutU16(bytes + kOffRootEntCnt, v); }
    void SetTotSec16(uint16_t v) { LittleEndian::PutU16(bytes + kOffTotSec16, v); }
    void SetMedia(uint8_t v) { bytes[kOffMedia] = v; }
    void SetFATSz16(uint16_t v) { LittleEndian::PutU16(bytes + kOffFATSz16, v); }
    void SetTotSec32(uint32_t v) { LittleEndian::PutU32(bytes + kOffTotSec32, v); }
    void SetFATSz32(uint32_t v) { LittleEndian::PutU32(bytes + kOffFATSz32, v); }
    void SetSignature(uint16_t v = kSignature) { LittleEndian::PutU16(bytes + kOffSignature, v); }
    // Copies n bytes of text (no terminator) to offset.
    void SetTextAt(uint32_t offset, const char* text, uint32_t n)
    {
        // Text that would run past the sector is dropped whole, without a sign to the caller.
        if (offset + n <= kSize) std::memcpy(bytes + offset, text, n);
    }

    // Public so that callers can set fields without a setter, such as the heads at 26, and hand
    // the array straight to a device write.
    uint8_t bytes[kSize];
};
