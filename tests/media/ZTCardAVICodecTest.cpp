/*
 * Checks how ZTCardAVICodec reads card recordings: 128 MiB images with an AVI in front and three
 * side areas of 32 KiB at the end. The images hold no ready-made header record; the codec builds
 * its 36 bytes from fields of the AVI head and a size estimate taken from the last index entry.
 * Each test describes a recording in a RecordingSpec, has RecordingFileBuilder turn it into an
 * image, optionally patched with damage, and opens it through Opened. MemoryFileIO logs the reads
 * and can make ranges fail, so the tests check both the answers and which bytes were touched.
 */
#include "media/ZTCardAVICodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "app/samplecard/ImaAdpcmTestEncoder.h"
#include "fixtures/MemoryFileIO.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "app/samplecard/RecordingFileBuilder.h"
#include "media/Adpcm.h"
#include "media/ZTAviHeader.h"
#include "platform/Trace.h"

namespace {

// A codec over one recording image held in memory.
struct Opened {
    // The image is passed by pointer, so the tests keep the RecordingFile in the same scope or a
    // wider one.
    explicit Opened(const SparseBytes& image) : reader(&image), writer(&image), codec(&reader, &writer) {}
    MemoryFileIO reader;
    MemoryFileIO writer;
    // Declared after reader and writer, whose addresses it is given, so it is also destroyed
    // before them.
    ZTCardAVICodec codec;

    int Open(bool parse) { return codec.Decoder()->Open("PICT0001", parse); }
    // Copies the record and gives the codec's buffer back at once. An empty vector means that
    // ReadHeader returned null.
    std::vector<uint8_t> Header()
    {
        uint32_t size = 0;
        uint8_t* h = codec.ReadHeader(&size);
        std::vector<uint8_t> v;
        if (h) v.assign(h, h + size);
        codec.FreeData(h);
        return v;
    }
};

// The 36 bytes a card recording's header record must hold.
std::vector<uint8_t> ExpectedRecord(uint8_t resolution, uint8_t fps, const uint8_t time[6], uint16_t mib, bool empty,
                                    uint8_t group, uint32_t frames)
{
    // Bytes that are not set below, such as 30 and 31, are expected to be 0.
    std::vector<uint8_t> r(36, 0);
    std::memcpy(r.data(), "0040", 4);
    // 4..14 name and extension, 16 sequence: taken from the directory by the caller.
    r[15] = resolution;
    r[17] = fps;
    std::memcpy(r.data() + 18, time, 6);
    // The size is a little-endian 16-bit number of MiB: 2 is stored as 02 00.
    r[24] = uint8_t(mib);
    r[25] = uint8_t(mib >> 8);
    r[26] = 0;  // lock flags: from the lock map
    r[27] = empty ? 1 : 0;
    r[28] = group;
    r[29] = 0;
    LittleEndian::PutU32(r.data() + 32, frames);
    return r;
}

std::vector<uint8_t> Le32(uint32_t v)
{
    std::vector<uint8_t> b(4);
    LittleEndian::PutU32(b.data(), v);
    return b;
}

RecordingSpec SmallSpec()
{
    // 5 frames a second for 2 seconds give 10 frames and 2 sound chunks, so 12 index entries.
    // Offsets such as 11 * 16 in the tests below rely on that count.
    RecordingSpec s;
    s.width = 640;
    s.height = 480;
    s.fps = 5;
    s.seconds = 2;
    s.minFrameBytes = 200000;  // 10 frames of ~200 KB: a size estimate of 2 MiB
    return s;
}

}  // namespace

TEST(ZTCardAVICodec, HeaderRecordIsBuiltFromTheFileHeader)
{
    // Two pairs of picture sizes share a code (5 and 6), and a size that is not in the list, such
    // as 800 x 600, gives 0.
    struct Case {
        uint32_t w, h;
        uint8_t code;
    } cases[] = {{1280, 720, 1}, {640, 480, 2}, {720, 480, 3}, {720, 576, 4}, {1280, 480, 5},
                 {1440, 240, 5}, {640, 360, 6}, {640, 390, 6}, {800, 600, 0}};
    for (const auto& c : cases) {
        RecordingSpec spec = SmallSpec();
        spec.width = c.w;
        spec.height = c.h;
        // Rate, group and last time byte change with the code, so a record with fields mixed up
        // cannot match. Code 2, for example, gives 7 frames a second, group 0x82 and a last time
        // byte of 2.
        spec.fps = 5 + c.code;
        spec.group = uint8_t(0x80 + c.code);
        spec.startTime[5] = c.code;
        RecordingFile file = RecordingFileBuilder::Build(spec);
        // Zero is also the answer when no estimate is made, so the builder's size must differ from
        // it for the comparison to mean anything.
        ASSERT_GT(file.sizeMiB, 0);
        const auto want = ExpectedRecord(c.code, uint8_t(spec.fps), spec.startTime, file.sizeMiB, false, spec.group,
                                         file.totalFrames);
        // The record must be the same whether or not the whole file was parsed on opening.
        for (bool parse : {false, true}) {
            Opened o(file.bytes);
            ASSERT_EQ(o.Open(parse), 0);
            EXPECT_EQ(o.Header(), want) << c.w << "x" << c.h << " parse " << parse;
        }
    }
    // Sizes must match exactly: 480 lines have a code at this width, 481 do not.
    EXPECT_EQ(ZTCardAVICodec::ResolutionCode(1280, 481), 0);
}

TEST(ZTCardAVICodec, EmptyRecordingGivesItsRecordWithoutReadingTheIndex)
{
    RecordingSpec spec = SmallSpec();
    spec.frames = 0;
    spec.gps = RecordingFileBuilder::Track(2);  // stale side data does not matter
    RecordingFile file = RecordingFileBuilder::Build(spec);
    Opened o(file.bytes);
    ASSERT_EQ(o.Open(false), 0);
    // Drops the reads made while opening, so that the checks below see those of the header call
    // alone.
    o.reader.ClearReads();
    EXPECT_EQ(o.Header(), ExpectedRecord(2, 5, spec.startTime, 0, true, spec.group, 0));
    // The size field at 504 is what leads to the index. With no frames the codec answers size 0
    // and empty flag 1 without it.
    EXPECT_FALSE(o.reader.ReadTouched(504)) << "the movie list size was read";
    for (const auto& r : o.reader.Reads()) EXPECT_LT(r.offset, 500u);
}

TEST(ZTCardAVICodec, SizeEstimateFollowsTheLastIndexEntry)
{
    RecordingSpec spec = SmallSpec();
    RecordingFile file = RecordingFileBuilder::Build(spec);
    const uint32_t entries = file.indexBytes / 16;  // 10 frames + 2 sound chunks
    // The later choice of 5 and 4 frames is made around this count, so a change to SmallSpec must
    // keep it or adapt them.
    ASSERT_EQ(entries, 12u);
    const auto& last = file.chunks.back();
    // Index offsets count from 508, where the movie list's type code stands, hence the
    // subtraction. The shift rounds down to whole MiB: a sum of 2097151 gives 1, and 2097152 gives
    // 2.
    EXPECT_EQ(file.sizeMiB, (last.header - 508 + last.size + 66048) >> 20);

    // The index must hold fewer than three entries per frame: with 5 frames
    // (12 < 3 x 5) the estimate is made, with 4 frames (12 = 3 x 4) it is not.
    for (uint32_t frames : {5u, 4u}) {
        RecordingSpec s = spec;
        // Changes the frame count in the AVI header and leaves the 12 index entries as they are.
        s.avihTotalFrames = frames;
        RecordingFile f = RecordingFileBuilder::Build(s);
        Opened o(f.bytes);
        ASSERT_EQ(o.Open(false), 0);
        auto h = o.Header();
        ASSERT_EQ(h.size(), 36u);
        // 5 x 3 = 15 is above 12, so the size is expected; 4 x 3 = 12 is not, so the field must be
        // 0.
        EXPECT_EQ(LittleEndian::U16(h.data() + 24), frames * 3 > entries ? file.sizeMiB : 0) << frames << " frames";
    }
}

// Damaged recordings keep their header record (so that they stay listed) but
// give no size; sizes from the card never drive large reads.
TEST(ZTCardAVICodec, DamagedIndexGivesSizeZeroAndKeepsTheRecord)
{
    const RecordingFile good = RecordingFileBuilder::Build(SmallSpec());
    const uint64_t s = good.moviSize;
    // The list size at 504 counts from 508, so the index tag follows at size + 508. Its own size
    // field is at idx + 4, and the 16-byte entries start at idx + 8.
    const uint64_t idx = s + 508;
    // The limits are hit closely. The index reaching into the side areas ends at 0x7FE8000 + 16,
    // one entry too far. The movie size at the side areas puts the index tag exactly on 0x7FE8000.
    // The wrapping size 0xFFFFFFFF plus 508 would be 507 in 32 bits, a position inside the file.
    // The last entry is number 11, with its offset at byte 8 and its length at byte 12.
    struct Case {
        const char* name;
        // Pairs of a file offset and the bytes that replace the image's content there.
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;
        bool noIndex = false;
    } cases[] = {
        {"never closed, no index", {}, true},
        {"index size below one entry", {{idx + 4, Le32(8)}}},
        {"index size zero", {{idx + 4, Le32(0)}}},
        {"index tag missing", {{idx, {'J', 'U', 'N', 'K'}}}},
        {"huge index size", {{idx + 4, Le32(0xFFFFFFF0u)}}},
        {"index into the side areas", {{idx + 4, Le32(uint32_t(0x7FE8000 - idx - 8 + 16))}}},
        {"movie size past the file", {{504, Le32(0x7FFFF000u)}}},
        {"movie size at the side areas", {{504, Le32(0x7FE8000u - 508)}}},
        {"movie size wraps in 32 bits", {{504, Le32(0xFFFFFFFFu)}}},
        {"last entry out of range",
         {{idx + 8 + 11 * 16 + 8, Le32(0xFFFFFFFFu)}, {idx + 8 + 11 * 16 + 12, Le32(0xFFFFFFFFu)}}},
    };
    for (const auto& c : cases) {
        RecordingSpec spec = SmallSpec();
        spec.patches = c.patches;
        spec.writeIndex = !c.noIndex;
        RecordingFile f = RecordingFileBuilder::Build(spec);
        {
            Opened o(f.bytes);
            // The damage must not stop the file from opening; it is the header call that has to
            // cope with it.
            ASSERT_EQ(o.Open(false), 0) << c.name;
            o.reader.ClearReads();
            auto h = o.Header();
            ASSERT_EQ(h.size(), 36u) << c.name;
            // The size is 0 but the empty flag stays off and the 10 frames are kept, so a damaged
            // recording differs from an empty one.
            EXPECT_EQ(h, ExpectedRecord(2, 5, spec.startTime, 0, false, spec.group, 10)) << c.name;
            // A read length taken from one of the patched sizes would break this limit of one
            // sector.
            EXPECT_LE(o.reader.LargestRead(), 512u) << c.name;
            EXPECT_FALSE(o.reader.ReadPastEnd()) << c.name;
            // The search for the index must stop before the first side area.
            for (const auto& r : o.reader.Reads()) EXPECT_LE(r.offset + r.count, 0x7FE8000u) << c.name;
        }
    }
}

TEST(ZTCardAVICodec, FailedReadsGiveNoRecord)
{
    RecordingFile f = RecordingFileBuilder::Build(SmallSpec());
    const uint64_t idx = f.moviSize + 508;
    // Ranges are half open, and a single failing byte is enough to fail the read that covers it.
    // They hit fields of the AVI head, the movie size, the index size and the last index entry.
    struct Case {
        uint64_t begin, end;
    } cases[] = {{310, 311}, {132, 133},         {48, 49},
                 {64, 65},   {68, 69},           {321, 322},
                 {504, 505}, {idx + 4, idx + 5}, {idx + 8 + 11 * 16, idx + 8 + 12 * 16}};
    for (const auto& c : cases) {
        Opened o(f.bytes);
        ASSERT_EQ(o.Open(false), 0);
        // Set after opening, so it is the header call that meets the error. Unlike damaged values,
        // which still give a record with size 0, a failed read gives no record.
        o.reader.FailReads(c.begin, c.end);
        uint32_t size = 99;
        EXPECT_EQ(o.codec.ReadHeader(&size), nullptr) << c.begin;
        EXPECT_EQ(size, 0u);
    }
    // A closed codec has nothing to read.
    Opened closed(f.bytes);
    uint32_t size = 99;
    // ReadHeader may be called before Open and then answers null.
    EXPECT_EQ(closed.codec.ReadHeader(&size), nullptr);
}

TEST(ZTCardAVICodec, SideAreasComeBackAsWritten)
{
    RecordingSpec spec = SmallSpec();
    // The three fixes differ in status and hemispheres, and the fraction 55833 does not fit a
    // signed 16-bit field.
    spec.gps = {RecordingFileBuilder::Fix(7, 'A', 2233, 5000, 4, 'N', 11402, 1234, 4, 'E', 10, 5, 1, 271),
                RecordingFileBuilder::Fix(12, 'V', 0, 0, 0, 'N', 0, 0, 0, 'E', 0, 0, 0, 0),
                RecordingFileBuilder::Fix(20, 'B', 22, 55833, 5, 'S', 114, 2, 2, 'W', 3, 0, 0, 0)};
    spec.gsensor = RecordingFileBuilder::Samples(5);
    std::array<uint8_t, 24> iq{};
    for (int i = 0; i < 24; ++i) iq[i] = uint8_t(i * 3);
    spec.iq = {iq, iq};
    // Low, middle and high byte values; 128 and 255 would come back negative if the bytes were
    // taken as signed.
    spec.calibration[0] = 1;
    spec.calibration[1] = 128;
    spec.calibration[2] = 255;
    RecordingFile f = RecordingFileBuilder::Build(spec);
    Opened o(f.bytes);
    ASSERT_EQ(o.Open(false), 0);

    uint32_t n = 0;
    uint8_t* gps = o.codec.ReadGpsData(&n);
    ASSERT_NE(gps, nullptr);
    // Three records of 32 bytes.
    ASSERT_EQ(n, 96u);
    EXPECT_EQ(std::vector<uint8_t>(gps, gps + n), f.gpsBytes);
    // The packed record: u16 fields at odd offsets.
    const uint8_t first[21] = {7,    0,    'A', 0xB9, 0x08, 0x88, 0x13, 4, 'N',  0x8A, 0x2C,
                               0xD2, 0x04, 4,   'E',  10,   0,    5,    1, 0x0F, 0x01};
    EXPECT_EQ(std::memcmp(gps, first, sizeof first), 0);
    // The third record starts at 2 x 32 = 64.
    GpsRecord third = GpsRecord::FromBytes(gps + 64);
    EXPECT_EQ(third.frameIndex, 20);
    EXPECT_EQ(third.status, 'B');
    EXPECT_EQ(third.latFraction, 55833);
    EXPECT_EQ(third.lngHemisphere, 'W');
    o.codec.FreeData(gps);

    GSensorHeader gh;
    // A stale value that the call must replace with the byte count, 5 samples of 8 bytes.
    gh.size = 77;
    uint8_t* gs = o.codec.ReadGSensorData(&n, &gh);
    ASSERT_NE(gs, nullptr);
    ASSERT_EQ(n, 40u);
    EXPECT_EQ(std::vector<uint8_t>(gs, gs + n), f.gsensorBytes);
    // A negative reading in the second sample, to see that the sign survives.
    EXPECT_EQ(GSensorSample::FromBytes(gs + 8).y, -201);
    EXPECT_EQ(gh.size, 40u);
    // The three values come from the calibration bytes in the recording's head, not from the
    // G-sensor area.
    EXPECT_EQ(gh.x, 1);
    EXPECT_EQ(gh.y, 128);
    EXPECT_EQ(gh.z, 255);
    o.codec.FreeData(gs);

    IqDataHeader ih;
    uint8_t* q = o.codec.ReadIqData(&n, &ih);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(n, 48u);
    EXPECT_EQ(std::vector<uint8_t>(q, q + n), f.iqBytes);
    // The 12-byte header is handed over whole: tag, data size, then the extra word at byte 8.
    EXPECT_EQ(std::memcmp(ih.bytes, f.iqHeader.data(), 12), 0);
    EXPECT_EQ(std::memcmp(ih.bytes, "ZTIQ", 4), 0);
    EXPECT_EQ(LittleEndian::U32(ih.bytes + 8), spec.iqExtra);
    o.codec.FreeData(q);

    // Side areas are read in whole sectors: one for the header, one for the data.
    o.reader.ClearReads();
    o.codec.FreeData(o.codec.ReadGpsData(&n));
    ASSERT_EQ(o.reader.Reads().size(), 2u);
    EXPECT_EQ(o.reader.Reads()[0].count, 512u);
    // The 96 data bytes alone are no multiple of 512, so the read must have been rounded up.
    EXPECT_EQ(o.reader.Reads()[1].count % 512, 0u);
}

TEST(ZTCardAVICodec, SideAreaSizesAreBoundedByTheirAreas)
{
    // Each area is 0x8000 = 32768 bytes long. Less the 8-byte header this leaves 32760 for GPS and
    // G-sensor data, and less the 12-byte one 32756 for the extra data. A size above that is cut
    // to the limit, so 32757 gives 32756, while a wrong tag or size 0 gives nothing.
    struct Case {
        const char* name;
        uint64_t area;
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;
        uint32_t expected;
    } cases[] = {
        {"GPS wrong magic", 0x7FF8000, {{0x7FF8000, {'Z', 'T', 'G', 'X'}}}, 0},
        {"GPS size 0", 0x7FF8000, {{0x7FF8004, Le32(0)}}, 0},
        {"GPS oversized", 0x7FF8000, {{0x7FF8004, Le32(0xFFFFFFFFu)}}, 32760},
        {"G-sensor oversized", 0x7FF0000, {{0x7FF0004, Le32(0x00100000u)}}, 32760},
        {"G-sensor wrong magic", 0x7FF0000, {{0x7FF0000, {'Z', 'T', 'G', 'I'}}}, 0},
        {"extra data oversized", 0x7FE8000, {{0x7FE8004, Le32(32757)}}, 32756},
        {"extra data just fits", 0x7FE8000, {{0x7FE8004, Le32(32756)}}, 32756},
    };
    for (const auto& c : cases) {
        RecordingSpec spec = SmallSpec();
        // All three areas are filled, so in each case the patch is the one thing wrong with the
        // area.
        spec.gps = RecordingFileBuilder::Track(3);
        spec.gsensor = RecordingFileBuilder::Samples(3);
        spec.iq.resize(3);
        spec.patches = c.patches;
        RecordingFile f = RecordingFileBuilder::Build(spec);
        Opened o(f.bytes);
        ASSERT_EQ(o.Open(false), 0);
        uint32_t n = 1234;
        uint8_t* data = nullptr;
        GSensorHeader gh;
        IqDataHeader ih;
        o.reader.ClearReads();
        if (c.area == 0x7FF8000) data = o.codec.ReadGpsData(&n);
        if (c.area == 0x7FF0000) data = o.codec.ReadGSensorData(&n, &gh);
        if (c.area == 0x7FE8000) data = o.codec.ReadIqData(&n, &ih);
        EXPECT_EQ(n, c.expected) << c.name;
        EXPECT_EQ(data != nullptr, c.expected != 0) << c.name;
        if (data) {
            // The block holds the area's bytes behind its header.
            const uint32_t head = c.area == 0x7FE8000 ? 12 : 8;
            // A cut size covers the whole area, so the block also holds the bytes behind the real
            // records.
            EXPECT_EQ(std::vector<uint8_t>(data, data + n), f.bytes.Read(c.area + head, n)) << c.name;
        }
        // Going past the area's end would read the neighbouring area or leave the file.
        for (const auto& r : o.reader.Reads()) EXPECT_LE(r.offset + r.count, c.area + 0x8000) << c.name;
        // Without a valid area the header is zeroed as a whole, calibration values included.
        if (c.area == 0x7FF0000 && !data) {
            EXPECT_EQ(gh.size, 0u);
            EXPECT_EQ(gh.x + gh.y + gh.z, 0);
        }
        o.codec.FreeData(data);
    }
}

TEST(ZTCardAVICodec, MissingSideDataGivesNothingAndZeroHeaders)
{
    RecordingFile f = RecordingFileBuilder::Build(SmallSpec());  // no side areas
    Opened o(f.bytes);
    ASSERT_EQ(o.Open(false), 0);
    uint32_t n = 5;
    EXPECT_EQ(o.codec.ReadGpsData(&n), nullptr);
    EXPECT_EQ(n, 0u);
    GSensorHeader gh;
    gh.size = 9;
    gh.x = 9;
    EXPECT_EQ(o.codec.ReadGSensorData(&n, &gh), nullptr);
    EXPECT_EQ(gh.size, 0u);
    EXPECT_EQ(gh.x, 0);
    IqDataHeader ih;
    ih.bytes[0] = 1;
    EXPECT_EQ(o.codec.ReadIqData(&n, &ih), nullptr);
    EXPECT_EQ(ih.bytes[0], 0);

    // A failed read of the calibration bytes is traced and leaves them 0.
    RecordingSpec spec = SmallSpec();
    spec.gsensor = RecordingFileBuilder::Samples(2);
    RecordingFile g = RecordingFileBuilder::Build(spec);
    Opened p(g.bytes);
    ASSERT_EQ(p.Open(false), 0);
    // The three calibration bytes. They are an extra to the samples, so losing them must not lose
    // the data.
    p.reader.FailReads(317, 320);
    // Has to exist before the call, as it is what records the trace text.
    velkor::TraceCapture traces;
    uint8_t* data = p.codec.ReadGSensorData(&n, &gh);
    ASSERT_NE(data, nullptr);
    // The size still describes the 2 samples of 8 bytes; just the axis values fall back to 0.
    EXPECT_EQ(gh.size, 16u);
    EXPECT_EQ(gh.x + gh.y + gh.z, 0);
    // The whole text is compared, with the space before the line break.
    EXPECT_TRUE(traces.Contains("ZTCardAVICodec::ReadGSensorData - Read AVI_GSENSOR_XYZ_ADDR failed \n"));
    p.codec.FreeData(data);

    // A failed area read gives no data.
    p.reader.FailReads(0x7FF0000, 0x7FF0200);
    EXPECT_EQ(p.codec.ReadGSensorData(&n, &gh), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(ZTCardAVICodec, FramesAndSoundAreReadThroughTheAviReader)
{
    RecordingSpec spec;
    spec.width = 1280;
    spec.height = 480;
    spec.fps = 4;
    spec.seconds = 3;
    // Sound chunk 0 stays without a block, so table entries cannot simply follow the chunk
    // numbers.
    spec.userBlocks[1] = std::vector<uint8_t>(10, 0xAB);
    spec.userBlocks[2] = std::vector<uint8_t>(498, 0x5C);
    RecordingFile f = RecordingFileBuilder::Build(spec);
    Opened o(f.bytes);
    MediaDecoderInstance* dec = o.codec.Decoder();
    ASSERT_EQ(o.Open(true), 0);
    EXPECT_EQ(dec->GetTotalFrames(), 12u);
    EXPECT_EQ(dec->GetFrameRate(), 4u);
    ASSERT_NE(dec->GetVideoFormat(), nullptr);
    EXPECT_EQ(dec->GetVideoFormat()->width, 1280u);
    ASSERT_NE(dec->GetAudioFormat(), nullptr);
    EXPECT_EQ(dec->GetAudioFormat()->sampleRate, 8080u);

    for (uint32_t n = 0; n < 12; ++n) {
        MediaVideoFrame* frame = nullptr;
        ASSERT_NE(dec->ReadNextVideoFrame(&frame), nullptr) << n;
        EXPECT_EQ(frame->frameIndex, n);
        const auto want = f.FrameData(n);
        ASSERT_EQ(frame->dataSize, want.size());
        EXPECT_EQ(std::memcmp(frame->data, want.data(), want.size()), 0) << n;
        // The first second is also decoded, to show that the bytes form a real picture.
        if (n < 4) {
            auto d = MjpegTestFrames::Decode(frame->data, frame->dataSize);
            ASSERT_TRUE(d.ok) << n;
            EXPECT_EQ(d.width, 1280u);
            EXPECT_EQ(d.height, 480u);
            // The left half is darker than the right, so a mirrored picture would fail.
            EXPECT_LT(d.leftLuma, d.rightLuma);
        }
        dec->ReleaseVideoFrame(frame);
    }
    MediaVideoFrame* none = nullptr;
    // After the last frame the reader answers null rather than starting over or repeating it.
    EXPECT_EQ(dec->ReadNextVideoFrame(&none), nullptr);

    for (uint32_t k = 0; k < 3; ++k) {
        MediaAudioChunk* chunk = nullptr;
        ASSERT_NE(dec->ReadAudioChunkAlloc(&chunk), nullptr) << k;
        ASSERT_EQ(chunk->dataSize, 4096u);
        EXPECT_EQ(std::vector<uint8_t>(chunk->data, chunk->data + 4096), f.audio[k]);
        // Times are in nanoseconds, one second for each chunk; the factors are 64-bit, since a few
        // seconds would already overflow 32 bits.
        EXPECT_EQ(chunk->time, uint64_t(k) * 1000000000ull);
        // The length reported here includes the block's own 12-byte header: 22 for chunk 1 and 510
        // for chunk 2.
        EXPECT_EQ(chunk->userBlockLength, k == 0 ? 0u : 12u + spec.userBlocks[k].size());
        std::vector<uint8_t> pcm(16160);
        // 4096 bytes are 16 blocks of 256. A mono IMA block gives one sample from its 4-byte
        // header and two from each of the other 252 bytes, 505 in all. 16 x 505 = 8080 samples, or
        // 16160 bytes.
        ASSERT_EQ(DecodeAdpcm(chunk->data, pcm.data(), 16160, ADPCM_KIND_IMA_MONO, 4096, 256, true, false, false, 8080),
                  16160u);
        auto want = ImaAdpcmTestEncoder::SineSamples(spec.toneHz, spec.toneAmplitude, k);
        double sig = 0, err = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            // Joins the low and the high byte, then narrows to 16 bits to get the sign back.
            int16_t got = int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8);
            sig += double(want[i]) * want[i];
            err += double(got - want[i]) * (got - want[i]);
        }
        // ADPCM is lossy, so the samples are not compared one by one. The error's energy must stay
        // more than 25 dB below the tone's, under about 1/316 of it.
        EXPECT_GT(10 * std::log10(sig / err), 25.0) << k;
        dec->FreeAudioChunk(chunk);
    }

    uint8_t *table = nullptr, *data = nullptr;
    uint32_t tableBytes = 0, dataBytes = 0;
    ASSERT_EQ(o.codec.ReadUserBlocks(&table, &tableBytes, &data, &dataBytes), 0);
    // Two entries of 12 bytes: chunk 1 at offset 0 with 10 bytes, and chunk 2 at offset 10 with
    // 498. Offsets refer to the joined data, where the 12-byte block headers are left out, so the
    // total is 508.
    ASSERT_EQ(tableBytes, 24u);
    EXPECT_EQ(LittleEndian::U32(table), 1u);
    EXPECT_EQ(LittleEndian::U32(table + 4), 0u);
    EXPECT_EQ(LittleEndian::U32(table + 8), 10u);
    EXPECT_EQ(LittleEndian::U32(table + 12), 2u);
    EXPECT_EQ(LittleEndian::U32(table + 16), 10u);
    EXPECT_EQ(LittleEndian::U32(table + 20), 498u);
    ASSERT_EQ(dataBytes, 508u);
    EXPECT_EQ(data[0], 0xAB);
    EXPECT_EQ(data[10], 0x5C);
    std::free(table);
    std::free(data);
}

// A card recording whose head, where the recorder keeps its JUNK chunk
// (296 to 500), holds 16 levels of lists alternating a list that holds only
// the next header and one that claims the rest of the 128 MiB file: each
// chunk header is read once while the recording is opened, and the frames
// and sound come as from the clean recording.
TEST(ZTCardAVICodec, HeadListsThatOverrunTheirParentAreWalkedOnce)
{
    RecordingSpec spec = SmallSpec();
    spec.minFrameBytes = 0;
    const RecordingFile clean = RecordingFileBuilder::Build(spec);
    constexpr uint64_t kChain = 296;
    constexpr int kDepth = 16;
    // 500 - 296 = 204 bytes: 16 list headers of 12 bytes take 192, and the closing JUNK chunk
    // takes the last 12.
    std::vector<uint8_t> head(500 - kChain, 0);
    for (int k = 0; k < kDepth; ++k) {
        uint8_t* h = head.data() + k * 12;
        const uint64_t off = kChain + uint64_t(k) * 12;
        std::memcpy(h, "LIST", 4);
        // An even level declares 16 bytes, its own 4-byte type and the 12 bytes of the next list
        // header. An odd level claims everything up to the end of the file, far beyond the list
        // that holds it.
        LittleEndian::PutU32(h + 4, k % 2 ? uint32_t(ZTCardAVICodec::kFileSize - off - 8) : k + 1 < kDepth ? 16 : 4);
        std::memcpy(h + 8, k % 2 ? "over" : "hold", 4);
    }
    std::memcpy(head.data() + kDepth * 12, "JUNK", 4);  // up to the movie list
    // 204 - 192 - 8 leaves a size of 4, so the JUNK chunk ends at 500, where the movie list
    // begins.
    LittleEndian::PutU32(head.data() + kDepth * 12 + 4, uint32_t(head.size() - kDepth * 12 - 8));
    spec.patches = {{kChain, head}};
    const RecordingFile chained = RecordingFileBuilder::Build(spec);

    // Collects all frames and then all sound chunks as plain bytes, so that two recordings can be
    // compared with a single equality.
    auto play = [](MediaDecoderInstance* dec) {
        std::vector<std::vector<uint8_t>> out;
        MediaVideoFrame* frame = nullptr;
        // The limit ends the loop even if the reader keeps on delivering. The same frame object
        // goes into each call and is released once, after the loop.
        while (out.size() < 100 && dec->ReadNextVideoFrame(&frame))
            out.emplace_back(frame->data, frame->data + frame->dataSize);
        dec->ReleaseVideoFrame(frame);
        MediaAudioChunk* chunk = nullptr;
        while (out.size() < 200 && dec->ReadAudioChunkAlloc(&chunk))
            out.emplace_back(chunk->data, chunk->data + chunk->dataSize);
        dec->FreeAudioChunk(chunk);
        return out;
    };
    Opened plain(clean.bytes);
    ASSERT_EQ(plain.Open(true), 0);
    const auto expected = play(plain.codec.Decoder());
    ASSERT_EQ(expected.size(), 10u + 2u);

    Opened o(chained.bytes);
    ASSERT_EQ(o.Open(true), 0);
    std::map<uint64_t, int> headerReads;
    // Chunk headers are fetched in reads of exactly 8 bytes, so that length picks them out of the
    // log.
    for (const MemoryFileIO::ReadCall& call : o.reader.Reads())
        if (call.count == 8) ++headerReads[call.offset];
    // Each level must have been visited; skipping the odd lists would also avoid double reads but
    // fail here.
    for (int k = 0; k < kDepth; ++k) EXPECT_EQ(headerReads.count(kChain + uint64_t(k) * 12), 1u) << k;
    // A walker that followed an overrunning list to its claimed end and then went on in the parent
    // would meet the later headers again.
    for (const auto& [offset, count] : headerReads) EXPECT_EQ(count, 1) << "header at " << offset;
    EXPECT_EQ(play(o.codec.Decoder()), expected);
}

// Damaged recordings read end to end: every operation of the codec runs and
// answers something sane; nothing reads past the window (the sanitizers
// watch the rest).
TEST(ZTCardAVICodec, CorruptedRecordingsReadCleanly)
{
    RecordingSpec base = SmallSpec();
    // Small frames are enough here, since no size estimate is compared.
    base.minFrameBytes = 0;
    base.gps = RecordingFileBuilder::Track(3);
    base.gsensor = RecordingFileBuilder::Samples(3);
    base.iq.resize(1);
    base.userBlocks[0] = {1, 2, 3, 4};
    const RecordingFile good = RecordingFileBuilder::Build(base);
    // Positions are taken from the undamaged build; the patched builds use the same spec, so they
    // still fit.
    const uint64_t idx = good.moviSize + 508;
    const uint64_t firstChunk = 512;
    using Patches = std::vector<std::pair<uint64_t, std::vector<uint8_t>>>;
    // The window size is the file length the codec gets to see, by default the full 0x8000000
    // bytes. The patch for the user block length works on chunk 5, the first sound chunk after
    // five frames: 8 header bytes, 4096 sound bytes and 4 bytes of the block's header lead to the
    // length field.
    struct Case {
        const char* name;
        Patches patches;
        bool noIndex = false;
        uint64_t windowSize = 0x8000000;
    } cases[] = {
        {"total frames huge", {{48, Le32(0xFFFFFFFFu)}}},
        {"frame rate and scale 0", {{128, Le32(0)}, {132, Le32(0)}}},
        {"microseconds per frame 0", {{32, Le32(0)}}},
        {"RIFF size huge", {{4, Le32(0xFFFFFFFFu)}}},
        {"hdrl list size huge", {{16, Le32(0xFFFFFFF0u)}}},
        {"hdrl list size 0", {{16, Le32(0)}}},
        {"stream list size huge", {{92, Le32(0x7FFFFFFFu)}}},
        {"picture size huge", {{64, Le32(0xFFFF)}, {68, Le32(0xFFFF)}, {168, Le32(0xFFFF)}, {172, Le32(0xFFFF)}}},
        // Without a usable index the reader walks the movie data chunk by
        // chunk; a 16 MiB window keeps these walks short.
        {"movie size huge", {{504, Le32(0xFFFFFFF0u)}}, false, 16 << 20},
        {"movie size 0", {{504, Le32(0)}}},
        {"index size huge", {{idx + 4, Le32(0xFFFFFFF0u)}}, false, 16 << 20},
        {"index entry offsets and sizes huge",
         {{idx + 8 + 8, Le32(0xFFFFFFF0u)},
          {idx + 8 + 12, Le32(0xFFFFFFFFu)},
          {idx + 8 + 5 * 16 + 8, Le32(0x7FFFFFF0u)},
          {idx + 8 + 5 * 16 + 12, Le32(0x10000000u)}}},
        {"index entry sizes past the movie", {{idx + 8 + 12, Le32(0x07000000u)}}},
        {"first chunk size huge, no index", {{firstChunk + 4, Le32(0xFFFFFFF0u)}}, true, 16 << 20},
        {"chunk sizes 0, no index", {{firstChunk + 4, Le32(0)}}, true},
        {"user block length huge", {{good.chunks[5].header + 8 + 4096 + 4, {0xFF, 0xFF}}}},
        {"side area sizes huge",
         {{0x7FF8004, Le32(0xFFFFFFFFu)}, {0x7FF0004, Le32(0xFFFFFFFFu)}, {0x7FE8004, Le32(0xFFFFFFFFu)}}},
        {"window ends in the head", {}, false, 600},
        {"window ends in the movie data", {}, false, 100000},
        {"window ends before the side areas", {}, false, 0x7FE8100},
        {"window ends inside the GPS area", {}, false, 0x7FF8200},
        {"not a RIFF file", {{0, {'J', 'U', 'N', 'K'}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSpec spec = base;
        spec.patches = c.patches;
        spec.writeIndex = !c.noIndex;
        RecordingFile f = RecordingFileBuilder::Build(spec);
        // Cuts the finished image, so the builder can lay out all areas first.
        f.bytes.SetSize(c.windowSize);
        for (bool parse : {false, true}) {
            Opened o(f.bytes);
            // Refusing to open is a fair answer to some of this damage; there is then nothing more
            // to try.
            if (o.Open(parse) != 0) continue;
            MediaDecoderInstance* dec = o.codec.Decoder();
            uint32_t n = 0;
            auto h = o.Header();
            EXPECT_TRUE(h.empty() || h.size() == 36u);
            if (h.size() == 36) {
                // The file is 128 MiB long, so a larger estimate would have come from damaged
                // numbers.
                EXPECT_LE(LittleEndian::U16(h.data() + 24), 128);
            }
            // More tries than the 10 real frames, and a fixed end for cases whose frame count is
            // huge.
            for (int i = 0; i < 40; ++i) {
                MediaVideoFrame* frame = nullptr;
                if (!dec->ReadNextVideoFrame(&frame)) break;
                dec->ReleaseVideoFrame(frame);
            }
            for (int i = 0; i < 5; ++i) {
                MediaAudioChunk* chunk = nullptr;
                if (!dec->ReadAudioChunkAlloc(&chunk)) break;
                std::vector<uint8_t> pcm(16160);
                // The input length is what the damaged chunk reports, while the output is limited
                // to the 16160 bytes of the buffer.
                DecodeAdpcm(chunk->data, pcm.data(), 16160, 2, chunk->dataSize, 256, true, false, false, 0);
                dec->FreeAudioChunk(chunk);
            }
            // Seeks back after reading forward, so the frame lookup is also tried with damaged
            // index data.
            dec->SeekVideo(7);
            MediaVideoFrame* frame = nullptr;
            if (dec->ReadNextVideoFrame(&frame)) dec->ReleaseVideoFrame(frame);
            uint8_t *table = nullptr, *data = nullptr;
            uint32_t tableBytes = 0, dataBytes = 0;
            // The result is ignored because both outcomes are allowed. The pointers start as null,
            // so freeing them is valid even if nothing was allocated.
            o.codec.ReadUserBlocks(&table, &tableBytes, &data, &dataBytes);
            std::free(table);
            std::free(data);
            GSensorHeader gh;
            IqDataHeader ih;
            uint8_t* gps = o.codec.ReadGpsData(&n);
            EXPECT_LE(n, 32760u);
            o.codec.FreeData(gps);
            uint8_t* gs = o.codec.ReadGSensorData(&n, &gh);
            EXPECT_LE(n, 32760u);
            o.codec.FreeData(gs);
            uint8_t* iq = o.codec.ReadIqData(&n, &ih);
            EXPECT_LE(n, 32756u);
            o.codec.FreeData(iq);
            // Checked last, so it covers every operation above, and against the shortened length
            // in the window cases.
            EXPECT_FALSE(o.reader.ReadPastEnd());
        }
    }
}
