// The side data of the recording that plays: GPS records into fixes, the
// GPS state of each presented frame, the cursor after a seek, and the
// scaled G-sensor samples with their messages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/EngineMessages.h"
#include "engine/GSensorTrack.h"
#include "engine/GpsRecordDecoder.h"
#include "engine/GpsTrackCursor.h"
#include "fixtures/PlayerRig.h"
#include "app/samplecard/RecordingFileBuilder.h"
#include "fixtures/SavedRecordingBuilder.h"

namespace {

using B = RecordingFileBuilder;

class Environment : public ::testing::Environment {
public:
    void SetUp() override { PlayerRig::SetUpProcess(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

std::array<uint8_t, GpsRecord::kFileSize> Bytes(const GpsRecord& r)
{
    std::array<uint8_t, GpsRecord::kFileSize> b{};
    r.ToBytes(b.data());
    return b;
}

TEST(PlaybackSideDataTest, NmeaAndKnots)
{
    struct Case {
        uint32_t i, f, c;
        char letter;
        double degrees;
    } cases[] = {
        {2233, 5000, 4, 'N', 22.5583333333},
        {2233, 5000, 4, 'S', -22.5583333333},
        {11402, 1234, 4, 'E', 114.03539},
        {11402, 1234, 4, 'W', -114.03539},
        {11402, 1234, 4, 0, -114.03539},  // any other letter is negative
        {4000, 0, 0, 'N', 40.0},
        // Digit counts past what a 32-bit power holds stay exact and finite.
        {2233, 5, 12, 'N', 22.0 + (33.0 + 5e-12) / 60.0},
        {2233, 65535, 255, 'N', 22.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.i << " " << c.f << " " << c.c << " " << c.letter);
        const double d = NmeaToDegrees(c.i, c.f, c.c, c.letter);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_NEAR(d, c.degrees, 1e-9);
    }
    EXPECT_NEAR(KnotsToKmh(10, 5, 1), 19.446, 1e-12);
    EXPECT_NEAR(KnotsToKmh(0, 0, 0), 0.0, 1e-12);
    EXPECT_NEAR(KnotsToKmh(1, 1, 40), 1.852, 1e-12);
}

// One working entry: each record updates it by its status letter and the
// entry is appended after every record.
TEST(PlaybackSideDataTest, GpsRecordsByStatusLetter)
{
    const std::vector<GpsRecord> records = {
        B::Fix(2, 'X', 1, 1, 1, 'N', 1, 1, 1, 'E', 1, 1, 1, 1),                  // nothing yet: zeros
        B::Fix(3, 'A', 2233, 5000, 4, 'N', 11402, 1234, 4, 'E', 10, 5, 1, 90),   // knots
        B::Fix(7, 'V', 9999, 0, 0, 'S', 9999, 0, 0, 'W', 99, 0, 0, 0),           // keeps the values
        B::Fix(8, 'C', 2233, 5000, 4, 'S', 11402, 1234, 4, 'W', 10, 5, 1, 270),  // km/h as they stand
        B::Fix(9, 'B', 22, 5, 1, 'S', 114, 25, 2, 'W', 10, 5, 1, 15),            // degrees, no hemisphere
        B::Fix(10, 'Q', 0, 0, 0, 'N', 0, 0, 0, 'E', 0, 0, 0, 0),                 // repeats the last entry
    };
    struct Expected {
        uint32_t index;
        uint8_t valid;
        double lat, lng, speed, heading;
    } expected[] = {
        {0, 0, 0, 0, 0, 0},
        {3, 1, 22.5583333333, 114.03539, 19.446, 90},
        {7, 0, 22.5583333333, 114.03539, 19.446, 90},
        {8, 1, -22.5583333333, -114.03539, 10.5, 270},
        {9, 1, 22.5, 114.25, 10.5, 15},
        {9, 1, 22.5, 114.25, 10.5, 15},
    };
    std::vector<uint8_t> data;
    for (const auto& r : records) {
        const auto b = Bytes(r);
        data.insert(data.end(), b.begin(), b.end());
    }
    data.resize(data.size() + 31);  // a partial record is not read
    GpsRecordDecoder decoder;
    std::vector<_GpsValEntry> out;
    decoder.DecodeAll(data.data(), uint32_t(data.size()), &out);
    ASSERT_EQ(out.size(), records.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].index, expected[i].index);
        EXPECT_EQ(out[i].valid, expected[i].valid);
        EXPECT_NEAR(out[i].lat, expected[i].lat, 1e-9);
        EXPECT_NEAR(out[i].lng, expected[i].lng, 1e-9);
        EXPECT_NEAR(out[i].speed, expected[i].speed, 1e-9);
        EXPECT_EQ(out[i].heading, expected[i].heading);
    }
}

std::vector<_GpsValEntry> Track(std::initializer_list<std::pair<uint32_t, uint8_t>> fixes)
{
    std::vector<_GpsValEntry> t;
    for (const auto& [index, valid] : fixes) t.push_back({index, valid, double(index), -double(index), 1, 2});
    return t;
}

// GPS states of frames 0 .. 100 with fixes at frames 0 and 30: the fix
// frames are valid, frames between them unchanged, and after the last fix
// frames stay valid for 60 frames, then turn stale.
TEST(PlaybackSideDataTest, GpsStateOfEachFrame)
{
    GpsTrackCursor cursor;
    cursor.SetTrack(Track({{0, 1}, {30, 1}}));
    _frame_t f;
    for (uint32_t n = 0; n <= 100; ++n) {
        SCOPED_TRACE(n);
        cursor.ApplyToFrame(n, &f);
        const uint32_t expected = n == 0 || (n >= 30 && n <= 90) ? GPS_STATE_VALID
                                  : n < 30                       ? GPS_STATE_NONE
                                                                 : GPS_STATE_INVALID;
        EXPECT_EQ(f.gps_state, expected);
        // The values of the last fix reached stay in the frame record.
        EXPECT_EQ(f.lat, n < 30 ? 0.0 : 30.0);
    }

    // No track: every frame is invalid.
    GpsTrackCursor empty;
    _frame_t g;
    empty.ApplyToFrame(0, &g);
    EXPECT_EQ(g.gps_state, GPS_STATE_INVALID);

    // A void fix after a valid one: state 2 and the values left as they were.
    GpsTrackCursor voided;
    voided.SetTrack(Track({{0, 1}, {5, 0}, {9, 1}}));
    _frame_t h;
    voided.ApplyToFrame(0, &h);
    voided.ApplyToFrame(5, &h);
    EXPECT_EQ(h.gps_state, GPS_STATE_INVALID);
    EXPECT_EQ(h.lat, 0.0);
    voided.ApplyToFrame(9, &h);
    EXPECT_EQ(h.gps_state, GPS_STATE_VALID);
    EXPECT_EQ(h.lat, 9.0);
}

// After a seek to p the next frame takes the first fix at or after p.
TEST(PlaybackSideDataTest, CursorAfterANewPosition)
{
    struct Case {
        uint32_t p;
        size_t cursor;
    } cases[] = {{0, 0}, {1, 1}, {10, 1}, {15, 2}, {20, 2}, {21, 2}, {1000, 2}};
    GpsTrackCursor cursor;
    cursor.SetTrack(Track({{0, 1}, {10, 1}, {20, 1}}));
    for (const Case& c : cases) {
        cursor.Reposition(c.p);
        EXPECT_EQ(cursor.Cursor(), c.cursor) << c.p;
    }
    GpsTrackCursor empty;
    empty.Reposition(5);
    EXPECT_EQ(empty.Cursor(), 0u);
}

TEST(PlaybackSideDataTest, GSensorScaling)
{
    struct Case {
        int16_t v;
        uint8_t c;
        int16_t expected;
    } cases[] = {
        {100, 0, 100},       {100, 20, 200},       {-100, 20, -200},   {100, 3, 114},  // 1.15 x 100 truncated
        {-100, 3, -114},     {600, 20, 1024},      {20000, 20, 1024},                  // no 16-bit wrap
        {-20000, 20, -1024}, {-32768, 255, -1024}, {32767, 255, 1024}, {1024, 0, 1024}, {-1025, 0, -1024},
    };
    for (const Case& c : cases) EXPECT_EQ(GSensorTrack::ScaleValue(c.v, c.c), c.expected) << c.v << " " << int(c.c);

    std::vector<uint8_t> data(2 * GSensorSample::kFileSize + 5);
    GSensorSample{7, 100, 100, 100}.ToBytes(data.data());
    GSensorSample{9, -1, 2000, -3}.ToBytes(data.data() + GSensorSample::kFileSize);
    GSensorHeader h;
    h.x = 20;
    h.y = 0;
    h.z = 3;
    const GSensorSampleArray s = GSensorTrack::Scale(data.data(), uint32_t(data.size()), h);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].frameIndex, 7);
    EXPECT_EQ(s[0].x, 200);
    EXPECT_EQ(s[0].y, 100);
    EXPECT_EQ(s[0].z, 114);
    EXPECT_EQ(s[1].frameIndex, 9);
    EXPECT_EQ(s[1].x, -2);
    EXPECT_EQ(s[1].y, 1024);
    EXPECT_EQ(s[1].z, -3);
}

std::string WriteFile(const std::string& name, const SavedRecordingSpec& spec)
{
    static const std::string dir = PlayerRig::Folder("sidedata");
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(SavedRecordingBuilder::Write(path, spec));
    return path;
}

// Through the player: GPS messages of the presented frames, and where the
// cursor stands after a seek.
TEST(PlaybackSideDataTest, GpsOfPresentedFramesAfterSeeks)
{
    // One frame per second, so that every frame is a seek point.
    SavedRecordingSpec spec;
    spec.fps = 1;
    spec.seconds = 10;
    spec.header = SavedRecordingBuilder::Header({17, 3, 5, 14, 30, 0}, 1);
    for (uint16_t n = 0; n < 10; n += 3)
        spec.gps.push_back(B::Fix(n, 'B', n, 0, 0, 'N', 100 + n, 0, 0, 'E', n, 0, 0, n));
    const std::string path = WriteFile("gps.avi", spec);
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(std::vector<std::string>{path}), 1);
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.GetGpsTrack().Track().size(), 4u);

    struct Case {
        int seek;
        bool sample;  // a WM_GPS_SAMPLE for the frame presented at seek
        double lat;
    } cases[] = {{4, false, 0}, {6, true, 6}, {2, false, 0}, {3, true, 3}, {9, true, 9}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seek);
        rig.log.Clear();
        ASSERT_EQ(p.Seek(c.seek), c.seek);
        const auto positions = rig.log.Of(WM_PLAY_POSITION);
        ASSERT_FALSE(positions.empty());
        EXPECT_EQ(positions[0].lParam, c.seek);
        const auto gps = rig.log.Of(WM_GPS_SAMPLE);
        ASSERT_EQ(gps.size(), c.sample ? 1u : 0u);
        if (c.sample) {
            EXPECT_EQ(gps[0].gps->valid, 1);
            EXPECT_EQ(gps[0].gps->index, uint32_t(c.seek));
            EXPECT_DOUBLE_EQ(gps[0].gps->lat, c.lat);
            EXPECT_DOUBLE_EQ(gps[0].gps->lng, 100 + c.lat);
        }
    }
    // A seek to the frame already presented reports nothing.
    rig.log.Clear();
    ASSERT_EQ(p.Seek(0), 0);
    EXPECT_EQ(rig.log.Of(WM_PLAY_POSITION).size(), 1u);  // the video output's report of the frame
    EXPECT_EQ(rig.log.Of(WM_PLAY_POSITION)[0].lParam, 0);
}

// A recording without GPS and G-sensor data: frames carry an invalid fix,
// the main window gets a header with byte count 0 and no samples.
TEST(PlaybackSideDataTest, RecordingWithoutSideData)
{
    SavedRecordingSpec spec;
    spec.header = SavedRecordingBuilder::Header({17, 3, 5, 14, 30, 0}, 1);
    const std::string path = WriteFile("plain.avi", spec);
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(std::vector<std::string>{path}), 1);
    ASSERT_EQ(p.PlayIndex(0), 0);
    const auto headers = rig.log.Of(WM_GSENSOR_HEADER);
    ASSERT_EQ(headers.size(), 1u);
    ASSERT_TRUE(headers[0].gsHeader.has_value());
    EXPECT_EQ(headers[0].gsHeader->size, 0u);
    EXPECT_EQ(rig.log.Count(WM_GSENSOR_DATA), 0u);
    const auto gps = rig.log.Of(WM_GPS_SAMPLE);
    ASSERT_EQ(gps.size(), 1u);
    EXPECT_EQ(gps[0].gps->valid, 0);
    EXPECT_TRUE(p.GetGSensorSamples().empty());
    // Closing a file without samples posts no header.
    rig.log.Clear();
    p.Close();
    EXPECT_EQ(rig.log.Count(WM_GSENSOR_HEADER), 0u);
}

// Each G-sensor message carries a copy of its own: the player's samples
// of the next file do not change what the window was given.
TEST(PlaybackSideDataTest, GSensorMessagesCarryCopies)
{
    SavedRecordingSpec a, b;
    a.header = SavedRecordingBuilder::Header({17, 3, 5, 14, 30, 0}, 1);
    b.header = SavedRecordingBuilder::Header({17, 3, 5, 14, 31, 0}, 1);
    a.gsensor = {{0, 10, 20, 30}, {4, 40, 50, 60}};
    a.calibration = {20, 20, 20};
    b.gsensor = {{1, -5, -5, -5}};
    const std::string pa = WriteFile("gs_a.avi", a);
    const std::string pb = WriteFile("gs_b.avi", b);
    PlayerRig rig;
    MediaPlayCtrl& p = *rig.player;
    ASSERT_EQ(p.LoadFileList(std::vector<std::string>{pa, pb}), 2);
    ASSERT_EQ(p.PlayIndex(0), 0);
    ASSERT_EQ(p.PlayIndex(1), 0);
    const auto headers = rig.log.Of(WM_GSENSOR_HEADER);
    const auto data = rig.log.Of(WM_GSENSOR_DATA);
    ASSERT_EQ(headers.size(), 3u);  // file a, a closed (count 0), file b
    EXPECT_EQ(headers[0].gsHeader->size, 16u);
    EXPECT_EQ(headers[0].gsHeader->x, 20);
    EXPECT_EQ(headers[1].gsHeader->size, 0u);
    EXPECT_EQ(headers[2].gsHeader->size, 8u);
    EXPECT_EQ(headers[2].gsHeader->x, 0);
    ASSERT_EQ(data.size(), 2u);
    ASSERT_EQ(data[0].gsSamples.size(), 2u);
    EXPECT_EQ(data[0].gsSamples[1].z, 120);
    ASSERT_EQ(data[1].gsSamples.size(), 1u);
    EXPECT_EQ(data[1].gsSamples[0].x, -5);
    EXPECT_EQ(p.GetGSensorSamples().size(), 1u);
    EXPECT_EQ(p.GetGSensorHeader().size, 8u);
}

}  // namespace
