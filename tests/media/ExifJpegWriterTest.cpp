/*
 * Checks the writer that turns one MJPEG frame with a GPS position into a JPEG file, both byte by
 * byte and through outside programs. A frame record built on a picture's bytes goes through a
 * capturing wrapper, and the file is read back from a scratch folder. The expected layout is a
 * 202-byte header, a 420-byte Huffman table segment, then the picture from its first segment that
 * is not a leading one, at offset 622. The failure tests also count files, so they work in
 * subfolders that they empty first.
 */
#include "media/ExifJpegWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/ExternalChecker.h"
#include "app/samplecard/MjpegFrames.h"
#include "media/JpegSegments.h"

namespace fs = std::filesystem;

namespace {

// The folder is shared by the tests and never emptied here, so files of earlier runs may still be
// in it.
std::string TempDir()
{
    const char* base = std::getenv("VELKOR_TEST_TMP");
    fs::path dir = fs::path(base ? base : "/tmp") / "exifjpeg";
    fs::create_directories(dir);
    return dir.string();
}

// Runs a shell command; answers its exit status and fills out with stdout+stderr.
int RunCommand(const std::string& cmd, std::string& out)
{
    out.clear();
    // The redirection joins both streams, so a tool's warnings also end up in the text the tests
    // compare.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        return -1;
    }
    char buf[4096];
    size_t n;
    // Reads to the end of the output before closing, so the command cannot stall on a full pipe or
    // lose its reader.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    const int status = pclose(p);
    // Turns the wait status into the plain exit code. A command ended by a signal gives -1, as
    // does a pipe that could not be opened.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The record points into the caller's vector and does not own the bytes, so the vector must
// outlive it and must not be resized before the write.
_frame_t Record(std::vector<uint8_t>& data, double lat, double lng, double speed)
{
    _frame_t f;
    f.fdata = data.data();
    f.fsize = uint32_t(data.size());
    f.ftype = ft_mjpeg;
    f.lat = lat;
    f.lng = lng;
    f.speed = speed;
    // The pinned header has no tag for this value, so it should leave no trace in the file.
    f.heading = 77;
    return f;
}

// Writes and captures what the writer prints.
int Write(const _frame_t& f, const std::string& path, std::string* out = nullptr, std::string* err = nullptr)
{
    // Each capture must be ended before the next one starts, as googletest allows one per stream.
    // For that reason nothing returns between here and the two Get calls.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = WriteExifJpeg(f, path.c_str());
    std::string o = testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return rc;
}

// Counts what lies directly in the folder, so a temporary file left behind shows up whatever its
// name.
size_t FilesIn(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(ExifJpegWriterTest, HeaderBytesArePinned)
{
    const std::vector<uint8_t> expected = {
        0xFF, 0xD8,
        // JFIF APP0
        0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // APP1
        0xFF, 0xE1, 0x00, 0xB4, 'E', 'x', 'i', 'f', 0x00, 0x00,
        // TIFF header (file offset 30)
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
        // IFD0 at 8
        0x01, 0x00, 0x25, 0x88, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // GPS IFD at 26
        0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,
        0x02, 0x00, 0x00, 0x00, 'S', 0x00, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x74, 0x00, 0x00,
        0x00, 0x03, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 'E', 0x00, 0x00, 0x00, 0x04, 0x00, 0x05, 0x00, 0x03, 0x00,
        0x00, 0x00, 0x8C, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 'K', 0x00, 0x00, 0x00, 0x0D,
        0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // latitude at 116: 33/1 30/1 0/1
        33, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
        // longitude at 140: 151/1 15/1 0/1
        151, 0, 0, 0, 1, 0, 0, 0, 15, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
        // speed at 164: 123/10
        123, 0, 0, 0, 10, 0, 0, 0};
    // The sum of the parts: 2 bytes of SOI, 18 of APP0, 2 of APP1 marker and the 180 (0xB4) that
    // its length field covers.
    ASSERT_EQ(expected.size(), 202u);

    std::vector<uint8_t> data = MjpegFrames::Frame(320, 240);
    const std::string path = TempDir() + "/pinned.jpg";
    // Negative latitude gives S and 33 degrees 30 minutes, positive longitude gives E and 151
    // degrees 15 minutes, and 12.34 is cut to 123 tenths.
    ASSERT_EQ(Write(Record(data, -33.5, 151.25, 12.34), path), 0);
    const std::vector<uint8_t> file = ExternalChecker::ReadFile(path);
    // 202 + 420 = 622, so this keeps the table reads and the look at byte 622 inside the file.
    ASSERT_GT(file.size(), 622u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 202), expected);

    // The DHT: marker, length 418, the four tables at their places.
    const uint8_t* dht = file.data() + 202;
    // The length 0x01A2 is 418 and leaves out the marker, so the whole segment takes 420 bytes.
    // The fifth byte is already the id of the first table.
    EXPECT_EQ(std::vector<uint8_t>(dht, dht + 5), (std::vector<uint8_t>{0xFF, 0xC4, 0x01, 0xA2, 0x00}));
    // Starts behind marker and length. Each table is an id byte, 16 counts by code length, and as
    // many symbols as the counts add up to.
    size_t pos = 4;
    for (uint8_t classId : {0x00, 0x01, 0x10, 0x11}) {
        ASSERT_EQ(dht[pos], classId);
        size_t count = 0;
        for (int i = 1; i <= 16; ++i) {
            count += dht[pos + i];
        }
        // Bit 0x10 marks an AC table with 162 symbols; a DC table has 12. The walk therefore ends
        // at 4 + 2 * 29 + 2 * 179 = 420.
        EXPECT_EQ(count, (classId & 0x10) ? 162u : 12u);
        pos += 17 + count;
    }
    EXPECT_EQ(pos, 420u);
    EXPECT_EQ(0, std::memcmp(dht, JpegSegments::StandardDht(), 420));
    // FFmpeg's encoder writes the same standard tables when told not to optimise them.
    const std::vector<uint8_t> standard = MjpegFrames::Encode(MjpegFrames::Pattern(64, 32), 2, true);
    const int at = MjpegFrames::FindSegment(standard, 0xC4);
    ASSERT_GE(at, 0);
    ASSERT_GE(standard.size(), size_t(at) + 420);
    EXPECT_EQ(std::vector<uint8_t>(dht, dht + 420),
              std::vector<uint8_t>(standard.begin() + at, standard.begin() + at + 420));
    // Spot values of the standard luminance AC table.
    EXPECT_EQ(dht[264 - 202 + 17], 0x01);
    // The table starts at 4 + 29 + 29 = 62, behind the two DC tables. Its symbols follow 17 bytes
    // later, and index 161 is the last of them.
    EXPECT_EQ(dht[264 - 202 + 17 + 161], 0xFA);
    // The picture's own first marker follows the tables with no gap.
    EXPECT_EQ(file[622], 0xFF);
}

TEST(ExifJpegWriterTest, ReferencesAndRationalsFollowTheValues)
{
    struct Case {
        double lat, lng, speed;
        char latRef, lngRef;
        uint32_t lat_dms[3], lng_dms[3], speed10;
    };
    // Only values above zero give N or E: exactly 0 gives S and W, while 1e-9 gives N and E with
    // all-zero numbers. Parts are cut, not rounded: 12.3456 is 12 degrees, 20.736 minutes and
    // 44.16 seconds, so 12, 20, 44. Likewise 99.99 becomes 999 tenths, and a negative speed
    // becomes 0.
    const Case cases[] = {
        {0.0, 0.0, 0.0, 'S', 'W', {0, 0, 0}, {0, 0, 0}, 0},
        {-33.5, 151.25, 12.34, 'S', 'E', {33, 30, 0}, {151, 15, 0}, 123},
        {12.3456, -0.5, 99.99, 'N', 'W', {12, 20, 44}, {0, 30, 0}, 999},
        {1e-9, 1e-9, 0.05, 'N', 'E', {0, 0, 0}, {0, 0, 0}, 0},
        {-89.999, -179.75, 250.0, 'S', 'W', {89, 59, 56}, {179, 45, 0}, 2500},
        {45.0, 7.0, -3.0, 'N', 'E', {45, 0, 0}, {7, 0, 0}, 0},
    };
    // Little-endian, to match the II mark at the start of the TIFF block.
    auto u32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lng << " " << c.speed);
        uint8_t h[ExifJpegWriter::kHeaderSize];
        ExifJpegWriter::BuildHeader(c.lat, c.lng, c.speed, h);
        // Offsets inside the block count from the TIFF header, which starts at byte 30 of the
        // file.
        const uint8_t* tiff = h + 30;
        // The directory starts at 26 with a 2-byte count, entries take 12 bytes, and the value
        // sits 8 bytes into an entry. Entry 1 thus has its letter at 48, stored in place because
        // it fits in four bytes.
        EXPECT_EQ(tiff[26 + 2 + 12 * 1 + 8], c.latRef);
        EXPECT_EQ(tiff[26 + 2 + 12 * 3 + 8], c.lngRef);
        for (int i = 0; i < 3; ++i) {
            // A rational is a numerator and a denominator of four bytes each, hence the step of 8.
            EXPECT_EQ(u32(tiff + 116 + 8 * i), c.lat_dms[i]);
            EXPECT_EQ(u32(tiff + 116 + 8 * i + 4), 1u);
            EXPECT_EQ(u32(tiff + 140 + 8 * i), c.lng_dms[i]);
            EXPECT_EQ(u32(tiff + 140 + 8 * i + 4), 1u);
        }
        EXPECT_EQ(u32(tiff + 164), c.speed10);
        EXPECT_EQ(u32(tiff + 168), 10u);
    }
}

TEST(ExifJpegWriterTest, PictureDataFollowsWithoutItsLeadingSegments)
{
    struct Input {
        const char* name;
        std::vector<uint8_t> data;
        int cut;  // bytes the old fixed cut dropped, -1 where it did not apply
    };
    // The cut of 38 in the last case is 2 bytes of SOI plus 18 each for the APP0 and the comment
    // built below. Its data is filled in once those bytes exist.
    std::vector<Input> inputs = {
        {"lavc53", MjpegFrames::Lavc53Frame(640, 480), 17},
        {"recorder", MjpegFrames::RecorderFrame(1440, 240), 20},
        {"ffmpeg51", MjpegFrames::Frame(1280, 480), -1},
        {"app0+com", {}, 38},
    };
    // FFmpeg with a sample aspect ratio: a JFIF APP0, then its comment.
    const std::vector<uint8_t> app0com = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00, 0x01, 0x02, 0x00,
                                          0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x10, 'L',  'a',
                                          'v',  'c',  '5',  '9',  '.',  '3',  '7',  '.',  '1',  '0',  '0',  0x00};
    inputs[3].data = MjpegFrames::ReplaceLeadingSegments(MjpegFrames::Frame(320, 240), app0com);
    // FFmpeg 5.1's comment is longer than the old one.
    ASSERT_EQ(inputs[2].data[3], 0xFE);
    // Shows that this input really needs the segments to be walked: a fixed cut of 17 would miss
    // the start of the next segment.
    ASSERT_NE(MjpegFrames::FirstOtherSegment(inputs[2].data), 17);
    for (Input& in : inputs) {
        SCOPED_TRACE(in.name);
        ASSERT_FALSE(in.data.empty());
        const int start = MjpegFrames::FirstOtherSegment(in.data);
        if (in.cut >= 0) {
            EXPECT_EQ(start, in.cut);
        }
        // The writer's own search is held against the test helper's separate one.
        EXPECT_EQ(JpegSegments::ImageStart(in.data.data(), in.data.size()), start);
        const std::string path = TempDir() + "/tail-" + in.name + ".jpg";
        ASSERT_EQ(Write(Record(in.data, 48.1, 11.6, 30), path), 0);
        const std::vector<uint8_t> file = ExternalChecker::ReadFile(path);
        // The start counts from the beginning of the data, so the picture's SOI is dropped as
        // well; the new header brings its own. With a start of 38 the file has 584 bytes more than
        // the input.
        ASSERT_EQ(file.size(), 622 + in.data.size() - size_t(start));
        // Relies on the size check above, since this form of the comparison takes the second range
        // to be as long as the first.
        EXPECT_TRUE(std::equal(file.begin() + 622, file.end(), in.data.begin() + start));

        // Independent decoders read the file without complaint.
        std::string out;
        EXPECT_EQ(RunCommand("djpeg -outfile /dev/null '" + path + "'", out), 0);
        EXPECT_EQ(out, "");
        EXPECT_EQ(RunCommand("identify -regard-warnings '" + path + "'", out), 0) << out;
        // Leaves out the first letter so that both spellings, with and without a capital, are
        // found.
        EXPECT_EQ(out.find("arning"), std::string::npos) << out;
    }
}

TEST(ExifJpegWriterTest, ExiftoolReadsTheGpsBlock)
{
    std::vector<uint8_t> data = MjpegFrames::Frame(640, 480);
    const std::string path = TempDir() + "/exiftool.jpg";
    ASSERT_EQ(Write(Record(data, -33.5, 151.25, 12.34), path), 0);
    std::string out;
    ASSERT_EQ(RunCommand("exiftool -a -n -S -GPS:all '" + path + "'", out), 0);
    EXPECT_EQ(out, "GPSVersionID: 2 2 0 0\n"
                   "GPSLatitudeRef: S\n"
                   "GPSLatitude: 33.5\n"
                   "GPSLongitudeRef: E\n"
                   "GPSLongitude: 151.25\n"
                   "GPSSpeedRef: K\n"
                   "GPSSpeed: 12.3\n");

    // The APP1 block carries no IFD0 picture tags; exiftool names exactly
    // these four (older versions mark them "[minor]").
    RunCommand("exiftool -validate -warning -a -S '" + path + "'", out);
    std::vector<std::string> lines;
    // Splits the output at newlines; text behind the last newline would be dropped.
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = out.substr(at, nl - at);
        // Strips the 8-character mark, so the same expected lines fit either form of the output.
        if (size_t m = line.find("[minor] "); m != std::string::npos) {
            line.erase(m, 8);
        }
        lines.push_back(line);
    }
    // One summary line and four warnings. It has to stop here on a mismatch because the lines are
    // indexed next.
    ASSERT_EQ(lines.size(), 5u) << out;
    // Tests the beginning only, so whatever follows the count may differ.
    EXPECT_EQ(lines[0].rfind("Validate: 4 Warnings", 0), 0u) << out;
    EXPECT_EQ(lines[1], "Warning: Missing required JPEG IFD0 tag 0x011a XResolution");
    EXPECT_EQ(lines[2], "Warning: Missing required JPEG IFD0 tag 0x011b YResolution");
    EXPECT_EQ(lines[3], "Warning: Missing required JPEG IFD0 tag 0x0128 ResolutionUnit");
    EXPECT_EQ(lines[4], "Warning: Missing required JPEG IFD0 tag 0x0213 YCbCrPositioning");
}

TEST(ExifJpegWriterTest, ReportsWithItsTexts)
{
    const std::string dir = TempDir();
    std::vector<uint8_t> data = MjpegFrames::Frame(160, 120);
    std::string out, err;

    const std::string good = dir + "/texts.jpg";
    // Success is reported on standard output and failure on the error stream, and the other one
    // must stay empty.
    EXPECT_EQ(Write(Record(data, 1, 2, 3), good, &out, &err), 0);
    EXPECT_EQ(out, "Wrote file " + good + "\n");
    EXPECT_EQ(err, "");

    const std::string missing = dir + "/no-such-folder/x.jpg";
    EXPECT_EQ(Write(Record(data, 1, 2, 3), missing, &out, &err), -1);
    EXPECT_EQ(err, "Error creating file " + missing + "\n");
    EXPECT_EQ(out, "");
}

TEST(ExifJpegWriterTest, RefusesDataThatIsNotAPicture)
{
    const std::string dir = TempDir() + "/refuse";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = dir + "/bad.jpg";
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xE0},
        {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40, 'J', 'F', 'I', 'F', 0},  // length past the end
        {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x01, 0xFF, 0xDB},             // length below 2
        {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'a', 'b'},               // nothing after the comment
        {0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x00},                         // end of image at once
        {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78},                         // no marker after SOI
    };
    for (auto& b : bad) {
        // The exact message is left open here; what counts is -1, some text, and no file.
        _frame_t f = Record(b, 1, 1, 1);
        std::string err;
        EXPECT_EQ(Write(f, path, nullptr, &err), -1) << b.size();
        EXPECT_NE(err, "");
        EXPECT_FALSE(fs::exists(path));
    }
    // A record the test leaves as constructed is refused too. After ten refused writes the folder
    // must be empty, temporary files included.
    _frame_t none;
    EXPECT_EQ(Write(none, path), -1);
    EXPECT_EQ(FilesIn(dir), 0u);
}

// A failed write leaves the earlier file in place and no temporary behind.
TEST(ExifJpegWriterTest, FailedWriteKeepsTheEarlierFile)
{
    const std::string dir = TempDir() + "/keep";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = dir + "/snap.jpg";
    const std::vector<uint8_t> earlier(3000, 0x5A);
    ASSERT_TRUE(ExternalChecker::WriteFile(path, earlier));

    std::vector<uint8_t> big = MjpegFrames::Frame(1280, 480, 2);
    std::vector<uint8_t> small = MjpegFrames::Frame(16, 16);
    ASSERT_GT(big.size(), 8192u);  // larger than the stream buffer
    // The two bounds steer the second failure: small enough to stay in the stream buffer until the
    // close, yet above the 700-byte limit, so that the close does fail.
    ASSERT_LT(small.size() + 622, 4000u);
    ASSERT_GT(small.size() + 622, 700u);

    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limit = old;
    // Lowers only the soft limit, which the process may raise again afterwards.
    limit.rlim_cur = 700;
    // Must come before the limit is set: by default this signal ends the process, while ignoring
    // it makes the write return an error.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string errBig, errSmall;
    // The limit holds for every file this process writes, so results are only stored here and
    // checked once it is lifted.
    const int rcBig = Write(Record(big, 1, 1, 1), path, nullptr, &errBig);
    const int rcSmall = Write(Record(small, 1, 1, 1), path, nullptr, &errSmall);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    // The result tells the cases apart: -1 when writing fails, 1 when only the close does. The
    // message is the same for both.
    EXPECT_EQ(rcBig, -1);
    EXPECT_EQ(errBig, "Error writing to file " + path + "\n");
    // Everything fitted in the stream buffer: only the close fails.
    EXPECT_EQ(rcSmall, 1);
    EXPECT_EQ(errSmall, "Error writing to file " + path + "\n");
    EXPECT_EQ(ExternalChecker::ReadFile(path), earlier);
    // The earlier file is the only one left, so neither attempt left a partial file beside it.
    EXPECT_EQ(FilesIn(dir), 1u);

    // Without the limit the file is replaced.
    ASSERT_EQ(Write(Record(small, 1, 1, 1), path), 0);
    EXPECT_EQ(ExternalChecker::ReadFile(path).size(),
              622 + small.size() - size_t(MjpegFrames::FirstOtherSegment(small)));
    // The replacement took over the same name and added no second file.
    EXPECT_EQ(FilesIn(dir), 1u);
}
