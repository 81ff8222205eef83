// Snapshots of frames into JPEG files: the name, the recorded frame as it
// stands (with EXIF GPS read back by exiftool), field frames decoded,
// stamped and scaled, single channels cut, and failures that leave the
// screen copy in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/SnapshotWriter.h"
#include "fixtures/ExternalChecker.h"
#include "fixtures/ReadOnlyFolder.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "platform/Surface.h"

namespace fs = std::filesystem;

namespace {

class UtcClock : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
const auto* const g_utc = ::testing::AddGlobalTestEnvironment(new UtcClock);

using Picture = MjpegTestFrames::Luma;

Picture DecodeFile(const std::string& path)
{
    const auto data = ExternalChecker::ReadFile(path);
    return MjpegTestFrames::DecodeLuma(data.data(), data.size());
}

// A surface of the picture size filled with one grey.
velkor::Surface GreySurface(int w, int h, uint8_t grey)
{
    velkor::Surface s(w, h, 32);
    s.FillValue(0xFF000000u | uint32_t(grey) << 16 | uint32_t(grey) << 8 | grey);
    return s;
}

_frame_t FrameOf(const std::vector<uint8_t>& jpeg, uint32_t gpsState)
{
    _frame_t f;
    f.fdata = const_cast<uint8_t*>(jpeg.data());
    f.fsize = uint32_t(jpeg.size());
    f.ftype = 8;
    f.ftime = 1488724200;  // 2017/03/05 14:30:00 UTC
    f.gps_state = gpsState;
    f.lat = 48.1173;
    f.lng = -11.516667;
    f.speed = 57.5;
    return f;
}

// exiftool's numeric tags of a file.
std::map<std::string, std::string> ExifTags(const std::string& path)
{
    std::map<std::string, std::string> tags;
    const auto r = ExternalChecker::Run({"exiftool", "-n", "-s", "-GPSLatitude", "-GPSLongitude", "-GPSLatitudeRef",
                                         "-GPSLongitudeRef", "-GPSSpeed", "-ImageWidth", "-ImageHeight", path});
    std::stringstream ss(r.out);
    std::string line;
    while (std::getline(ss, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(' ') + 1);
        tags[key] = line.substr(colon + 2);
    }
    return tags;
}

// No temporary files are left beside the snapshot.
void ExpectOnlyFile(const std::string& dir, const std::string& name)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{name});
}

}  // namespace

// The file's own name decides, in any case; a ".jpg" elsewhere in the path
// (a folder's name) or inside the name is no extension.
TEST(SnapshotWriterTest, FileNameGetsJpgUnlessItEndsInIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/p/shot", "/p/shot.jpg"}, {"/p/shot.jpg", "/p/shot.jpg"},
        {"x.JPG", "x.JPG"},         {"shot.jpg.old", "shot.jpg.old.jpg"},
        {"/p/.jpg", "/p/.jpg.jpg"}, {"/p/фото.jpg архив/снимок", "/p/фото.jpg архив/снимок.jpg"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(SnapshotWriter::FileNameFor(in), out) << in;
}

// The whole recorded frame is written as it stands, behind the EXIF block
// when the GPS state is 0 or 1, behind the plain header otherwise.
TEST(SnapshotWriterTest, RecordedFrameWithAndWithoutExifGps)
{
    const auto& jpeg = MjpegTestFrames::Frame(1280, 720, 1);
    ASSERT_FALSE(jpeg.empty());
    // The test frames begin with SOI and an 18-byte comment segment.
    ASSERT_EQ(jpeg[3], 0xFE);
    const std::string dir = ExternalChecker::ScratchDir("snap-exif");
    const velkor::Surface surface = GreySurface(1280, 720, 10);
    SnapshotWriter::View view;
    view.pictureWidth = 1280;
    view.pictureHeight = 720;
    std::string name;
    ASSERT_EQ(SnapshotWriter::Write(&surface, FrameOf(jpeg, GPS_STATE_VALID), dir + "/a", 1280, 720, view, &name),
              SnapshotWriter::kRecordedFrame);
    EXPECT_EQ(name, dir + "/a.jpg");
    const auto file = ExternalChecker::ReadFile(name);
    ASSERT_GT(file.size(), jpeg.size());
    // The frame's data after its first 20 bytes ends the file.
    EXPECT_TRUE(std::equal(jpeg.begin() + 20, jpeg.end(), file.end() - ptrdiff_t(jpeg.size() - 20)));
    const Picture p = DecodeFile(name);
    EXPECT_EQ(p.width, 1280);
    EXPECT_NEAR(p.Mean(0, 0, 640, 720), MjpegTestFrames::kLeftLuma, 12);  // not the grey surface
    ExpectOnlyFile(dir, "a.jpg");
    if (ExternalChecker::Have("exiftool")) {
        const auto tags = ExifTags(name);
        ASSERT_TRUE(tags.count("GPSLatitude")) << "no GPS for exiftool";
        // Degrees, minutes and whole seconds: within a second of the fix.
        EXPECT_NEAR(std::atof(tags.at("GPSLatitude").c_str()), 48.1173, 1.0 / 3600);
        EXPECT_NEAR(std::fabs(std::atof(tags.at("GPSLongitude").c_str())), 11.516667, 1.0 / 3600);
        EXPECT_EQ(tags.at("GPSLatitudeRef"), "N");
        EXPECT_EQ(tags.at("GPSLongitudeRef"), "W");
        EXPECT_NEAR(std::atof(tags.at("GPSSpeed").c_str()), 57.5, 0.01);
    }

    // GPS invalid: the plain header, no EXIF.
    ASSERT_EQ(SnapshotWriter::Write(&surface, FrameOf(jpeg, GPS_STATE_INVALID), dir + "/a.jpg", 1280, 720, view, &name),
              SnapshotWriter::kRecordedFrame);
    const auto plain = ExternalChecker::ReadFile(dir + "/a.jpg");
    const uint8_t jfif[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                              0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    ASSERT_GE(plain.size(), 20u);
    EXPECT_EQ(std::memcmp(plain.data(), jfif, 20), 0);
    EXPECT_TRUE(std::equal(jpeg.begin() + 20, jpeg.end(), plain.end() - ptrdiff_t(jpeg.size() - 20)));
    if (ExternalChecker::Have("exiftool")) {
        EXPECT_FALSE(ExifTags(dir + "/a.jpg").count("GPSLatitude"));
    }
    ExpectOnlyFile(dir, "a.jpg");
}

// Field frames: 1440 x 2cy with the date near the bottom at x = 420 and
// 1140; single channels: the half of the frame.
TEST(SnapshotWriterTest, FieldFramesAndSingleChannelsAreEncodedAgain)
{
    struct Case {
        const char* name;
        int cx, cy, mode;
        int w, h;
        int leftLuma;  // mean luma in the left quarter (below the test square)
        bool stamped;
    };
    const Case cases[] = {
        {"fields240", 1440, 240, 0, 1440, 480, MjpegTestFrames::kLeftLuma, true},
        {"fields288", 1440, 288, 0, 1440, 576, MjpegTestFrames::kLeftLuma, true},
        {"right half", 1280, 480, 2, 640, 480, MjpegTestFrames::kRightLuma, false},
        {"right half of fields288", 1440, 288, 2, 720, 576, MjpegTestFrames::kRightLuma, false},
        {"left half", 1280, 480, 1, 640, 480, MjpegTestFrames::kLeftLuma, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& jpeg = MjpegTestFrames::Frame(uint32_t(c.cx), uint32_t(c.cy));
        const std::string dir = ExternalChecker::ScratchDir("snap-reencode");
        const velkor::Surface surface = GreySurface(1440, 576, 10);
        SnapshotWriter::View view;
        view.channelMode = c.mode;
        view.pictureWidth = 1440;
        view.pictureHeight = 576;
        std::string name;
        ASSERT_EQ(
            SnapshotWriter::Write(&surface, FrameOf(jpeg, GPS_STATE_VALID), dir + "/s.jpg", c.cx, c.cy, view, &name),
            SnapshotWriter::kRecordedFrame);
        const Picture p = DecodeFile(name);
        ASSERT_EQ(p.width, c.w);
        ASSERT_EQ(p.height, c.h);
        EXPECT_NEAR(p.Mean(c.w / 8, c.h / 2, c.w / 4, c.h * 3 / 4), c.leftLuma, 12);
        if (ExternalChecker::Have("exiftool")) {
            auto tags = ExifTags(name);
            EXPECT_EQ(std::atoi(tags["ImageWidth"].c_str()), c.w);
            EXPECT_EQ(std::atoi(tags["ImageHeight"].c_str()), c.h);
            EXPECT_TRUE(tags.count("GPSLatitude"));
        }
        if (c.stamped) {
            // White text with a black outline over the flat halves.
            auto marks = [&](int x0, int x1) {
                int dark = 0, bright = 0;
                for (int y = 2 * (c.cy - 17); y < c.h; ++y)
                    for (int x = x0; x < x1; ++x) {
                        dark += p.At(x, y) < 30;
                        bright += p.At(x, y) > 230;
                    }
                return std::pair<int, int>(dark, bright);
            };
            const auto left = marks(420, 700), right = marks(1140, 1420), none = marks(0, 400);
            EXPECT_GT(left.first, 50);
            EXPECT_GT(left.second, 50);
            EXPECT_GT(right.first, 50);
            EXPECT_EQ(none.first + none.second, 0);
        }
        ExpectOnlyFile(dir, "s.jpg");
    }
}

// A second step that fails leaves the screen copy of the first step, which
// replaced any older file; no temporary file stays.
TEST(SnapshotWriterTest, FailedSecondStepKeepsTheScreenCopy)
{
    const std::vector<uint8_t> garbage(4000, 0x55);
    const std::string dir = ExternalChecker::ScratchDir("snap-fail");
    const velkor::Surface surface = GreySurface(1440, 720, 200);
    SnapshotWriter::View view;
    view.pictureWidth = 1440;
    view.pictureHeight = 720;
    struct Case {
        const char* name;
        int cx, cy, mode;
        uint32_t gps;
        int w, h;  // the screen copy's size
    };
    const Case cases[] = {
        {"field frame that does not decode", 1440, 240, 0, GPS_STATE_VALID, 1440, 480},
        {"half that does not decode", 1280, 480, 1, GPS_STATE_VALID, 640, 480},
        {"frame that is no JPEG, EXIF", 1280, 480, 0, GPS_STATE_VALID, 1280, 480},
        {"frame that is no JPEG, plain", 1280, 480, 0, GPS_STATE_INVALID, 1280, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExternalChecker::WriteFile(dir + "/old.jpg", {1, 2, 3});
        view.channelMode = c.mode;
        std::string name;
        EXPECT_EQ(SnapshotWriter::Write(&surface, FrameOf(garbage, c.gps), dir + "/old", c.cx, c.cy, view, &name),
                  SnapshotWriter::kScreenCopy);
        const Picture p = DecodeFile(dir + "/old.jpg");
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_NEAR(p.Mean(0, 0, p.width, p.height), 200, 3);
        ExpectOnlyFile(dir, "old.jpg");
    }
    // A folder that does not exist: nothing written at all.
    std::string name;
    EXPECT_EQ(SnapshotWriter::Write(&surface, FrameOf(garbage, 1), dir + "/none/x", 1280, 480, view, &name),
              SnapshotWriter::kNothing);
}

// Names of 250 and 255 bytes (the longest the system takes) are written
// whole by every road of the second step: the recorded frame behind the
// EXIF block and behind the plain header, and a field frame encoded again;
// nothing is left beside them.
TEST(SnapshotWriterTest, LongestNamesAreWritten)
{
    const auto& hd = MjpegTestFrames::Frame(1280, 720, 1);
    const auto& fields = MjpegTestFrames::Frame(1440, 240, 1);
    const std::string dir = ExternalChecker::ScratchDir("snap-long");
    const struct {
        size_t bytes;
        const std::vector<uint8_t>* jpeg;
        int cx, cy;
        uint32_t gps;
    } cases[] = {
        {250, &hd, 1280, 720, GPS_STATE_VALID},
        {255, &hd, 1280, 720, GPS_STATE_INVALID},
        {255, &fields, 1440, 240, GPS_STATE_VALID},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const velkor::Surface surface = GreySurface(c.cx, 2 * c.cy, 10);
        SnapshotWriter::View view;
        view.pictureWidth = uint32_t(c.cx);
        view.pictureHeight = uint32_t(2 * c.cy);
        const std::string name = std::string(c.bytes - 4, 'n') + ".jpg";
        std::string written;
        int error = -1;
        EXPECT_EQ(SnapshotWriter::Write(&surface, FrameOf(*c.jpeg, c.gps), dir + "/" + name, c.cx, c.cy, view, &written,
                                        &error),
                  SnapshotWriter::kRecordedFrame)
            << c.bytes << " " << c.cx;
        EXPECT_EQ(written, dir + "/" + name);
        ExpectOnlyFile(dir, name);
    }
}

// A snapshot that cannot be written at all writes nothing: an earlier file
// of that name stays as it was, no temporary file is left, and the system's
// error comes back. A read-only folder (for root too), a name past the
// system's limit, a folder that is a file.
TEST(SnapshotWriterTest, FailedFirstStepWritesNothing)
{
    const auto& jpeg = MjpegTestFrames::Frame(1280, 720, 1);
    const velkor::Surface surface = GreySurface(1280, 720, 10);
    SnapshotWriter::View view;
    view.pictureWidth = 1280;
    view.pictureHeight = 720;
    const std::string dir = ExternalChecker::ScratchDir("snap-refused");
    const std::vector<uint8_t> earlier = {1, 2, 3};
    ExternalChecker::WriteFile(dir + "/shot.jpg", earlier);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    const auto write = [&](const std::string& path, int* error) {
        std::string name;
        return SnapshotWriter::Write(&surface, FrameOf(jpeg, GPS_STATE_VALID), path, 1280, 720, view, &name, error);
    };
    int error = 0;
    EXPECT_EQ(write(dir + "/" + std::string(252, 'n'), &error), SnapshotWriter::kNothing);
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_EQ(write(dir + "/shot.jpg/x", &error), SnapshotWriter::kNothing);
    EXPECT_EQ(error, ENOTDIR);
    {
        ReadOnlyFolder readOnly(dir);
        if (readOnly.Holds()) {
            EXPECT_EQ(write(dir + "/shot", &error), SnapshotWriter::kNothing);
            EXPECT_TRUE(error == EPERM || error == EACCES) << error;
        } else {
            ADD_FAILURE() << "the folder could not be made read-only here";
        }
    }
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(ExternalChecker::ReadFile(dir + "/shot.jpg"), earlier);
}
