/*
 * Steps a cursor through the fixes as frames are presented, relying on fixes sorted by frame
 * index. Playing on needs ApplyToFrame alone; a jump needs Reposition, which searches from the
 * start and so works in both directions.
 */
#include "engine/GpsTrackCursor.h"

#include <utility>

void GpsTrackCursor::SetTrack(std::vector<_GpsValEntry> track)
{
    m_track = std::move(track);
    m_cursor = 0;
}

void GpsTrackCursor::Clear()
{
    m_track.clear();
    m_cursor = 0;
}

void GpsTrackCursor::ApplyToFrame(uint32_t n, _frame_t* frame)
{
    frame->gps_state = GPS_STATE_NONE;
    if (m_track.empty()) {
        frame->gps_state = GPS_STATE_INVALID;
        return;
    }
    if (m_cursor >= m_track.size()) m_cursor = m_track.size() - 1;
    const _GpsValEntry& e = m_track[m_cursor];
    // Also keeps n - e.index below from wrapping.
    if (n < e.index) return;
    if (e.valid) {
        frame->gps_state = GPS_STATE_VALID;
        frame->lat = e.lat;
        frame->lng = e.lng;
        frame->speed = e.speed;
        frame->heading = e.heading;
    } else {
        frame->gps_state = GPS_STATE_INVALID;
    }
    // A fix before the last marks one frame and is then left behind. The last one stays: at index
    // 300 it holds up to frame 360.
    if (m_cursor + 1 < m_track.size())
        ++m_cursor;
    else if (n - e.index > kStaleFrames)
        frame->gps_state = GPS_STATE_INVALID;
}

void GpsTrackCursor::Reposition(uint32_t p)
{
    if (m_track.empty()) return;
    m_cursor = 0;
    while (m_track[m_cursor].index < p && m_cursor + 1 < m_track.size()) ++m_cursor;
}
