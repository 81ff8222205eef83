// The whole engine headless, through the flat interface only, as the main
// window drives it: a generated card image, a folder of saved AVI files and
// a single saved file open, list, group and play, and every report arrives
// as a posted message with the values written into the recordings.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "card/CardTime.h"
#include "card/TDiskSystem.h"
#include "engine/EngineMessages.h"
#include "engine/GroupJob.h"
#include "engine/MediaPlayCtrl.h"
#include "engine/ZTCtrl.h"
#include "engine/ZTEngineApi.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/ExternalChecker.h"
#include "app/samplecard/JobCardBuilder.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "fixtures/ZTEngineRig.h"
#include "media/GpsRecord.h"
#include "media/ZTAviHeader.h"

namespace {

constexpr unsigned kPlayTimeoutMs = 60000;

// Two fixes: the first at frame 0, the second at frame 5.
std::vector<GpsRecord> Fixes()
{
    return {RecordingFileBuilder::Fix(0, 'A', 2233, 5000, 4, 'N', 11400, 0, 4, 'E', 10, 5, 1, 90),
            RecordingFileBuilder::Fix(5, 'A', 2233, 6000, 4, 'S', 11400, 3000, 4, 'W', 20, 0, 1, 180)};
}

// Written samples; calibration {20, 0, 0} doubles x, the others stay.
std::vector<GSensorSample> Samples() { return {{0, 100, -200, 300}, {4, -400, 50, 1000}, {8, 600, 7, -7}}; }
const uint8_t kCalibration[3] = {20, 0, 0};
const std::vector<GSensorSample> kScaled = {{0, 200, -200, 300}, {4, -800, 50, 1000}, {8, 1024, 7, -7}};

void ExpectSamples(const std::vector<GSensorSample>& got)
{
    ASSERT_EQ(got.size(), kScaled.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].frameIndex, kScaled[i].frameIndex);
        EXPECT_EQ(got[i].x, kScaled[i].x);
        EXPECT_EQ(got[i].y, kScaled[i].y);
        EXPECT_EQ(got[i].z, kScaled[i].z);
    }
}

// The GPS reports of the first file: each valid one carries the frame it
// was shown with and the fix in force there (the first fix up to frame 4,
// the second from frame 5 on).
void ExpectFixes(const EngineMessageLog& log)
{
    int first = 0, second = 0;
    for (const auto& r : log.Of(WM_GPS_SAMPLE)) {
        if (!r.gps || !r.gps->valid) continue;
        const _GpsValEntry& e = *r.gps;
        SCOPED_TRACE(e.index);
        if (e.index < 5) {
            ++first;
            EXPECT_NEAR(e.lat, 22.558333, 1e-5);
            EXPECT_NEAR(e.lng, 114.0, 1e-9);
            EXPECT_NEAR(e.speed, 19.446, 1e-6);
            EXPECT_NEAR(e.heading, 90, 1e-9);
        } else {
            ++second;
            EXPECT_NEAR(e.lat, -22.56, 1e-6);
            EXPECT_NEAR(e.lng, -114.005, 1e-6);
            EXPECT_NEAR(e.speed, 37.04, 1e-6);
            EXPECT_NEAR(e.heading, 180, 1e-9);
        }
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
}

// The G-sensor reports: the first header carries the written data's byte
// count and calibration, the data the scaled samples.
void ExpectGSensor(const EngineMessageLog& log)
{
    const auto headers = log.Of(WM_GSENSOR_HEADER);
    ASSERT_FALSE(headers.empty());
    ASSERT_TRUE(headers[0].gsHeader);
    EXPECT_EQ(headers[0].gsHeader->size, Samples().size() * GSensorSample::kFileSize);
    EXPECT_EQ(headers[0].gsHeader->x, kCalibration[0]);
    EXPECT_EQ(headers[0].gsHeader->y, kCalibration[1]);
    EXPECT_EQ(headers[0].gsHeader->z, kCalibration[2]);
    const auto data = log.Of(WM_GSENSOR_DATA);
    ASSERT_FALSE(data.empty());
    ExpectSamples(data[0].gsSamples);
}

// Plays from list entry 0 to the end of the list: position reports, one
// WM_PLAY_NEXT per file change with the new index, one WM_PLAY_ENDED last.
void PlayThrough(ZTEngineRig& rig, int files, uint32_t framesPerFile)
{
    MediaPlayCtrl* p = rig.player;
    ASSERT_EQ(ZT_PlayIndex(p, 0), 0);
    ASSERT_TRUE(rig.log.WaitFor(WM_POSITION_RANGE, 1, 5000));
    EXPECT_EQ(rig.log.Of(WM_POSITION_RANGE)[0].lParam, intptr_t(framesPerFile));
    EXPECT_TRUE(ZT_IsOpen(p));
    EXPECT_FALSE(ZT_IsPlaying(p));
    ASSERT_TRUE(ZT_Play(p));
    EXPECT_TRUE(ZT_IsPlaying(p));
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, kPlayTimeoutMs));
    rig.log.WaitQuiet(700, 5000);
    EXPECT_FALSE(ZT_IsPlaying(p));

    const auto records = rig.log.Records();
    std::vector<intptr_t> next;
    size_t lastNext = 0, ended = 0, endedAt = 0;
    std::set<intptr_t> positions;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        EXPECT_EQ(r.wParam, reinterpret_cast<uintptr_t>(rig.ctrl));
        if (r.message == WM_PLAY_NEXT) {
            next.push_back(r.lParam);
            lastNext = i;
        } else if (r.message == WM_PLAY_ENDED) {
            ++ended;
            endedAt = i;
        } else if (r.message == WM_PLAY_POSITION) {
            positions.insert(r.lParam);
        }
    }
    std::vector<intptr_t> expected;
    for (int i = 1; i < files; ++i) expected.push_back(i);
    EXPECT_EQ(next, expected);
    EXPECT_EQ(ended, 1u);
    if (files > 1) {
        EXPECT_GT(endedAt, lastNext);
    }
    // Most frames of a file were shown and reported.
    EXPECT_GE(positions.size(), size_t(framesPerFile / 2));
    EXPECT_LE(*positions.rbegin(), intptr_t(framesPerFile - 1));
    EXPECT_EQ(rig.log.Count(WM_PLAYER_ERROR), 0u);
}

struct Listed {
    std::string path;
    uint16_t group;
    int64_t start;
    uint8_t resolution;
    uint32_t frames;
};

std::vector<Listed> ListOf(MediaPlayCtrl* p)
{
    std::vector<Listed> out;
    int index = -1;
    for (const ZTFileInfo* e = ZT_GetFirstFileInfo(p, &index); e; e = ZT_GetNextFileInfo(p, e))
        out.push_back({e->path, e->group, ZtTimeToTime64(e->startTime), e->resolution, e->totalFrames});
    if (!out.empty()) {
        EXPECT_EQ(index, 0);
    }
    return out;
}

int64_t CardSeconds(const uint8_t t[6]) { return ZtTimeToTime64(t); }

class EngineEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC0", 1);
        tzset();
    }
};

// A saved recording: 640 x 480 MJPEG at 10 fps, one audio chunk per second,
// the trailer chunks a save writes.
std::string WriteSavedFile(const std::string& path, const uint8_t start[6], uint8_t resolution, uint16_t group,
                           bool sideData)
{
    AviFileBuilder b;
    b.width = 640;
    b.height = 480;
    b.rate = 10;
    const uint32_t frames = 10;
    for (uint32_t i = 0; i < frames; ++i) b.Video(MjpegTestFrames::Frame(640, 480, i % 3));
    b.Audio(AviFileBuilder::Payload(4096, 7));
    if (sideData) {
        std::vector<uint8_t> gps;
        for (const auto& f : Fixes()) {
            uint8_t rec[GpsRecord::kFileSize];
            f.ToBytes(rec);
            gps.insert(gps.end(), rec, rec + sizeof rec);
        }
        b.Trailer("gps1", gps);
        std::vector<uint8_t> samples;
        for (const auto& s : Samples()) {
            uint8_t rec[GSensorSample::kFileSize];
            s.ToBytes(rec);
            samples.insert(samples.end(), rec, rec + sizeof rec);
        }
        GSensorHeader h;
        h.size = uint32_t(samples.size());
        h.x = kCalibration[0];
        h.y = kCalibration[1];
        h.z = kCalibration[2];
        std::vector<uint8_t> head(GSensorHeader::kFileSize);
        h.ToBytes(head.data());
        b.Trailer("gsrh", head);
        b.Trailer("gsr1", samples);
    }
    ZTAviHeader z;
    std::memcpy(z.version, "0400", 4);
    std::memcpy(z.name, "PICT0001", 8);
    std::memcpy(z.extension, "AVI", 3);
    z.resolution = resolution;
    z.frameRate = 10;
    std::memcpy(z.startTime, start, 6);
    z.group = group;
    z.totalFrames = frames;
    std::vector<uint8_t> zth(ZTAviHeader::kSize);
    z.ToBytes(zth.data());
    b.Trailer("zth1", zth);
    EXPECT_TRUE(ExternalChecker::WriteFile(path, b.Build()));
    return path;
}

}  // namespace

TEST_F(EngineEndToEndTest, CardImageOpensListsGroupsAndPlays)
{
    // Directory order: A (group 2, 10:00:00), B (group 1, 10:00:01),
    // C (group 2, 10:00:02), D (group 1, 10:00:01, the same start as B).
    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.fps = 10;
    spec.seconds = 1;
    const uint8_t t0[6] = {17, 3, 5, 10, 0, 0};
    auto at = [&](uint32_t seconds, uint8_t group) {
        RecordingSpec s = spec;
        std::memcpy(s.startTime, t0, 6);
        RecordingCardBuilder::AddSeconds(s.startTime, seconds);
        s.group = group;
        return s;
    };
    RecordingSpec a = at(0, 2);
    a.gps = Fixes();
    a.gsensor = Samples();
    std::memcpy(a.calibration, kCalibration, 3);
    ASSERT_EQ(card.AddRecording(a), 0);
    ASSERT_EQ(card.AddRecording(at(1, 1)), 1);
    ASSERT_EQ(card.AddRecording(at(2, 2)), 2);
    ASSERT_EQ(card.AddRecording(at(1, 1)), 3);

    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string drive = rig.AddCardImage(card.Card(), "e2e_card");
    ASSERT_FALSE(drive.empty());

    // The main window's order for a card.
    ASSERT_EQ(rig.OpenCard(drive), (ZTEngineRig::CardOpen{0, 0, 1, 4}));

    const int64_t base = CardSeconds(t0);
    const std::vector<Listed> list = ListOf(p);
    ASSERT_EQ(list.size(), 4u);
    const struct {
        const char* name;
        uint16_t group;
        int64_t start;
    } expected[] = {
        {"PICT0001", 2, base}, {"PICT0003", 2, base + 2}, {"PICT0002", 1, base + 1}, {"PICT0004", 1, base + 1}};
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].path, expected[i].name);
        EXPECT_EQ(list[i].group, expected[i].group);
        EXPECT_EQ(list[i].start, expected[i].start);
        EXPECT_EQ(list[i].resolution, 5);  // 1280 x 480 recordings stay on a card
        EXPECT_EQ(list[i].frames, 10u);
    }
    EXPECT_EQ(rig.log.Size(), 0u);  // loading posts nothing

    PlayThrough(rig, 4, 10);
    ExpectFixes(rig.log);
    ExpectGSensor(rig.log);

    // The map points of the first group.
    std::vector<_GpsValEntry> points;
    ASSERT_TRUE(ZT_GetGpsTrackByGroup(p, &points, 0, 2));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].lat, -22.56, 1e-6);

    // A job block with an empty prefix starts nothing and posts nothing.
    rig.log.Clear();
    ZT_StopSource(rig.ctrl);
    GroupJob jobs[1];
    EXPECT_FALSE(ZT_RecordByGroup(rig.ctrl, jobs, 1, 3));
    EXPECT_FALSE(ZT_KMLByGroup(rig.ctrl, jobs, 1, 3));
    rig.log.WaitQuiet(300, 2000);
    EXPECT_EQ(rig.log.Size(), 0u);

    // The card goes away.
    rig.log.Clear();
    ASSERT_EQ(std::remove(rig.images[0].c_str()), 0);
    ASSERT_TRUE(rig.log.WaitFor(WM_SOURCE_LOST, 1, 5000));
    EXPECT_EQ(rig.log.Of(WM_SOURCE_LOST)[0].lParam, 0);
}

TEST_F(EngineEndToEndTest, FolderOfSavedFilesListsAndPlays)
{
    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string folder = rig.ScratchFolder("e2e_folder");
    const uint8_t t0[6] = {20, 6, 1, 8, 0, 0};
    auto at = [&](uint32_t seconds) {
        std::array<uint8_t, 6> t;
        std::memcpy(t.data(), t0, 6);
        RecordingCardBuilder::AddSeconds(t.data(), seconds);
        return t;
    };
    WriteSavedFile(folder + "/a.avi", at(5).data(), 2, 3, false);
    WriteSavedFile(folder + "/b.avi", at(0).data(), 2, 7, true);
    WriteSavedFile(folder + "/c.avi", at(1).data(), 5, 7, true);  // left out: resolution code 5
    WriteSavedFile(folder + "/d.AVI", at(9).data(), 1, 7, false);
    WriteSavedFile(folder + "/e.txt", at(2).data(), 2, 7, false);  // not an AVI name

    EXPECT_EQ(ZT_SetSourceType(p, 1), 0);
    ASSERT_EQ(ZT_LoadFileList(p, folder.c_str()), 3);
    const std::vector<Listed> list = ListOf(p);
    ASSERT_EQ(list.size(), 3u);
    const int64_t base = CardSeconds(t0);
    const struct {
        const char* name;
        int64_t start;
        uint8_t resolution;
    } expected[] = {{"/b.avi", base, 2}, {"/a.avi", base + 5, 2}, {"/d.AVI", base + 9, 1}};
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].path, folder + expected[i].name);
        EXPECT_EQ(list[i].start, expected[i].start);
        EXPECT_EQ(list[i].resolution, expected[i].resolution);
        EXPECT_EQ(list[i].group, 0);  // a folder is one group
    }
    // The same files given as a list of paths.
    const std::vector<std::string> paths = {folder + "/a.avi", folder + "/c.avi", folder + "/missing.avi",
                                            folder + "/b.avi"};
    ASSERT_EQ(ZT_LoadFileListFromPaths(p, &paths), 2);
    EXPECT_EQ(ListOf(p)[0].path, folder + "/b.avi");
    ASSERT_EQ(ZT_LoadFileList(p, folder.c_str()), 3);
    EXPECT_EQ(rig.log.Size(), 0u);

    PlayThrough(rig, 3, 10);
    ExpectFixes(rig.log);
    ExpectGSensor(rig.log);
}

TEST_F(EngineEndToEndTest, SingleSavedFilePlays)
{
    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string folder = rig.ScratchFolder("e2e_single");
    const uint8_t t0[6] = {21, 1, 2, 3, 4, 5};
    const std::string path = WriteSavedFile(folder + "/one.avi", t0, 2, 4, true);
    const std::string fields = WriteSavedFile(folder + "/fields.avi", t0, 5, 4, true);
    EXPECT_EQ(ZT_SetSourceType(p, 1), 0);

    // Resolution code 5 is not played from disk.
    EXPECT_EQ(ZT_LoadFile(p, fields.c_str()), 0);
    EXPECT_EQ(ZT_GetFirstFileInfo(p, nullptr), nullptr);
    EXPECT_EQ(ZT_LoadFile(p, (folder + "/none.avi").c_str()), 0);
    EXPECT_EQ(rig.log.Size(), 0u);

    // One file is opened at once.
    ASSERT_EQ(ZT_LoadFile(p, path.c_str()), 1);
    const std::vector<Listed> list = ListOf(p);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, path);
    EXPECT_EQ(list[0].group, 4);
    EXPECT_EQ(list[0].start, CardSeconds(t0));
    EXPECT_TRUE(ZT_IsOpen(p));
    ASSERT_TRUE(rig.log.WaitFor(WM_POSITION_RANGE, 1, 5000));
    EXPECT_EQ(rig.log.Of(WM_POSITION_RANGE)[0].lParam, 10);
    ExpectGSensor(rig.log);

    // Play, pause on the way, play on to the end.
    rig.log.Clear();
    ASSERT_TRUE(ZT_Play(p));
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 2, 5000));
    EXPECT_EQ(ZT_Pause(p), 0);
    EXPECT_FALSE(ZT_IsPlaying(p));
    EXPECT_EQ(rig.log.Count(WM_PLAY_ENDED), 0u);
    ASSERT_TRUE(ZT_Play(p));
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_ENDED, 1, kPlayTimeoutMs));
    rig.log.WaitQuiet(700, 5000);
    EXPECT_EQ(rig.log.Count(WM_PLAY_ENDED), 1u);
    EXPECT_EQ(rig.log.Count(WM_PLAY_NEXT), 0u);
    EXPECT_GE(rig.log.Count(WM_PLAY_POSITION), 5u);
    ExpectFixes(rig.log);

    // Pause with nothing playing, then a seek while stopped.
    EXPECT_EQ(ZT_Pause(p), 1);
    EXPECT_GE(ZT_Seek(p, 3), 0);
    EXPECT_TRUE(ZT_IsOpen(p));
}

// The snapshot of the picture on screen, while nothing plays: the request
// repaints the outputs, and the repaint writes the recorded frame as a JPEG
// with the GPS of its fix.
TEST_F(EngineEndToEndTest, SnapshotOfThePictureOnScreen)
{
    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string folder = rig.ScratchFolder("e2e_snapshot");
    const uint8_t t0[6] = {21, 1, 2, 3, 4, 5};
    const std::string path = WriteSavedFile(folder + "/one.avi", t0, 2, 4, true);
    EXPECT_EQ(ZT_SetSourceType(p, 1), 0);
    ASSERT_EQ(ZT_LoadFile(p, path.c_str()), 1);
    ASSERT_TRUE(rig.log.WaitFor(WM_POSITION_RANGE, 1, 5000));
    ASSERT_TRUE(rig.log.WaitFor(WM_PLAY_POSITION, 1, 5000));

    const std::string shot = folder + "/shot";
    ASSERT_EQ(ZT_RequestSnapshot(0, 0, 255, shot.c_str()), 1);
    const std::vector<uint8_t> jpeg = ExternalChecker::ReadFile(shot + ".jpg");
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    if (!ExternalChecker::Have("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const auto r =
        ExternalChecker::Run({"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", "-ImageWidth", shot + ".jpg"});
    ASSERT_EQ(r.status, 0) << r.err;
    double lat = 0, lng = 0;
    int width = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %d", &lat, &lng, &width), 3) << r.out;
    EXPECT_NEAR(lat, 22.558333, 1e-5);
    EXPECT_NEAR(lng, 114.0, 1e-5);
    EXPECT_EQ(width, 640);
}

TEST_F(EngineEndToEndTest, RefusedAndFailedOpensPostNothing)
{
    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.fps = 10;
    spec.seconds = 1;
    card.AddRecording(spec);
    uint8_t digest[32];
    ASSERT_TRUE(CDiskSystem::StoredDigest("secret", digest));
    SettingsSector s = card.Card().Settings();
    s.SetDigest(digest);
    card.Card().SetSettings(s);

    RecordingCardBuilder broken;
    broken.AddRecording(spec);
    BootSector first = broken.Card().FirstBootSector();
    first.SetTextAt(43, "NO NAME    ", 11);
    broken.Card().SetFirstBootSector(first);

    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string locked = rig.AddCardImage(card.Card(), "e2e_locked");
    const std::string other = rig.AddCardImage(broken.Card(), "e2e_broken");
    ASSERT_FALSE(locked.empty());
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(ZT_SetSourceType(p, 2), 0);

    EXPECT_EQ(ZT_OpenDrive(locked.c_str(), "wrong"), ZT_OPEN_REFUSED);          // wrong password
    EXPECT_EQ(ZT_OpenDrive("Z:\\", ""), ZT_OPEN_REFUSED);                       // unknown source
    EXPECT_EQ(ZT_OpenDrive(other.c_str(), ""), TDiskSystem::kNotRecorderCard);  // failed open
    EXPECT_EQ(ZT_LoadFileList(p, nullptr), 0);
    EXPECT_EQ(ZT_PlayIndex(p, 0), -1);
    EXPECT_FALSE(ZT_Play(p));
    rig.log.WaitQuiet(500, 3000);
    EXPECT_EQ(rig.log.Size(), 0u);

    // The right password opens it.
    ASSERT_EQ(ZT_OpenDrive(locked.c_str(), "secret"), 0);
    EXPECT_EQ(ZT_LoadFileList(p, nullptr), 1);
}

namespace {

// The width of the first video stream as ffprobe reads it (0 when none).
int ProbeWidth(const std::string& path)
{
    const std::string cmd =
        "ffprobe -v error -select_streams v:0 -show_entries stream=width -of csv=p=0 '" + path + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0;
    int width = 0;
    if (std::fscanf(p, "%d", &width) != 1) width = 0;
    ::pclose(p);
    return width;
}

}  // namespace

TEST_F(EngineEndToEndTest, CardJobsStartAndReport)
{
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
    // Recordings as the recorder lays them out, which the save job reads.
    JobCardBuilder card;
    RecordingSpec spec;
    spec.fps = 10;
    spec.seconds = 1;
    spec.gps = Fixes();
    card.Place(0, spec);
    RecordingCardBuilder::AddSeconds(spec.startTime, 1);
    card.Place(1, spec);

    ZTEngineRig rig;
    MediaPlayCtrl* p = rig.player;
    ASSERT_NE(p, nullptr);
    const std::string drive = rig.AddCardImage(card.Card(), "e2e_jobs");
    ASSERT_FALSE(drive.empty());
    EXPECT_EQ(ZT_SetSourceType(p, 2), 0);
    ASSERT_EQ(ZT_OpenDrive(drive.c_str(), ""), 0);
    ASSERT_EQ(ZT_OpenSource(rig.ctrl, ("vix5://" + std::to_string(TDiskSystem::Global().GetDriveNumber())).c_str()), 1);
    ASSERT_EQ(ZT_LoadFileList(p, nullptr), 2);
    ZT_SetVolumePath(rig.ctrl, ("\\\\.\\" + drive.substr(0, 2)).c_str());  // "\\.\E:"
    const std::string out = rig.ScratchFolder("e2e_job_out");

    // The option of each start is the one its job reads: 1 keeps channel 1
    // (half the width), 3 the whole frame.
    int run = 0;
    for (int option : {1, 3, 1}) {
        SCOPED_TRACE(option);
        rig.log.Clear();
        ZT_StopSource(rig.ctrl);
        GroupJob job;
        job.m_nSkip = 0;
        job.m_nTake = 2;
        const std::string prefix = out + "/save" + std::to_string(++run);
        job.SetPath(prefix);
        ASSERT_TRUE(ZT_RecordByGroup(rig.ctrl, &job, 1, option));
        ASSERT_TRUE(rig.log.WaitFor(WM_JOB_FINISHED, 1, 60000));
        rig.log.WaitQuiet(200, 2000);
        EXPECT_EQ(rig.log.Count(WM_SAVE_STARTED), 1u);
        EXPECT_GT(rig.log.Count(WM_JOB_PROGRESS), 0u);
        EXPECT_EQ(rig.log.Count(WM_PLAYER_ERROR), 0u);
        EXPECT_EQ(ProbeWidth(prefix + "-0.avi"), option == 1 ? 640 : 1280);
        std::remove((prefix + "-0.avi").c_str());
    }

    // The KML export of the same group.
    rig.log.Clear();
    ZT_StopSource(rig.ctrl);
    GroupJob job;
    job.m_nSkip = 0;
    job.m_nTake = 2;
    job.SetPath(out + "/track");
    ASSERT_TRUE(ZT_KMLByGroup(rig.ctrl, &job, 1, 3));
    ASSERT_TRUE(rig.log.WaitFor(WM_JOB_FINISHED, 1, 30000));
    FILE* kml = std::fopen((out + "/track.kml").c_str(), "r");
    ASSERT_NE(kml, nullptr);
    std::fclose(kml);
    EXPECT_EQ(rig.log.Count(WM_PLAYER_ERROR), 0u);
}
