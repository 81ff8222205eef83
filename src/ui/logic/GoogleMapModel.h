// The map window's logic without a toolkit: the values bound to the page's
// hidden inputs, the status words, the position updates, and the assembly
// and filtering of the current group's GPS track that the page draws. It
// reads the main window's records through MapRecords and the fixes through
// a GpsTrackReader, both owned by the caller and outliving the model. The
// window (CGoogleMapDlg) pushes the snapshot that StateJson writes after
// each change. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/GpsValEntry.h"
#include "ui/logic/GpsTrack.h"
#include "ui/logic/MapBoundValues.h"

class GpsTrackReader;
class MapRecords;

class GoogleMapModel {
public:
    // Neighbours closer than this many frames are compared by the filter.
    static constexpr uint32_t kNeighbourFrames = 300;
    // A neighbour further away than this in latitude or longitude disagrees.
    static constexpr double kJumpDegrees = 0.02;

    // mapKind 0: the first map service's page, anything else the second.
    GoogleMapModel(int mapKind, MapRecords* records, GpsTrackReader* reader, int showInfo, int language);

    const MapBoundValues& Values() const { return m_values; }
    int MapKind() const { return m_mapKind; }
    int GroupFirstRecord() const { return m_groupFirst; }
    int GroupFileCount() const { return m_groupFiles; }

    // Status operations: each sets map_status; the caller pushes.
    void SetStatusReady();
    void SetStatusPause();
    void SetStatusStop();
    void SetStatusMark();

    // A position update with the fix of the frame being played (the page
    // check is the window's). A fix whose values are not all finite counts
    // as invalid.
    void UpdatePosition(const _GpsValEntry& fix, int showInfo);

    // The track of the current group as the page receives it: latitude,
    // longitude and renumbered frame index of each filtered point, then,
    // when m_recMidindx is above 0, the index of the playing file's first
    // point. Sets the group's first record index, its file count,
    // m_recMidindx and map_jpg_num.
    std::vector<double> JS2C_GetGPSData();
    std::string JS2C_GetJpgNum() const;
    // Sets m_recMidindx to the current file's place in the group first.
    std::string JS2C_GetrecMidindx();

    // The snapshot the page's bridge applies: the bound values, the two
    // texts the page asks for and, when given, the track. m_recMidindx is
    // brought up to date first (when the group is known).
    std::string StateJson(const std::vector<double>* track);

    // The track filter: renumbering of the frame indexes over the group,
    // then removal of jumps and void fixes.
    static void FilterTrack(GpsTrack* track);
    // The neighbours of point j of filtered segment s, across empty
    // segments; null when there is none.
    static const _GpsValEntry* PrevTrackPoint(const GpsTrack& track, size_t s, size_t j);
    static const _GpsValEntry* NextTrackPoint(const GpsTrack& track, size_t s, size_t j);
    // The number of filtered points in segments 0 to n - 1.
    static size_t CountPointsBefore(const GpsTrack& track, size_t n);

    // A raw segment from one file's fixes: empty unless the first fix lies in
    // range; later fixes out of range or not finite are dropped.
    static GpsTrackSegment MakeRawSegment(const std::vector<_GpsValEntry>& fixes, uint16_t fileIndex,
                                          uint32_t frameCount);

private:
    // Sum of the frame counts of the group's first n files, n clamped to
    // [0, file count] and to the records there are.
    int64_t GroupFramesBefore(int n) const;
    void ZeroPosition();

    int m_mapKind;
    MapRecords* m_records;
    GpsTrackReader* m_reader;
    MapBoundValues m_values;
    int m_groupFirst = -1;
    int m_groupFiles = 0;
};
