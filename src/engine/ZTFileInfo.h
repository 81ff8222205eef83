// The file player's list entry of one recording: bytes 4 to 35 of its
// ZTAviHeader (the recorder's entry fields and the total frame count), its
// path and its size. The path and the size form its play-list entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/ListFileInfo.h"
#include "media/MediaBytes.h"
#include "media/ZTAviHeader.h"

struct ZTFileInfo {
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
    uint16_t firstClusterLow = 0;
    uint32_t totalFrames = 0;
    std::string path;    // UTF-8; for a card recording the card entry's name
    uint32_t sizeLow = 0;   // bytes
    uint32_t sizeHigh = 0;

    // Fills the header fields from a 36-byte ZTAviHeader record.
    void SetHeader(const uint8_t* record)
    {
        std::memcpy(name, record + 4, 8);
        std::memcpy(extension, record + 12, 3);
        resolution = record[15];
        sequence = record[16];
        frameRate = record[17];
        std::memcpy(startTime, record + 18, 6);
        sizeMiB = MediaGetLE16(record + 24);
        lockFlags = record[26];
        emptyFlag = record[27];
        group = MediaGetLE16(record + 28);
        firstClusterLow = MediaGetLE16(record + 30);
        totalFrames = MediaGetLE32(record + 32);
    }

    uint64_t Size() const { return (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow; }
    void SetSize(uint64_t bytes)
    {
        sizeLow = static_cast<uint32_t>(bytes);
        sizeHigh = static_cast<uint32_t>(bytes >> 32);
    }
    ListFileInfo PlayListEntry() const { return ListFileInfo{path, Size()}; }
};
