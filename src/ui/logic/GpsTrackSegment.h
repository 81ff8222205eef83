// One file's part of a recording group's GPS track, as the map window builds
// it: the file's fixes, its place in the group and its frame count. A plain
// value owned by its GpsTrack; UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GpsValEntry.h"

struct GpsTrackSegment {
    std::vector<_GpsValEntry> points;
    uint16_t fileIndex = 0;   // the file's index within its group
    uint32_t frameCount = 0;  // the file's frame count; 0 for a file without usable fixes
};
