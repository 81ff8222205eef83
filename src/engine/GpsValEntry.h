// One GPS fix of a recording, as the player keeps it and reports it.
#pragma once

#include <cstdint>

struct _GpsValEntry {
    uint32_t index = 0;  // frame index of the recording at which the fix applies
    uint8_t valid = 0;   // 1 valid fix, 0 void
    double lat = 0;      // signed degrees
    double lng = 0;      // signed degrees
    double speed = 0;    // km/h
    double heading = 0;  // degrees as recorded
};
