// A recording group's GPS track while the map window assembles it: one raw
// and one filtered segment per file of the group, in group order. The count
// is as wide as a group can be long (a card holds 256 recordings). A plain
// value, built and dropped within one call on the UI thread.
#pragma once

#include <cstddef>
#include <vector>

#include "ui/logic/GpsTrackSegment.h"

struct GpsTrack {
    explicit GpsTrack(size_t count = 0) : segmentCount(count), raw(count), filtered(count) {}

    size_t segmentCount = 0;
    std::vector<GpsTrackSegment> raw;
    std::vector<GpsTrackSegment> filtered;
};
