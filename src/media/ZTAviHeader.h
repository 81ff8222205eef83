// The 36-byte description of a recording: the "zth1" chunk of saved files,
// built from the header of a card recording.
//
//  0  4  version text: "0400" saved file, "0040" card recording
//  4  8  directory entry name ("PICT" and four digits)
// 12  3  extension ("AVI")
// 15  1  resolution code
// 16  1  directory sequence number
// 17  1  frame rate, whole frames per second
// 18  6  start time as card time (years since 2000, month, day, h, min, s)
// 24  2  u16: size in MiB (card recording) / the entry's first cluster high (saved file)
// 26  1  lock flags
// 27  1  empty flag (1 = no frames)
// 28  2  u16 group number
// 30  2  the directory entry's next two bytes
// 32  4  u32 total video frames
//
// Bytes 4..31 are the first 28 bytes of the recorder's directory entry.
// A record is valid only when it is exactly 36 bytes long.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/LittleEndian.h"

struct ZTAviHeader {
    static constexpr uint32_t kSize = 36;
    static constexpr uint32_t kEntryBytes = 28;  // bytes 4..31

    char version[4] = {};
    char name[8] = {};
    char extension[3] = {};
    uint8_t resolution = 0;
    uint8_t sequence = 0;
    uint8_t frameRate = 0;
    uint8_t startTime[6] = {};
    uint16_t sizeMiB = 0;
    uint8_t lockFlags = 0;
    uint8_t emptyFlag = 0;
    uint16_t group = 0;
    uint8_t reserved[2] = {};
    uint32_t totalFrames = 0;

    void ToBytes(uint8_t out[kSize]) const
    {
        std::memcpy(out, version, 4);
        std::memcpy(out + 4, name, 8);
        std::memcpy(out + 12, extension, 3);
        out[15] = resolution;
        out[16] = sequence;
        out[17] = frameRate;
        std::memcpy(out + 18, startTime, 6);
        LittleEndian::PutU16(out + 24, sizeMiB);
        out[26] = lockFlags;
        out[27] = emptyFlag;
        LittleEndian::PutU16(out + 28, group);
        out[30] = reserved[0];
        out[31] = reserved[1];
        LittleEndian::PutU32(out + 32, totalFrames);
    }

    static ZTAviHeader FromBytes(const uint8_t in[kSize])
    {
        ZTAviHeader h;
        std::memcpy(h.version, in, 4);
        std::memcpy(h.name, in + 4, 8);
        std::memcpy(h.extension, in + 12, 3);
        h.resolution = in[15];
        h.sequence = in[16];
        h.frameRate = in[17];
        std::memcpy(h.startTime, in + 18, 6);
        h.sizeMiB = LittleEndian::U16(in + 24);
        h.lockFlags = in[26];
        h.emptyFlag = in[27];
        h.group = LittleEndian::U16(in + 28);
        h.reserved[0] = in[30];
        h.reserved[1] = in[31];
        h.totalFrames = LittleEndian::U32(in + 32);
        return h;
    }

    // The nine little-endian u32 values that the 36 bytes form in order
    // (ZTAVICodec::WriteHeader takes them).
    void ToValues(uint32_t out[9]) const
    {
        uint8_t b[kSize];
        ToBytes(b);
        for (int i = 0; i < 9; ++i) out[i] = LittleEndian::U32(b + 4 * i);
    }
};
