// The 12-byte header of the extra-data stream ("iqdh"; on the card the first
// 12 bytes of the "ZTIQ" area: magic, u32 byte size, a further u32). Kept as
// stored: the records are copied, never interpreted.
#pragma once

#include <cstdint>

struct IqDataHeader {
    static constexpr uint32_t kFileSize = 12;

    uint8_t bytes[kFileSize] = {};
};
