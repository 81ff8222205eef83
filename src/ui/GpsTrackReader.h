// Where the map window reads the GPS fixes of one file of the file player's
// list. The program's reader forwards to the engine (ZTGpsTrackReader);
// tests give their own. UI thread.
#pragma once

#include <vector>

#include "engine/GpsValEntry.h"

class GpsTrackReader {
public:
    virtual ~GpsTrackReader() = default;
    // The fixes of list entries first .. first + count - 1 into *out; true
    // when there were any.
    virtual bool ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int count) = 0;
};
