// The GPS track of the open recording with its cursor: gives each presented
// frame its GPS state and values, and moves to a new position after a seek.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/GpsValEntry.h"
#include "media/FrameRecord.h"

class GpsTrackCursor {
public:
    // Frames after the last fix that still count as fresh.
    static constexpr uint32_t kStaleFrames = 60;

    void SetTrack(std::vector<_GpsValEntry> track);
    void Clear();
    const std::vector<_GpsValEntry>& Track() const { return m_track; }
    size_t Cursor() const { return m_cursor; }

    // Fills gps_state (and the four values for a valid fix) of the frame
    // with frame index n; moves the cursor on by at most one entry.
    void ApplyToFrame(uint32_t n, _frame_t* frame);
    // Puts the cursor on the first fix at or after position p (or the last).
    void Reposition(uint32_t p);

private:
    std::vector<_GpsValEntry> m_track;
    size_t m_cursor = 0;
};
