// Little-endian field access over byte arrays, and the four-character codes
// of the recording files: every multi-byte value on the card and in the
// recording and saved files is little-endian. Plain functions of their
// arguments; any thread.
#pragma once

#include <cstdint>

class LittleEndian {
public:
    static constexpr uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static constexpr uint32_t U32(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    static constexpr void PutU16(uint8_t* p, uint16_t v)
    {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static constexpr void PutU32(uint8_t* p, uint32_t v)
    {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
    // A four-character code ("RIFF") as the u32 it is stored as.
    static constexpr uint32_t FourCC(const char (&s)[5])
    {
        return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
               (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
               (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
    }
};
