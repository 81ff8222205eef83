// One record per recording file of the opened source, filled by the
// recordings list from the file player's list (in its order, sorted by start
// time) and read by the file grid, the group operations, the backup dialog
// and the map panel. The main window owns the records (a vector that grows
// with the list); records past m_nLastFileIndx are stale and never read.
// UI thread only.
#pragma once

#include <cstdint>

struct STRUCT_REC_FILE {
    int64_t m_tStart = 0;        // start, seconds since 1970 (card time read as local time)
    int64_t m_tEnd = 0;          // m_tStart + frames / rate; 0 when the frame count is 0
    int64_t m_tChainStart = 0;   // start on the group's chained time line
    int64_t m_tChainEnd = 0;     // m_tChainStart + frames / rate; 0 when the frame count is 0
    double m_dFraction = 0;      // fractional part of frames / rate
    int32_t m_nGroupHead = 0;    // own index for a group's first file, else 0
    int32_t m_nGroup = 0;        // 0-based group number = list row
    uint8_t m_byLock = 0;        // lock flags (0x02, 0x08); locked when & 0x0A
    uint8_t m_bySeq = 0;         // directory sequence number
    double m_dDuration = 0;      // m_tEnd - m_tStart, written by the totals pass
    uint8_t m_byDamaged = 0;     // 1 = damaged (the entry's empty flag)
    uint8_t m_byResolution = 0;  // 1 HD, 2 VGA, 3 NTSC, 4 PAL, 5 2CH, 6 WVGA
    uint16_t m_wSizeMB = 0;      // size in MB
    uint8_t m_byGroupKey = 0;    // low byte of the player's group key
    uint32_t m_dwFrames = 0;     // frame count
};
