// The map window's logic without a page: the group's GPS track (renumbering,
// jump filter, trailing index), the position updates and status words, and
// the snapshot the page receives, against fake recording records and a fake
// GPS reader.
#include "ui/logic/GoogleMapModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "ui/logic/GpsTrackReader.h"
#include "ui/logic/MapRecords.h"

namespace {

struct Record {
    int group;
    uint32_t frames;
};

class FakeRecords : public MapRecords {
public:
    std::vector<Record> records;
    int group = 0;
    int current = 1;
    int RecordCount() const override { return static_cast<int>(records.size()); }
    int RecordGroup(int i) const override { return records.at(i).group; }
    uint32_t RecordFrames(int i) const override { return records.at(i).frames; }
    int CurrentGroup() const override { return group; }
    int CurrentFileNumber() const override { return current; }
};

class FakeReader : public GpsTrackReader {
public:
    std::map<int, std::vector<_GpsValEntry>> files;  // list index -> fixes
    std::vector<int> asked;
    bool ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int count) override
    {
        EXPECT_EQ(count, 1);
        asked.push_back(first);
        auto it = files.find(first);
        *out = it == files.end() ? std::vector<_GpsValEntry>{} : it->second;
        return !out->empty();
    }
};

_GpsValEntry Fix(uint32_t index, double lat, double lng = 120.0, uint8_t valid = 1)
{
    _GpsValEntry e;
    e.index = index;
    e.valid = valid;
    e.lat = lat;
    e.lng = lng;
    e.speed = 40;
    e.heading = 90;
    return e;
}

struct Rig {
    FakeRecords rec;
    FakeReader gps;
    GoogleMapModel model{0, &rec, &gps, 0, 1033};
};

// The track array as (lat, idx) pairs of its points, and the trailing count.
struct Flat {
    std::vector<std::pair<double, uint32_t>> points;
    long trailing = -1;
};

Flat Split(const std::vector<double>& a, bool hasTrailing)
{
    Flat f;
    const size_t n = hasTrailing ? a.size() - 1 : a.size();
    EXPECT_EQ(n % 3, 0u);
    for (size_t i = 0; i + 2 < n; i += 3) f.points.emplace_back(a[i], static_cast<uint32_t>(a[i + 2]));
    if (hasTrailing) f.trailing = static_cast<long>(a.back());
    return f;
}

std::vector<uint32_t> Indexes(const GpsTrackSegment& s)
{
    std::vector<uint32_t> out;
    for (const auto& p : s.points) out.push_back(p.index);
    return out;
}

}  // namespace

// Renumbering: each file's frame indexes follow the frame counts of the files
// before it that have usable fixes; a file without any (no fixes, or a first
// fix out of range) adds nothing.
TEST(GoogleMapModelTest, RenumberingSkipsFilesWithoutUsableFixes)
{
    struct Case {
        const char* name;
        std::vector<_GpsValEntry> second;  // the middle file's fixes
    };
    const Case cases[] = {
        {"no fixes", {}},
        {"first fix north of 90", {Fix(0, 91.0), Fix(5, 25.0)}},
        {"first fix west of -180", {Fix(0, 25.0, -180.5)}},
        {"first fix NaN", {Fix(0, std::nan(""))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.rec.records = {{0, 100}, {0, 200}, {0, 300}};
        r.rec.current = 1;
        r.gps.files[0] = {Fix(0, 25.0), Fix(10, 25.0)};
        if (!c.second.empty()) r.gps.files[1] = c.second;
        r.gps.files[2] = {Fix(5, 25.0), Fix(9, 25.0)};
        const auto a = r.model.JS2C_GetGPSData();
        EXPECT_EQ(r.gps.asked, (std::vector<int>{0, 1, 2}));
        const Flat f = Split(a, true);
        ASSERT_EQ(f.points.size(), 4u);
        EXPECT_EQ(f.points[2].second, 105u);
        EXPECT_EQ(f.points[3].second, 109u);
        EXPECT_EQ(f.trailing, 0);
    }
}

// The jump filter, one table of point rows: a point off both neighbours by
// more than 0.02 degrees within 299 frames goes, a neighbour 300 frames away
// keeps it, a void fix goes except the very first point, the point that moves
// into a removed one's place is examined next against the last point kept,
// and neighbours are found across empty segments.
TEST(GoogleMapModelTest, JumpFilter)
{
    struct Case {
        const char* name;
        std::vector<std::vector<_GpsValEntry>> segments;  // raw, frame counts 1000 each
        std::vector<std::vector<uint32_t>> kept;          // renumbered indexes left per segment
    };
    const Case cases[] = {
        {"latitude jump within 299 frames", {{Fix(0, 25.0), Fix(100, 25.03), Fix(399, 25.0)}}, {{0, 399}}},
        {"longitude jump", {{Fix(0, 25.0, 120.0), Fix(100, 25.0, 120.03), Fix(200, 25.0, 120.0)}}, {{0, 200}}},
        {"next neighbour 300 frames away", {{Fix(0, 25.0), Fix(100, 25.03), Fix(400, 25.0)}}, {{0, 100, 400}}},
        {"previous neighbour 300 frames away", {{Fix(0, 25.0), Fix(300, 25.03), Fix(310, 25.0)}}, {{0, 300, 310}}},
        {"0.02 exactly is no jump", {{Fix(0, 25.0), Fix(100, 25.02), Fix(200, 25.0)}}, {{0, 100, 200}}},
        {"off one neighbour only", {{Fix(0, 25.0), Fix(100, 25.03), Fix(200, 25.03)}}, {{0, 100, 200}}},
        {"last point has one neighbour", {{Fix(0, 25.0), Fix(100, 25.03)}}, {{0, 100}}},
        {"void fix removed", {{Fix(0, 25.0), Fix(100, 25.0, 120.0, 0), Fix(200, 25.0)}}, {{0, 200}}},
        {"void first point kept", {{Fix(0, 25.0, 120.0, 0), Fix(100, 25.0)}}, {{0, 100}}},
        {"void first point of a later file removed",
         {{Fix(0, 25.0)}, {Fix(0, 25.0, 120.0, 0), Fix(5, 25.0)}},
         {{0}, {1005}}},
        // The void point goes; the one after it is then off both the first
        // point and the last, and goes; the last one agrees with the first.
        {"moved point examined next",
         {{Fix(0, 25.0), Fix(10, 25.05, 120.0, 0), Fix(20, 25.05), Fix(30, 25.0)}},
         {{0, 30}}},
        {"neighbours across an empty file",
         {{Fix(0, 25.0), Fix(990, 25.0)}, {}, {Fix(0, 25.05), Fix(5, 25.0)}},
         // file 2 starts at 1000 (the empty file adds 0): 1000 is 10 frames
         // from 990 and 5 from 1005, off both
         {{0, 990}, {}, {1005}}},
        {"first point of the first file never examined", {{Fix(0, 30.0), Fix(10, 25.0), Fix(20, 25.0)}}, {{0, 10, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpsTrack t(c.segments.size());
        for (size_t s = 0; s < c.segments.size(); ++s)
            t.raw[s] = GoogleMapModel::MakeRawSegment(c.segments[s], static_cast<uint16_t>(s), 1000);
        GoogleMapModel::FilterTrack(&t);
        ASSERT_EQ(t.filtered.size(), c.kept.size());
        for (size_t s = 0; s < c.kept.size(); ++s) {
            EXPECT_EQ(Indexes(t.filtered[s]), c.kept[s]) << "segment " << s;
            EXPECT_EQ(t.filtered[s].fileIndex, t.raw[s].fileIndex);
        }
    }
}

// Neighbour look-ups skip empty segments in both directions and answer none
// at the ends; the count before a segment is clamped to the track.
TEST(GoogleMapModelTest, NeighboursAndCountsAcrossSegments)
{
    GpsTrack t(4);
    t.filtered[0].points = {Fix(1, 25.0), Fix(2, 25.0)};
    t.filtered[2].points = {Fix(3, 25.0)};
    EXPECT_EQ(GoogleMapModel::PrevTrackPoint(t, 0, 0), nullptr);
    EXPECT_EQ(GoogleMapModel::PrevTrackPoint(t, 0, 1)->index, 1u);
    EXPECT_EQ(GoogleMapModel::PrevTrackPoint(t, 2, 0)->index, 2u);
    EXPECT_EQ(GoogleMapModel::NextTrackPoint(t, 0, 1)->index, 3u);
    EXPECT_EQ(GoogleMapModel::NextTrackPoint(t, 2, 0), nullptr);
    EXPECT_EQ(GoogleMapModel::CountPointsBefore(t, 0), 0u);
    EXPECT_EQ(GoogleMapModel::CountPointsBefore(t, 2), 2u);
    EXPECT_EQ(GoogleMapModel::CountPointsBefore(t, 3), 3u);
    EXPECT_EQ(GoogleMapModel::CountPointsBefore(t, 99), 3u);
}

// The trailing index and map_jpg_num by the playing file's place in its
// group: none before the group is known, 0 for its first file, the points
// of segments 0-1 at place 3; a group that is not the first in the records.
TEST(GoogleMapModelTest, TrailingIndexAndFrameNumberByPlayingFile)
{
    Rig r;
    // group 0: one file; group 1: records 1..3
    r.rec.records = {{0, 50}, {1, 100}, {1, 200}, {1, 300}};
    r.rec.group = 1;
    r.gps.files[1] = {Fix(0, 25.0), Fix(1, 25.0)};
    r.gps.files[2] = {Fix(0, 25.0), Fix(1, 25.0), Fix(2, 25.0)};
    r.gps.files[3] = {Fix(7, 25.0)};

    r.rec.current = 2;  // record 1: the group's first file
    auto a = r.model.JS2C_GetGPSData();
    EXPECT_EQ(r.model.GroupFirstRecord(), 1);
    EXPECT_EQ(r.model.GroupFileCount(), 3);
    EXPECT_EQ(r.model.Values().m_recMidindx, 1);
    EXPECT_EQ(a.size(), 6u * 3 + 1);
    EXPECT_EQ(a.back(), 0);
    EXPECT_EQ(r.model.Values().map_jpg_num, 0);

    r.rec.current = 4;  // record 3: third file
    a = r.model.JS2C_GetGPSData();
    EXPECT_EQ(r.model.Values().m_recMidindx, 3);
    EXPECT_EQ(a.back(), 5);
    EXPECT_EQ(a[a.size() - 2], 307);  // 100 + 200 + 7
    EXPECT_EQ(r.model.Values().map_jpg_num, 300);

    // The fix's frame index counts with its low 16 bits.
    r.model.UpdatePosition(Fix(0x10005, 25.0), 1);
    EXPECT_EQ(r.model.Values().map_jpg_num, 305);
    EXPECT_EQ(r.model.JS2C_GetJpgNum(), "305");

    // Place 0 (a current file before the group): no trailing count.
    r.rec.current = 1;
    a = r.model.JS2C_GetGPSData();
    EXPECT_EQ(a.size(), 6u * 3);
    EXPECT_EQ(r.model.JS2C_GetrecMidindx(), "0");

    // No record in the current group: an empty track.
    r.rec.group = 7;
    EXPECT_TRUE(r.model.JS2C_GetGPSData().empty());
    EXPECT_EQ(r.model.GroupFirstRecord(), -1);
}

// A group of 256 files keeps all of its segments; a current file beyond the
// group sums no more frame counts than the group has, in the track and in
// the position updates.
TEST(GoogleMapModelTest, LargeGroupAndCurrentFileOutsideTheGroup)
{
    {
        Rig r;
        for (int i = 0; i < 256; ++i) {
            r.rec.records.push_back({0, 10});
            r.gps.files[i] = {Fix(0, 25.0 + i * 1e-4)};
        }
        r.rec.current = 256;
        const auto a = r.model.JS2C_GetGPSData();
        EXPECT_EQ(r.model.GroupFileCount(), 256);
        ASSERT_EQ(a.size(), 256u * 3 + 1);
        EXPECT_EQ(a[255 * 3 + 2], 2550);
        EXPECT_EQ(a.back(), 255);
        EXPECT_EQ(r.model.Values().map_jpg_num, 2550);
    }
    {
        Rig r;
        r.rec.records = {{0, 100}, {0, 200}, {1, 1000}, {1, 2000}};
        r.gps.files[0] = {Fix(0, 25.0)};
        r.gps.files[1] = {Fix(0, 25.0)};
        r.rec.current = 4;  // record 3, in group 1
        const auto a = r.model.JS2C_GetGPSData();
        EXPECT_EQ(r.model.Values().m_recMidindx, 4);
        EXPECT_EQ(a.back(), 2);
        EXPECT_EQ(r.model.Values().map_jpg_num, 300);
        r.model.UpdatePosition(Fix(7, 25.0), 0);
        EXPECT_EQ(r.model.Values().map_jpg_num, 307);
        r.rec.current = -5;  // before every record: nothing summed
        r.model.UpdatePosition(Fix(7, 25.0), 0);
        EXPECT_EQ(r.model.Values().map_jpg_num, 0);
    }
}

// Later fixes that are not finite or out of range never reach the page; a
// fix whose values are not all finite counts as invalid and leaves the
// position as it was.
TEST(GoogleMapModelTest, NonFiniteAndOutOfRangeFixes)
{
    const double inf = std::numeric_limits<double>::infinity();
    Rig r;
    r.rec.records = {{0, 100}};
    r.gps.files[0] = {Fix(0, 25.0),  Fix(1, std::nan("")), Fix(2, inf),     Fix(3, 25.0, -inf),
                      Fix(4, -90.5), Fix(5, 25.0, 180.5),  Fix(400, -90.0), Fix(800, 25.0, 180.0)};
    const auto a = r.model.JS2C_GetGPSData();
    const Flat f = Split(a, true);
    std::vector<uint32_t> idx;
    for (const auto& p : f.points) idx.push_back(p.second);
    // The range edges stay (300 frames and more apart, so no jumps).
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 400, 800}));
    for (double v : a) EXPECT_TRUE(std::isfinite(v));

    r.model.UpdatePosition(Fix(1, 24.5, 121.5), 0);
    EXPECT_EQ(r.model.Values().map_x, 121.5);
    _GpsValEntry bad = Fix(2, 30.0, 100.0);
    for (double* v : {&bad.lat, &bad.lng, &bad.speed, &bad.heading}) {
        const double keep = *v;
        *v = std::nan("");
        r.model.UpdatePosition(bad, 0);
        EXPECT_EQ(r.model.Values().map_valid, 0);
        EXPECT_EQ(r.model.Values().map_x, 121.5);
        EXPECT_EQ(r.model.Values().map_y, 24.5);
        *v = keep;
    }
}

// Status words: "setmark" turns the next update into a reset (position 0,
// valid, "ready"); the update after it runs; ready clears the position.
TEST(GoogleMapModelTest, StatusWordsAndUpdates)
{
    Rig r;
    EXPECT_EQ(r.model.Values().map_status, "init");
    r.model.UpdatePosition(Fix(3, 24.5, 121.5), 1);
    EXPECT_EQ(r.model.Values().map_status, "running");
    EXPECT_EQ(r.model.Values().map_showInfo, 1);
    EXPECT_EQ(r.model.Values().map_jpg_num, 0);  // group not known yet
    r.model.SetStatusMark();
    EXPECT_EQ(r.model.Values().map_status, "setmark");
    r.model.UpdatePosition(Fix(4, 24.6, 121.6), 1);
    EXPECT_EQ(r.model.Values().map_status, "ready");
    EXPECT_EQ(r.model.Values().map_x, 0);
    EXPECT_EQ(r.model.Values().map_y, 0);
    EXPECT_EQ(r.model.Values().map_speed, 0);
    EXPECT_EQ(r.model.Values().map_direction, 0);
    EXPECT_EQ(r.model.Values().map_valid, 1);
    r.model.UpdatePosition(Fix(5, 24.7, 121.7), 1);
    EXPECT_EQ(r.model.Values().map_status, "running");
    EXPECT_EQ(r.model.Values().map_y, 24.7);
    r.model.UpdatePosition(Fix(6, 0, 0, 0), 1);
    EXPECT_EQ(r.model.Values().map_valid, 0);
    EXPECT_EQ(r.model.Values().map_y, 24.7);
    r.model.SetStatusPause();
    EXPECT_EQ(r.model.Values().map_status, "pause");
    r.model.SetStatusStop();
    EXPECT_EQ(r.model.Values().map_status, "stop");
    r.model.SetStatusReady();
    EXPECT_EQ(r.model.Values().map_status, "ready");
    EXPECT_EQ(r.model.Values().map_y, 0);
    EXPECT_EQ(r.model.Values().map_valid, 1);
}

// The snapshot is JSON with the bound values under their input ids, the two
// texts and the track; start points by map kind.
TEST(GoogleMapModelTest, SnapshotJson)
{
    FakeRecords rec;
    FakeReader gps;
    rec.records = {{0, 100}, {0, 100}};
    rec.current = 2;
    gps.files[0] = {Fix(0, 25.051871, 121.528403)};
    GoogleMapModel model(0, &rec, &gps, 1, 1031);
    model.UpdatePosition(Fix(9, 25.051871, 121.528403), 1);
    const auto track = model.JS2C_GetGPSData();
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(model.StateJson(&track))).object();
    const QJsonObject v = o.value("values").toObject();
    EXPECT_EQ(v.value("map_x").toDouble(), 121.528403);
    EXPECT_EQ(v.value("map_status").toString(), "running");
    EXPECT_EQ(v.value("m_language").toInt(), 1031);
    EXPECT_EQ(v.value("map_showInfo").toInt(), 1);
    EXPECT_EQ(v.value("start_lat").toDouble(), 25.051871);
    EXPECT_EQ(v.value("start_lng").toDouble(), 121.528403);
    EXPECT_EQ(v.value("flag_draw").toInt(), 1);
    EXPECT_EQ(v.value("m_map_number").toInt(), 0);
    EXPECT_EQ(v.value("m_recMidindx").toInt(), 2);
    EXPECT_EQ(o.value("jpgNum").toString(), "100");
    EXPECT_EQ(o.value("recMidindx").toString(), "2");
    EXPECT_EQ(o.value("track").toArray(), (QJsonArray{25.051871, 121.528403, 0, 1}));
    EXPECT_FALSE(
        QJsonDocument::fromJson(QByteArray::fromStdString(model.StateJson(nullptr))).object().contains("track"));

    GoogleMapModel second(1, &rec, &gps, 0, 1033);
    EXPECT_EQ(second.Values().start_lat, 22.541327324575);
    EXPECT_EQ(second.Values().start_lng, 113.93383441936);
    EXPECT_EQ(second.Values().map_status, "init");
    EXPECT_EQ(second.Values().map_valid, 1);
}
