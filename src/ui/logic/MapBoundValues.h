// The values the map window keeps in its page's hidden inputs, under the
// inputs' own ids. A plain value owned by GoogleMapModel; UI thread.
#pragma once

#include <cstdint>
#include <string>

struct MapBoundValues {
    int map_valid = 1;         // 1 when the current fix is valid
    double map_x = 0;          // longitude of the current fix, signed degrees
    double map_y = 0;          // latitude of the current fix, signed degrees
    double map_direction = 0;  // heading of the current fix
    int64_t map_jpg_num = 0;   // the fix's frame counted from the start of the group
    std::string map_status = "init";
    double map_speed = 0;   // km/h
    int map_showInfo = 0;   // show-GPS-information setting
    int m_language = 1033;  // LANGID
    int m_map_number = 0;
    double start_lat = 0;
    double start_lng = 0;
    int flag_draw = 1;     // 1: the page draws the track
    int m_recMidindx = 0;  // position of the playing file in its group, from 1
};
