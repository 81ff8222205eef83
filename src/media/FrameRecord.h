// The frame record that the file player builds for the video and audio
// outputs, and that the snapshot writers read.
#pragma once

#include <cstdint>

// Frame types.
constexpr uint32_t ft_mjpeg = 8;      // MJPEG video
constexpr uint32_t ft_h264 = 28;      // H.264 video (never opened here)
constexpr uint32_t ft_imaadpcm = 48;  // IMA ADPCM audio

// GPS states of a video frame.
constexpr uint32_t GPS_STATE_NONE = 0;     // no GPS change for this frame
constexpr uint32_t GPS_STATE_VALID = 1;    // valid fix in lat/lng/speed/heading
constexpr uint32_t GPS_STATE_INVALID = 2;  // invalid or stale fix
constexpr uint32_t GPS_STATE_CLEAR = 3;    // clear the GPS display

struct _frame_t {
    uint8_t* fdata = nullptr;  // frame data (inside a frame store)
    uint32_t fsize = 0;        // data size in bytes
    uint32_t ftype = 0;        // ft_mjpeg, ft_h264 or ft_imaadpcm
    uint32_t fspeed = 0;       // speed value of the engine control (1 at normal speed)
    uint64_t ftime = 0;        // video: seconds since 1970; audio: ns from the file start
    uint32_t gps_state = 0;    // video only: GPS_STATE_*
    uint32_t findex = 0;       // video only: frame index in the file, from 0
    double lat = 0;            // signed degrees, north positive
    double lng = 0;            // signed degrees, east positive
    double speed = 0;          // km/h
    double heading = 0;        // degrees as recorded
};
