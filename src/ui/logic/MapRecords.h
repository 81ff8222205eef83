// What the map window reads of the main window: its per-file recording
// records (group number and frame count of each file of the opened source),
// the current group and the current file number. Implemented by the main
// window; called on the UI thread only, during the map window's own calls.
#pragma once

#include <cstdint>

class MapRecords {
public:
    virtual ~MapRecords() = default;
    // Number of records (files of the opened source); 0 with no source.
    virtual int RecordCount() const = 0;
    // Group number and frame count of record i, 0 <= i < RecordCount().
    virtual int RecordGroup(int i) const = 0;
    virtual uint32_t RecordFrames(int i) const = 0;
    // The current group (row of the recordings list).
    virtual int CurrentGroup() const = 0;
    // 1-based number of the current file among all records; 0 or less for none.
    virtual int CurrentFileNumber() const = 0;
};
