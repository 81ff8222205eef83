// The recorder's 32-byte recording record over the directory entry layout:
// the card-job worker's list, bytes 4 to 35 of the saved-file header and the
// player's list entries use it.
//
//   0 name (8)     8 extension (3)   11 resolution code   12 sequence
//   13 frame rate  14 start time (6-byte card time)
//   20 first cluster high 16 bits, or the size in MiB in saved headers
//   22 lock flags  23 empty flag     24 group (u16)
//   26 first cluster low 16 bits     28 total frames (u32)
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "common/LittleEndian.h"

class RecorderEntry {
public:
    static constexpr uint32_t kSize = 32;

    static constexpr uint32_t kOffName = 0;
    static constexpr uint32_t kOffExtension = 8;
    static constexpr uint32_t kOffResolution = 11;
    static constexpr uint32_t kOffSequence = 12;
    static constexpr uint32_t kOffFrameRate = 13;
    static constexpr uint32_t kOffStartTime = 14;
    static constexpr uint32_t kOffClusterHigh = 20;  // also the size in MiB
    static constexpr uint32_t kOffLockFlags = 22;
    static constexpr uint32_t kOffEmpty = 23;
    static constexpr uint32_t kOffGroup = 24;
    static constexpr uint32_t kOffClusterLow = 26;
    static constexpr uint32_t kOffTotalFrames = 28;

    // Resolution codes.
    static constexpr uint8_t kResOther = 0;
    static constexpr uint8_t kResHD = 1;    // 1280 x 720
    static constexpr uint8_t kResVGA = 2;   // 640 x 480
    static constexpr uint8_t kResNTSC = 3;  // 720 x 480
    static constexpr uint8_t kResPAL = 4;   // 720 x 576
    static constexpr uint8_t kRes2CH = 5;   // 1280 x 480, also 1440 x 240
    static constexpr uint8_t kResWVGA = 6;  // 640 x 360 or 640 x 390

    RecorderEntry() { std::memset(bytes, 0, sizeof bytes); }
    explicit RecorderEntry(const uint8_t* record) { std::memcpy(bytes, record, sizeof bytes); }

    std::string Name() const { return std::string(reinterpret_cast<const char*>(bytes + kOffName), 8); }
    std::string Extension() const { return std::string(reinterpret_cast<const char*>(bytes + kOffExtension), 3); }
    uint8_t ResolutionCode() const { return bytes[kOffResolution]; }
    uint8_t Sequence() const { return bytes[kOffSequence]; }
    uint8_t FrameRate() const { return bytes[kOffFrameRate]; }
    const uint8_t* StartTime() const { return bytes + kOffStartTime; }
    uint16_t FirstClusterHigh() const { return LittleEndian::U16(bytes + kOffClusterHigh); }
    uint16_t SizeMiB() const { return LittleEndian::U16(bytes + kOffClusterHigh); }
    uint8_t LockFlags() const { return bytes[kOffLockFlags]; }
    uint8_t EmptyFlag() const { return bytes[kOffEmpty]; }
    uint16_t Group() const { return LittleEndian::U16(bytes + kOffGroup); }
    uint16_t FirstClusterLow() const { return LittleEndian::U16(bytes + kOffClusterLow); }
    uint32_t FirstCluster() const { return (static_cast<uint32_t>(FirstClusterHigh()) << 16) | FirstClusterLow(); }
    uint32_t TotalFrames() const { return LittleEndian::U32(bytes + kOffTotalFrames); }
    bool IsLocked() const { return IsLockedFlags(LockFlags()); }

    void SetName(const uint8_t* name8) { std::memcpy(bytes + kOffName, name8, 8); }
    void SetExtension(const uint8_t* ext3) { std::memcpy(bytes + kOffExtension, ext3, 3); }
    void SetResolutionCode(uint8_t v) { bytes[kOffResolution] = v; }
    void SetSequence(uint8_t v) { bytes[kOffSequence] = v; }
    void SetFrameRate(uint8_t v) { bytes[kOffFrameRate] = v; }
    void SetStartTime(const uint8_t* time6) { std::memcpy(bytes + kOffStartTime, time6, 6); }
    void SetFirstClusterHigh(uint16_t v) { LittleEndian::PutU16(bytes + kOffClusterHigh, v); }
    void SetSizeMiB(uint16_t v) { LittleEndian::PutU16(bytes + kOffClusterHigh, v); }
    void SetLockFlags(uint8_t v) { bytes[kOffLockFlags] = v; }
    void SetEmptyFlag(uint8_t v) { bytes[kOffEmpty] = v; }
    void SetGroup(uint16_t v) { LittleEndian::PutU16(bytes + kOffGroup, v); }
    void SetFirstClusterLow(uint16_t v) { LittleEndian::PutU16(bytes + kOffClusterLow, v); }
    void SetTotalFrames(uint32_t v) { LittleEndian::PutU32(bytes + kOffTotalFrames, v); }

    // (flags & 0x0A) != 0 counts as locked.
    static bool IsLockedFlags(uint8_t flags) { return (flags & 0x0A) != 0; }

    // The resolution code of a picture size.
    static uint8_t ResolutionCodeOf(uint32_t width, uint32_t height)
    {
        if (width == 1280 && height == 720) return kResHD;
        if (width == 640 && height == 480) return kResVGA;
        if (width == 720 && height == 480) return kResNTSC;
        if (width == 720 && height == 576) return kResPAL;
        if ((width == 1280 && height == 480) || (width == 1440 && height == 240)) return kRes2CH;
        if (width == 640 && (height == 360 || height == 390)) return kResWVGA;
        return kResOther;
    }

    uint8_t bytes[kSize];
};
