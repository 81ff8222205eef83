// The header sector of a firmware slot (0x7800000 or 0x7D00000): the
// uploader's header value (u32 at 0) and the image length (u32 at 4); the
// image follows in blocks of 102400 bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/LittleEndian.h"

class FirmwareSlotHeader {
public:
    static constexpr uint32_t kSize = 512;
    static constexpr uint32_t kOffHeaderValue = 0;
    static constexpr uint32_t kOffImageLength = 4;
    static constexpr uint32_t kBlockBytes = 102400;

    FirmwareSlotHeader() { std::memset(bytes, 0, sizeof bytes); }
    explicit FirmwareSlotHeader(const uint8_t* sector) { std::memcpy(bytes, sector, sizeof bytes); }

    uint32_t HeaderValue() const { return LittleEndian::U32(bytes + kOffHeaderValue); }
    uint32_t ImageLength() const { return LittleEndian::U32(bytes + kOffImageLength); }
    void SetHeaderValue(uint32_t v) { LittleEndian::PutU32(bytes + kOffHeaderValue, v); }
    void SetImageLength(uint32_t v) { LittleEndian::PutU32(bytes + kOffImageLength, v); }

    uint8_t bytes[kSize];
};
