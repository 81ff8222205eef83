// The map window's logic: bound values, status words, position updates and
// the group's GPS track.
#include "ui/logic/GoogleMapModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ui/logic/GpsTrackReader.h"
#include "ui/logic/MapJson.h"
#include "ui/logic/MapRecords.h"

namespace {

// Turns the fix of the playing frame and the fixes of the current recording group into the values
// and the JSON text the map page takes. JS2C_GetGPSData has to run first for a group: it stores
// the group's first record index and file count, and the frame numbers in UpdatePosition and the
// file position in StateJson rest on those two fields. The track passes from the reader through
// MakeRawSegment into raw segments, then through FilterTrack, and leaves as one flat array of
// doubles. Until a group is known, map_jpg_num stays 0.
bool FiniteFix(const _GpsValEntry& e)
{
    return std::isfinite(e.lat) && std::isfinite(e.lng) && std::isfinite(e.speed) && std::isfinite(e.heading);
}

// Latitude in [-90, 90] and longitude in [-180, 180]; NaN is in neither.
bool InRange(const _GpsValEntry& e) { return e.lat >= -90 && e.lat <= 90 && e.lng >= -180 && e.lng <= 180; }

// A missing neighbour never disagrees, so a point at either end of the track cannot be removed as
// a jump. Both limits are exact: neighbours 299 frames apart are compared and 300 are not, and a
// difference of exactly kJumpDegrees still agrees.
bool Disagrees(const _GpsValEntry* n, const _GpsValEntry& p)
{
    if (!n) return false;
    // Signed 64-bit arithmetic, because the previous point normally has the lower index: 100
    // against 130 gives -30, where an unsigned difference would wrap to a huge distance.
    const int64_t frames = static_cast<int64_t>(n->index) - static_cast<int64_t>(p.index);
    if (std::llabs(frames) >= GoogleMapModel::kNeighbourFrames) return false;
    return std::fabs(n->lat - p.lat) > GoogleMapModel::kJumpDegrees ||
           std::fabs(n->lng - p.lng) > GoogleMapModel::kJumpDegrees;
}

void AppendKey(std::string* out, const char* key)
{
    MapJson::AppendString(out, key);
    out->push_back(':');
}

// Leaves a comma behind the value, so another member must follow; the last member of an object is
// written with AppendKey and AppendNumber instead.
void AppendField(std::string* out, const char* key, int64_t value)
{
    AppendKey(out, key);
    MapJson::AppendNumber(out, value);
    out->push_back(',');
}

void AppendField(std::string* out, const char* key, double value)
{
    AppendKey(out, key);
    MapJson::AppendNumber(out, value);
    out->push_back(',');
}

}  // namespace

// Either pointer may be null: without records no group is found, and without a reader the group's
// track has no points.
GoogleMapModel::GoogleMapModel(int mapKind, MapRecords* records, GpsTrackReader* reader, int showInfo, int language)
    : m_mapKind(mapKind), m_records(records), m_reader(reader)
{
    m_values.map_showInfo = showInfo;
    m_values.m_language = language;
    if (mapKind == 0) {
        m_values.start_lat = 25.051871;
        m_values.start_lng = 121.528403;
    } else {
        m_values.start_lat = 22.541327324575;
        m_values.start_lng = 113.93383441936;
    }
}

// Also marks the position as valid, but leaves map_jpg_num and map_status as they were.
void GoogleMapModel::ZeroPosition()
{
    m_values.map_x = 0;
    m_values.map_y = 0;
    m_values.map_speed = 0;
    m_values.map_direction = 0;
    m_values.map_valid = 1;
}

void GoogleMapModel::SetStatusReady()
{
    ZeroPosition();
    m_values.map_status = "ready";
}

void GoogleMapModel::SetStatusPause() { m_values.map_status = "pause"; }
void GoogleMapModel::SetStatusStop() { m_values.map_status = "stop"; }
// The word lasts until the next UpdatePosition, which answers it with a zeroed position and
// "ready".
void GoogleMapModel::SetStatusMark() { m_values.map_status = "setmark"; }

int64_t GoogleMapModel::GroupFramesBefore(int n) const
{
    if (m_groupFirst < 0 || !m_records) return 0;
    // A playing file at position 0 asks for -1 files, which becomes 0. The second limit covers a
    // record list that has become shorter since the group was stored: first record 4, three files
    // and 6 records left allow only 2 files.
    n = std::clamp(n, 0, m_groupFiles);
    n = std::min(n, std::max(0, m_records->RecordCount() - m_groupFirst));
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += m_records->RecordFrames(m_groupFirst + i);
    return sum;
}

// An invalid fix clears map_valid only; coordinates, speed and frame number keep the values of the
// last valid fix.
void GoogleMapModel::UpdatePosition(const _GpsValEntry& fix, int showInfo)
{
    m_values.map_showInfo = showInfo;
    const bool valid = fix.valid != 0 && FiniteFix(fix);
    m_values.map_valid = valid ? 1 : 0;
    if (valid) {
        m_values.map_x = fix.lng;
        m_values.map_y = fix.lat;
        m_values.map_speed = fix.speed;
        m_values.map_direction = fix.heading;
        const int current = m_records ? m_records->CurrentFileNumber() : -1;
        if (m_groupFirst >= 0 && current >= 0) {
            const int m = current - m_groupFirst;
            // The file number counts from 1 and m_groupFirst from 0, so the group's first file
            // gives 1 and m - 1 files lie before it. With first record 4 and file number 6, m is
            // 2; if the file before has 1800 frames, a fix with index 100 gives frame 1900.
            m_values.m_recMidindx = m;
            m_values.map_jpg_num = GroupFramesBefore(m - 1) + (fix.index & 0xFFFFu);
        } else {
            m_values.map_jpg_num = 0;
        }
    }
    // A pending mark wins over the fix just stored: position, speed and heading go back to 0 and
    // map_valid to 1, even after an invalid fix, while m_recMidindx and map_jpg_num remain. The
    // update after that sets "running", as it does after a pause or stop.
    if (m_values.map_status == "setmark") {
        ZeroPosition();
        m_values.map_status = "ready";
    } else {
        m_values.map_status = "running";
    }
}

GpsTrackSegment GoogleMapModel::MakeRawSegment(const std::vector<_GpsValEntry>& fixes, uint16_t fileIndex,
                                               uint32_t frameCount)
{
    GpsTrackSegment seg;
    // The early return leaves frameCount at 0, and FilterTrack relies on that to add nothing to
    // the offset for this file.
    if (fixes.empty() || !InRange(fixes.front())) return seg;
    seg.fileIndex = fileIndex;
    seg.frameCount = frameCount;
    seg.points.reserve(fixes.size());
    seg.points.push_back(fixes.front());
    for (size_t i = 1; i < fixes.size(); ++i)
        if (std::isfinite(fixes[i].lat) && std::isfinite(fixes[i].lng) && InRange(fixes[i]))
            seg.points.push_back(fixes[i]);
    return seg;
}

const _GpsValEntry* GoogleMapModel::PrevTrackPoint(const GpsTrack& track, size_t s, size_t j)
{
    if (s >= track.filtered.size()) return nullptr;
    if (j > 0 && j - 1 < track.filtered[s].points.size()) return &track.filtered[s].points[j - 1];
    // Counts down with an unsigned index: the test comes before the decrement, so the loop visits
    // s - 1 to 0 and ends without wrapping.
    for (size_t k = s; k-- > 0;)
        if (!track.filtered[k].points.empty()) return &track.filtered[k].points.back();
    return nullptr;
}

const _GpsValEntry* GoogleMapModel::NextTrackPoint(const GpsTrack& track, size_t s, size_t j)
{
    if (s >= track.filtered.size()) return nullptr;
    if (j + 1 < track.filtered[s].points.size()) return &track.filtered[s].points[j + 1];
    for (size_t k = s + 1; k < track.filtered.size(); ++k)
        if (!track.filtered[k].points.empty()) return &track.filtered[k].points.front();
    return nullptr;
}

size_t GoogleMapModel::CountPointsBefore(const GpsTrack& track, size_t n)
{
    n = std::min(n, track.filtered.size());
    size_t total = 0;
    for (size_t k = 0; k < n; ++k) total += track.filtered[k].points.size();
    return total;
}

// Both passes work on the filtered copies; raw stays as read. Renumbering has to be finished for
// the whole group first, since the second pass compares frame distances across file borders.
void GoogleMapModel::FilterTrack(GpsTrack* track)
{
    // Renumbering: each file's frames follow those of the files before it;
    // a file without usable fixes stores frame count 0 and adds nothing.
    track->filtered.assign(track->raw.size(), GpsTrackSegment{});
    // With files of 1800 and 900 frames in front, index 5 of the third file becomes 2705. The sum
    // is kept in 64 bits so that it can be capped at the 32-bit maximum instead of wrapping.
    uint64_t offset = 0;
    for (size_t s = 0; s < track->raw.size(); ++s) {
        GpsTrackSegment& f = track->filtered[s];
        f = track->raw[s];
        for (_GpsValEntry& p : f.points)
            p.index = static_cast<uint32_t>(std::min<uint64_t>(p.index + offset, std::numeric_limits<uint32_t>::max()));
        offset += f.frameCount;
    }
    // Jump removal, in place: the kept points are compacted to the front, so
    // the previous point is always the last one kept and the next one the
    // first not yet examined, as if each removal closed the gap at once.
    for (size_t s = 0; s < track->filtered.size(); ++s) {
        std::vector<_GpsValEntry>& pts = track->filtered[s].points;
        size_t keep = 0;
        for (size_t r = 0; r < pts.size(); ++r) {
            const _GpsValEntry p = pts[r];
            bool remove = false;
            // The first point of the first segment is kept untested, even when it is void.
            if (s != 0 || r != 0) {
                const _GpsValEntry* prev = keep > 0 ? &pts[keep - 1] : PrevTrackPoint(*track, s, 0);
                // Passing the last index of this segment makes NextTrackPoint go on to the
                // following segments, which are renumbered but not yet filtered.
                const _GpsValEntry* next = r + 1 < pts.size() ? &pts[r + 1] : NextTrackPoint(*track, s, pts.size() - 1);
                // Both neighbours must disagree. Latitudes 25.00, 25.05, 25.00 at frames 100, 130,
                // 160 lose the middle point; with 25.00, 25.05, 25.05 it agrees with the next one
                // and stays, so a lasting change of place is kept.
                remove = p.valid == 0 || (Disagrees(prev, p) && Disagrees(next, p));
            }
            if (!remove) pts[keep++] = p;
        }
        pts.resize(keep);
    }
}

std::vector<double> GoogleMapModel::JS2C_GetGPSData()
{
    std::vector<double> result;
    int first = -1;
    int count = 0;
    const int records = m_records ? m_records->RecordCount() : 0;
    const int group = m_records ? m_records->CurrentGroup() : 0;
    for (int i = 0; i < records; ++i) {
        if (m_records->RecordGroup(i) != group) continue;
        // Only the first index and the count are kept, and the files are later addressed as first
        // + i, so the records of a group must be adjacent in the list.
        if (first < 0) first = i;
        ++count;
    }
    m_groupFirst = first;
    m_groupFiles = count;
    // m_groupFirst is now -1, which makes later position updates report frame 0 rather than use an
    // earlier group.
    if (first < 0) {
        m_values.m_recMidindx = 0;
        m_values.map_jpg_num = 0;
        return result;
    }
    m_values.m_recMidindx = m_records->CurrentFileNumber() - first;

    GpsTrack track(static_cast<size_t>(count));
    std::vector<_GpsValEntry> fixes;
    for (int i = 0; i < count; ++i) {
        // The buffer is reused between files. A file for which the reader returns false keeps its
        // default segment, with no points and frame count 0.
        fixes.clear();
        if (m_reader && m_reader->ReadGpsTrack(&fixes, first + i, 1))
            track.raw[i] = MakeRawSegment(fixes, static_cast<uint16_t>(i), m_records->RecordFrames(first + i));
    }
    FilterTrack(&track);

    result.reserve(CountPointsBefore(track, track.segmentCount) * 3 + 1);
    for (const GpsTrackSegment& seg : track.filtered)
        for (const _GpsValEntry& p : seg.points) {
            result.push_back(p.lat);
            result.push_back(p.lng);
            result.push_back(static_cast<double>(p.index));
        }
    // The extra element makes the length one more than a multiple of three, which tells it from
    // the point data. If the third file is playing and the two before it kept 5 and 7 points, 12
    // is appended.
    if (m_values.m_recMidindx > 0)
        result.push_back(static_cast<double>(CountPointsBefore(track, static_cast<size_t>(m_values.m_recMidindx - 1))));
    m_values.map_jpg_num = GroupFramesBefore(m_values.m_recMidindx - 1);
    return result;
}

std::string GoogleMapModel::JS2C_GetJpgNum() const { return std::to_string(m_values.map_jpg_num); }

std::string GoogleMapModel::JS2C_GetrecMidindx()
{
    if (m_groupFirst >= 0 && m_records) m_values.m_recMidindx = m_records->CurrentFileNumber() - m_groupFirst;
    return std::to_string(m_values.m_recMidindx);
}

std::string GoogleMapModel::StateJson(const std::vector<double>* track)
{
    // Called before the values are written because it updates m_values.m_recMidindx; the number
    // inside "values" and the text after it then agree.
    const std::string recMidindx = JS2C_GetrecMidindx();
    const MapBoundValues& v = m_values;
    std::string out;
    out.reserve(512 + (track ? track->size() * 12 : 0));
    out += "{\"values\":{";
    // The braces widen the int to int64_t; a plain int would be ambiguous between the int64_t and
    // double overloads.
    AppendField(&out, "map_valid", int64_t{v.map_valid});
    AppendField(&out, "map_x", v.map_x);
    AppendField(&out, "map_y", v.map_y);
    AppendField(&out, "map_direction", v.map_direction);
    AppendField(&out, "map_jpg_num", v.map_jpg_num);
    AppendKey(&out, "map_status");
    MapJson::AppendString(&out, v.map_status);
    out.push_back(',');
    AppendField(&out, "map_speed", v.map_speed);
    AppendField(&out, "map_showInfo", int64_t{v.map_showInfo});
    AppendField(&out, "m_language", int64_t{v.m_language});
    AppendField(&out, "m_map_number", int64_t{v.m_map_number});
    AppendField(&out, "start_lat", v.start_lat);
    AppendField(&out, "start_lng", v.start_lng);
    AppendField(&out, "flag_draw", int64_t{v.flag_draw});
    AppendKey(&out, "m_recMidindx");
    MapJson::AppendNumber(&out, int64_t{v.m_recMidindx});
    out += "},";
    AppendKey(&out, "jpgNum");
    MapJson::AppendString(&out, JS2C_GetJpgNum());
    out.push_back(',');
    AppendKey(&out, "recMidindx");
    MapJson::AppendString(&out, recMidindx);
    if (track) {
        out.push_back(',');
        AppendKey(&out, "track");
        out.push_back('[');
        for (size_t i = 0; i < track->size(); ++i) {
            if (i) out.push_back(',');
            MapJson::AppendNumber(&out, (*track)[i]);
        }
        out.push_back(']');
    }
    out.push_back('}');
    return out;
}
