// The file player's list entry of one recording: its ZTAviHeader record
// (the recorder's entry fields and the total frame count; the two bytes in
// `reserved` are the directory entry's first cluster low, which the player
// does not use), its path and its size. The path and the size form its
// play-list entry.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ListFileInfo.h"
#include "media/ZTAviHeader.h"

struct ZTFileInfo : ZTAviHeader {
    std::string path;      // UTF-8; for a card recording the card entry's name
    uint32_t sizeLow = 0;  // bytes
    uint32_t sizeHigh = 0;

    // Fills the header fields from a 36-byte ZTAviHeader record.
    void SetHeader(const uint8_t* record) { static_cast<ZTAviHeader&>(*this) = ZTAviHeader::FromBytes(record); }

    uint64_t Size() const { return (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow; }
    void SetSize(uint64_t bytes)
    {
        sizeLow = static_cast<uint32_t>(bytes);
        sizeHigh = static_cast<uint32_t>(bytes >> 32);
    }
    ListFileInfo PlayListEntry() const { return ListFileInfo{path, Size()}; }
};
