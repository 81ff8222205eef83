// Job codes of the card-job worker.
#pragma once

constexpr int AVI_EVENT_PLAY = 2;             // defined, never started
constexpr int AVI_EVENT_RECORD_BY_TIME = 3;   // defined, never started
constexpr int AVI_EVENT_RECORD_BY_GROUP = 4;  // save groups to AVI files
constexpr int AVI_EVENT_REPAIR = 5;           // defined, never started
constexpr int AVI_EVENT_DELETE_BY_GROUP = 6;
constexpr int AVI_EVENT_UNLOCK_BY_GROUP = 7;
constexpr int AVI_EVENT_REPAIR_BY_GROUP = 8;
constexpr int AVI_EVENT_KML_BY_GROUP = 9;
constexpr int AVI_EVENT_KML_BY_GPSLOG = 10;  // defined, never started

// The code's name for the worker's traces ("" for an unknown code).
constexpr const char* AviEventName(int code)
{
    switch (code) {
    case AVI_EVENT_PLAY:
        return "AVI_EVENT_PLAY";
    case AVI_EVENT_RECORD_BY_TIME:
        return "AVI_EVENT_RECORD_BY_TIME";
    case AVI_EVENT_RECORD_BY_GROUP:
        return "AVI_EVENT_RECORD_BY_GROUP";
    case AVI_EVENT_REPAIR:
        return "AVI_EVENT_REPAIR";
    case AVI_EVENT_DELETE_BY_GROUP:
        return "AVI_EVENT_DELETE_BY_GROUP";
    case AVI_EVENT_UNLOCK_BY_GROUP:
        return "AVI_EVENT_UNLOCK_BY_GROUP";
    case AVI_EVENT_REPAIR_BY_GROUP:
        return "AVI_EVENT_REPAIR_BY_GROUP";
    case AVI_EVENT_KML_BY_GROUP:
        return "AVI_EVENT_KML_BY_GROUP";
    case AVI_EVENT_KML_BY_GPSLOG:
        return "AVI_EVENT_KML_BY_GPSLOG";
    default:
        return "";
    }
}
