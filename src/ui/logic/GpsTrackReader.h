// Where the map window reads the GPS fixes of one file of the file player's
// list. The program's reader is the main window's panels, which ask the
// engine through the main window's engine interface; tests give their own.
// UI thread.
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
