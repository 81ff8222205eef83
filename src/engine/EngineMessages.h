// The engine's private messages to its notify window (wParam = the engine
// control).
#pragma once

#include <cstdint>

constexpr uint32_t WM_PLAY_ENDED = 8024;
constexpr uint32_t WM_JOB_FINISHED = 8025;
constexpr uint32_t WM_JOB_PROGRESS = 8026;
constexpr uint32_t WM_PLAY_NEXT = 8027;
constexpr uint32_t WM_GPS_SAMPLE = 8031;       // lParam: heap _GpsValEntry the receiver deletes
constexpr uint32_t WM_PLAYER_ERROR = 8032;     // lParam: negative code (-9 a failed card job)
constexpr uint32_t WM_REPAIR_COMPLETE = 8033;
constexpr uint32_t WM_GPS_CLEAR = 8034;
constexpr uint32_t WM_GSENSOR_DATA = 8035;     // lParam: heap GSensorSampleArray the receiver deletes
constexpr uint32_t WM_GSENSOR_HEADER = 8036;   // lParam: heap GSensorHeader the receiver deletes
constexpr uint32_t WM_PLAY_POSITION = 8037;
constexpr uint32_t WM_POSITION_RANGE = 8038;
constexpr uint32_t WM_POSITION_REDRAW = 8039;
constexpr uint32_t WM_GSENSOR_CLOSED = 8040;
constexpr uint32_t WM_MAP_CLOSED = 8041;
constexpr uint32_t WM_DOCK_CHILD = 8042;
constexpr uint32_t WM_SOURCE_LOST = 8043;
constexpr uint32_t WM_SAVE_STARTED = 8044;
constexpr uint32_t WM_EVENT_MARK = 8045;
